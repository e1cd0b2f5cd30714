#pragma once

#include "Orientation.h"

#include <QObject>

namespace platform {

// The phone's device object for what screens ask of it: the way it is held. A test (or the
// video page) turns it with setOrientation(); the window then turns the interface when the
// screen in front allows that orientation.
class Device : public QObject
{
    Q_OBJECT
public:
    static Device &current();

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation);

Q_SIGNALS:
    void orientationChanged(platform::Orientation orientation);

private:
    Device() = default;
    Orientation m_orientation = Orientation::Portrait;
};

} // namespace platform
