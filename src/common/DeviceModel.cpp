/*
 * Passes on the name held by the platform's device facts, unchanged.
 */
#include "DeviceModel.h"

#include "platform/core/DeviceFacts.h"

namespace DeviceModel {

QString deviceModel()
{
    return platform::DeviceFacts::instance().deviceModel();
}

} // namespace DeviceModel
