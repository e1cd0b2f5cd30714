#include "Device.h"

namespace platform {

Device &Device::current()
{
    static Device device;
    return device;
}

void Device::setOrientation(Orientation orientation)
{
    if (orientation == Orientation::Unknown)
        return;
    // Re-sent even when unchanged: the window checks again whether it may follow.
    m_orientation = orientation;
    Q_EMIT orientationChanged(orientation);
}

} // namespace platform
