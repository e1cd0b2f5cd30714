#include "MapService.h"

namespace platform {

MapService::~MapService() = default;

} // namespace platform
