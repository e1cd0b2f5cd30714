/*
 * Anchors the analytics interface's virtual destructor in one source file.
 */
#include "AnalyticsService.h"

namespace platform {

AnalyticsService::~AnalyticsService() = default;

} // namespace platform
