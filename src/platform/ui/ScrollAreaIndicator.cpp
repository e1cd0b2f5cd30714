/*
 * Overlays a thin bar on a Qt scroll area as its direct child. The area's hidden vertical scroll
 * bar stays the source of truth: each change of its value places and shows the indicator and
 * restarts a timer that hides it again. An event filter on the area keeps a visible indicator in
 * place when the area is resized.
 */
#include "ScrollAreaIndicator.h"

#include "platform/core/Clock.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace platform {

ScrollAreaIndicator *ScrollAreaIndicator::attach(QAbstractScrollArea *area)
{
    if (ScrollAreaIndicator *existing = of(area))
        return existing;
    return new ScrollAreaIndicator(area);
}

ScrollAreaIndicator *ScrollAreaIndicator::of(const QAbstractScrollArea *area)
{
    // Direct children only, so the indicator of a scroll area nested inside this one is not taken
    // for its own.
    return area ? area->findChild<ScrollAreaIndicator *>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

ScrollAreaIndicator::ScrollAreaIndicator(QAbstractScrollArea *area)
    : QWidget(area)
    , m_area(area)
    , m_linger(new Timer(this))
{
    setObjectName("scrollIndicator");
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Switched off, the bars are not drawn but still hold the range and value, which moved() and
    // place() read.
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linger->setSingleShot(true);
    m_linger->setInterval(lingerMs);
    connect(m_linger, &Timer::timeout, this, &QWidget::hide);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ScrollAreaIndicator::moved);
    area->installEventFilter(this);
    hide();
}

void ScrollAreaIndicator::setShown(bool shown)
{
    m_shown = shown;
    if (!shown) {
        // A pending hide is dropped too. Turning the indicator back on shows nothing until the
        // next move.
        m_linger->stop();
        hide();
    }
}

void ScrollAreaIndicator::moved()
{
    if (!m_shown)
        return;
    const QScrollBar *bar = m_area->verticalScrollBar();
    if (bar->maximum() <= bar->minimum())
        return;
    place();
    show();
    raise();
    m_linger->start();
}

void ScrollAreaIndicator::place()
{
    const QScrollBar *bar = m_area->verticalScrollBar();
    const QRect port = m_area->viewport()->geometry();
    const qreal range = bar->maximum() - bar->minimum();
    // The visible page plus the hidden rest. With a port 400 high, a page step of 400 and a range
    // of 1200, the total is 1600 and the length 100; a value halfway puts the top at 150. The
    // floor of 1 keeps the division valid.
    const qreal total = range + qMax(1, bar->pageStep());
    const qreal length = qMax<qreal>(20, port.height() * (total - range) / total);
    const qreal t = range > 0 ? (bar->value() - bar->minimum()) / range : 0;
    const qreal top = port.top() + qBound<qreal>(0, t, 1) * (port.height() - length);
    // Capped to the port's height because the minimum length of 20 could exceed a very low port.
    setGeometry(port.right() - 4, qRound(top), 3, qRound(qMin<qreal>(length, port.height())));
}

bool ScrollAreaIndicator::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden indicator needs no update: moved() places it before showing it.
    if (watched == m_area && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void ScrollAreaIndicator::paintEvent(QPaintEvent *)
{
    paintBar(this);
}

void ScrollAreaIndicator::paintBar(QWidget *indicator)
{
    QPainter painter(indicator);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    const qreal r = qMin(indicator->width(), indicator->height()) / 2.0;
    painter.drawRoundedRect(QRectF(indicator->rect()), r, r);
}

} // namespace platform
