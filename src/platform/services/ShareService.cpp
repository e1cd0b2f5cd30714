/*
 * Defines the virtual destructor through which owners delete an implementation.
 */
#include "ShareService.h"

namespace platform {

ShareService::~ShareService() = default;

} // namespace platform
