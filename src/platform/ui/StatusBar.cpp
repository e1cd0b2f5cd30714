/*
 * Paints the clock time, the carrier text and a battery, and hosts a small child widget that draws
 * the network-activity wheel. A change of settings arrives through Application::statusBarChanged
 * and runs refresh(), which sets what is visible and asks for a repaint. Painting then reads the
 * style and the clock afresh, so no copy of either can go stale. A one-shot timer, armed again
 * after each timeout, repaints the time.
 */
#include "StatusBar.h"

#include "Application.h"
#include "View.h"

#include "platform/core/Clock.h"

#include <QPainter>
#include <QtMath>

namespace platform {

namespace {

// The spinning-wheel glyph of the network-activity indicator.
class ActivityIndicator : public QWidget
{
public:
    explicit ActivityIndicator(StatusBar *bar)
        : QWidget(bar)
        , m_bar(bar)
    {
        setObjectName("networkActivityIndicator");
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(12, 12);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // QRectF gives the true middle (6, 6) of the 12 by 12 widget; an integer QRect would give
        // (5, 5).
        const QPointF c = QRectF(rect()).center();
        QColor color = m_bar->foreground();
        for (int i = 0; i < 8; ++i) {
            // Opacity climbs from 0.25 at the first stroke to 1.0 at the eighth.
            color.setAlphaF(0.25 + 0.75 * i / 7.0);
            painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap));
            const qreal a = i * M_PI / 4;
            painter.drawLine(c + QPointF(qCos(a), qSin(a)) * 2.5,
                             c + QPointF(qCos(a), qSin(a)) * 5.5);
        }
    }

private:
    StatusBar *m_bar;
};

} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("statusBar");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Must exist before refresh() runs, which uses it unchecked.
    m_activity = new ActivityIndicator(this);
    connect(&Application::shared(), &Application::statusBarChanged, this, &StatusBar::refresh);
    m_minute = new Timer(this);
    m_minute->setSingleShot(true);
    connect(m_minute, &Timer::timeout, this, [this] {
        update();
        scheduleNextMinute();
    });
    scheduleNextMinute();
    refresh();
}

void StatusBar::scheduleNextMinute()
{
    // Nothing else need redraw the bar when the minute changes. The wait is taken again from
    // the clock each time, so a timer that fires early or late does not drift.
    const QTime now = Clock::instance().currentDateTime().time();
    // At 42.5 seconds past the minute this is 42500, so the wait is 17500 ms. It is at most 59999,
    // so the wait is at least 1 ms.
    const int intoMinute = now.second() * 1000 + now.msec();
    m_minute->start(60000 - intoMinute);
}

QColor StatusBar::foreground() const
{
    return Application::shared().statusBarStyle() == StatusBarStyle::LightContent
        ? QColor(Qt::white)
        : QColor(Qt::black);
}

void StatusBar::refresh()
{
    setVisible(!Application::shared().isStatusBarHidden());
    m_activity->setVisible(Application::shared().isNetworkActivityIndicatorVisible());
    update();
    m_activity->update();
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = foreground();
    painter.setPen(color);
    painter.setFont(ViewHelpers::systemFont(12, true));
    const QString time = Clock::instance().currentDateTime().toString("HH:mm");
    painter.drawText(rect(), Qt::AlignCenter, time);
    painter.setFont(ViewHelpers::systemFont(12));
    painter.drawText(QRect(6, 0, 80, height), Qt::AlignLeft | Qt::AlignVCenter, "Velmora");
    // Measured with the regular font set just above, the one the carrier text is drawn in.
    m_activity->move(6 + painter.fontMetrics().horizontalAdvance("Velmora") + 6, 4);
    // Battery.
    const QRectF battery(width() - 32, 6, 22, 9);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(battery, 2, 2);
    painter.fillRect(battery.adjusted(2, 2, -2, -2), color);
    painter.fillRect(QRectF(battery.right() + 1, 9, 2, 3), color);
}

} // namespace platform
