#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// The phone's main screen. Layouts are written for a 320-point-wide design and scaled by
// designScale() (the portrait width / 320); font sizes are never scaled.
class Screen
{
public:
    // Portrait size of the screen in points (375 x 667 unless a test or the window sets it).
    static QSize portraitSize();
    static void setPortraitSize(const QSize &size);

    // The screen's bounds in the current interface orientation.
    static QRect bounds();

    // Pixels per point used when pictures are drawn (2, as on the phones the design targets).
    static qreal scale();

    // Portrait width / 320: multiply every design length by this.
    static qreal designScale();
    // One design length in points, not rounded.
    static qreal w(qreal designPoints) { return designPoints * designScale(); }
    // A design rectangle (x, y, width, height) in points, rounded to whole points.
    static QRect rect(qreal x, qreal y, qreal width, qreal height);

    // The kinds of device the design sizes some lists and bars for: a phone whose longer
    // screen side is 667 points, one whose longer side is 736 points, and every other device
    // (other phones and every tablet).
    enum class DeviceClass { Longer667, Longer736, Other };
    static DeviceClass deviceClass();
    // The design value for this device: `at667`, `at736` or `other`.
    static qreal byDeviceClass(qreal at667, qreal at736, qreal other);

    // True when the interface is turned to a landscape orientation.
    static bool isLandscape();

private:
    friend class PhoneWindow;
    static void setLandscape(bool landscape);
};

} // namespace platform
