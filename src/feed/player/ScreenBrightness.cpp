/*
 * Dims the application by laying a translucent black child widget over each of its windows. A new
 * brightness is clamped and stored, then applied to the existing windows; from the first change
 * on, an application-wide event filter covers windows that show or resize later. Veils are kept in
 * no list but found again by object name among a window's direct children.
 */
#include "ScreenBrightness.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <QtMath>

namespace {

const char *const kVeilName = "brightnessVeil";

// The veil itself: black at the current darkness, always on top, never touched.
class Veil : public QWidget
{
public:
    explicit Veil(QWidget *window)
        : QWidget(window)
    {
        setObjectName(kVeilName);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setGeometry(window->rect());
    }
    void setAlpha(double alpha)
    {
        m_alpha = alpha;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, qRound(m_alpha * 255)));
    }

private:
    double m_alpha = 0;
};

} // namespace

ScreenBrightness &ScreenBrightness::share()
{
    // Created on first use and never deleted, so it stays valid during shutdown.
    static ScreenBrightness *brightness = new ScreenBrightness;
    return *brightness;
}

double ScreenBrightness::veilAlpha(double brightness)
{
    // At 0.5 this gives 0.5 * 0.85 = 0.425, which the veil paints as alpha 108 of 255.
    return (1.0 - qBound(0.0, brightness, 1.0)) * kDarkest;
}

QWidget *ScreenBrightness::veilOf(const QWidget *window)
{
    return window ? window->findChild<QWidget *>(kVeilName, Qt::FindDirectChildrenOnly) : nullptr;
}

void ScreenBrightness::setBrightness(double brightness)
{
    // NaN has to be turned away first: clamping gives it no meaning, and it never equals the
    // stored value.
    if (qIsNaN(brightness))
        return;
    brightness = qBound(0.0, brightness, 1.0);
    if (brightness == m_brightness)
        return;
    // Stored before the windows are covered, because cover() reads it; listeners hear of the
    // change last, with the veils already in place.
    m_brightness = brightness;
    applyToWindows();
    Q_EMIT brightnessChanged(brightness);
}

void ScreenBrightness::applyToWindows()
{
    if (!qApp)
        return;
    if (!m_watching) {
        // Windows shown later and windows that resize keep their veil.
        qApp->installEventFilter(this);
        m_watching = true;
    }
    for (QWidget *window : QApplication::topLevelWidgets())
        cover(window);
}

void ScreenBrightness::cover(QWidget *window)
{
    if (!window->isWindow() || window->windowType() == Qt::ToolTip
        || window->windowType() == Qt::Popup)
        return;
    auto *veil = static_cast<Veil *>(veilOf(window));
    // At full brightness the veil is removed, not just made clear; deleting a null one does
    // nothing.
    if (m_brightness >= 1.0) {
        delete veil;
        return;
    }
    if (!veil) {
        veil = new Veil(window);
        veil->show();
    }
    veil->setGeometry(window->rect());
    veil->setAlpha(veilAlpha(m_brightness));
    veil->raise();
}

bool ScreenBrightness::eventFilter(QObject *watched, QEvent *event)
{
    if (m_brightness < 1.0
        && (event->type() == QEvent::Show || event->type() == QEvent::Resize
            || event->type() == QEvent::ChildAdded)) {
        if (auto *w = qobject_cast<QWidget *>(watched); w && w->isWindow()) {
            // Qt sends ChildAdded while the child may still be under construction, so the raise is
            // queued until control is back in the event loop.
            if (event->type() == QEvent::ChildAdded) {
                // A child added later would otherwise lie over the veil.
                QWidget *veil = veilOf(w);
                if (veil)
                    QMetaObject::invokeMethod(veil, &QWidget::raise, Qt::QueuedConnection);
            } else {
                cover(w);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
