#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// The screen's brightness, 0 to 1, standing in for the device backlight, which is never
// touched: below 1 every application window is dimmed by a black veil that lets touches
// through. It starts at 1 and is not stored.
class ScreenBrightness : public QObject
{
    Q_OBJECT
public:
    static ScreenBrightness &share();

    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);

    // How dark the veil is at a brightness: none at 1, at most kDarkest at 0.
    static double veilAlpha(double brightness);
    static constexpr double kDarkest = 0.85;

    // The veil over `window`, or nullptr while the screen is at full brightness.
    static QWidget *veilOf(const QWidget *window);

Q_SIGNALS:
    void brightnessChanged(double brightness);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ScreenBrightness() = default;
    void applyToWindows();
    void cover(QWidget *window);

    double m_brightness = 1.0;
    bool m_watching = false;
};
