#include "PushService.h"

namespace platform {

PushService::~PushService() = default;

} // namespace platform
