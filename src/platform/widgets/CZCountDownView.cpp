/*
 * Runs a seconds counter off a one-second timer and writes it into four labels. setTimestamp
 * stores the count and starts the timer; each tick in timer() lowers the count, has
 * getDetailTimeWithTimestamp split it into texts, and at zero stops and calls the stop block. The
 * labels are reached through accessors that create them when absent, so the text and layout steps
 * need no set-up of their own.
 */
#include "CZCountDownView.h"

#include "SharedViewKeeper.h"
#include "platform/core/Clock.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

platform::Label *whiteLabel(QWidget *parent, const QString &text, qreal fontSize)
{
    auto *label = new platform::Label(parent);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(Qt::white);
    label->setFontSize(fontSize);
    return label;
}

} // namespace

CZCountDownView *CZCountDownView::shareCountDown()
{
    static QPointer<CZCountDownView> shared;
    // The QPointer turns null if the view is deleted, so the next call builds a fresh one.
    if (!shared) {
        shared = new CZCountDownView;
        SharedViewKeeper::keep(shared);
    }
    return shared;
}

CZCountDownView *CZCountDownView::countDown()
{
    return new CZCountDownView;
}

CZCountDownView::CZCountDownView(QWidget *parent)
    : CZCountDownView(QRect(), parent)
{ }

CZCountDownView::CZCountDownView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
    , m_timer(new platform::Timer(this))
{
    setObjectName("CZCountDownView");
    setGeometry(frame.isValid() ? frame : QRect(frame.topLeft(), QSize(0, 0)));
    m_timer->setInterval(1000);
    connect(m_timer, &platform::Timer::timeout, this, &CZCountDownView::timer);
    // Value labels first, then the colons, so the colons lie over the columns' borders.
    dayLabel();
    hourLabel();
    minuesLabel();
    secondsLabel();
    for (int i = 0; i < 3; ++i) {
        // The platform's default label font.
        auto *separator = whiteLabel(this, ":", 17);
        separator->setObjectName("separateLabel");
        m_separateLabelArrM.append(separator);
    }
    // Qt holds back the resize event of a widget that is not shown yet, so the labels get their
    // places here.
    layoutSubviews();
}

// Creates the label only while its pointer is null, which is also the case after the label was
// destroyed; one stored by a setter is returned untouched.
platform::Label *CZCountDownView::valueLabel(QPointer<platform::Label> &label, const char *name)
{
    if (!label) {
        label = whiteLabel(this, QString(), 18);
        label->setObjectName(name);
    }
    return label;
}

platform::Label *CZCountDownView::dayLabel()
{
    return valueLabel(m_dayLabel, "dayLabel");
}

platform::Label *CZCountDownView::hourLabel()
{
    return valueLabel(m_hourLabel, "hourLabel");
}

platform::Label *CZCountDownView::minuesLabel()
{
    return valueLabel(m_minuesLabel, "minuesLabel");
}

platform::Label *CZCountDownView::secondsLabel()
{
    return valueLabel(m_secondsLabel, "secondsLabel");
}

bool CZCountDownView::isCounting() const
{
    return m_timer->isActive();
}

void CZCountDownView::setTimestamp(qint64 timestamp)
{
    m_timer->stop();
    // A negative count would never reach zero; it stops like 0 does.
    m_timestamp = qMax<qint64>(0, timestamp);
    if (m_timestamp == 0)
        return;
    m_timer->start();
}

void CZCountDownView::timer()
{
    // The count drops before it is shown: set to 3, the ticks write 2, 1 and 0, and the third one
    // ends the count.
    --m_timestamp;
    getDetailTimeWithTimestamp(m_timestamp);
    if (m_timestamp > 0)
        return;
    // Stopped before the block runs, so a block that calls setTimestamp keeps the timer it has
    // just started.
    m_timer->stop();
    if (m_timerStopBlock) {
        // Copied first: the block may set a new one or delete the view.
        const auto block = m_timerStopBlock;
        block();
    }
}

// Each remainder drops the larger units before the division: 93784 gives 1 day, 7384 / 3600 = 2
// hours, 184 / 60 = 3 minutes and 4 seconds.
void CZCountDownView::getDetailTimeWithTimestamp(qint64 timestamp)
{
    dayLabel()->setText(QString("%1天").arg(timestamp / 86400));
    hourLabel()->setText(QString("%1时").arg(timestamp % 86400 / 3600));
    minuesLabel()->setText(QString("%1分").arg(timestamp % 3600 / 60));
    secondsLabel()->setText(QString("%1秒").arg(timestamp % 60));
}

void CZCountDownView::setBackgroundImageName(const QString &name)
{
    m_backgroundImageName = name;
    // One picture at a time, under the labels so it never hides the count.
    delete m_background;
    m_background = new platform::ImageView(platform::imageNamed(name), this);
    m_background->setObjectName("backgroundImageView");
    m_background->setGeometry(rect());
    m_background->lower();
    m_background->show();
}

void CZCountDownView::layoutSubviews()
{
    const qreal w = width() * 0.25;
    const int h = height();
    const QList<platform::Label *> values
        = {dayLabel(), hourLabel(), minuesLabel(), secondsLabel()};
    for (int i = 0; i < values.size(); ++i)
        values[i]->setGeometry(QRectF(w * i, 0, w, h).toRect());
    // Each step is one pixel short of a column: at width 200 the 5 pixel wide colons start at 49,
    // 98 and 147, over the borders at 50, 100 and 150.
    for (int i = 0; i < m_separateLabelArrM.size(); ++i) {
        if (platform::Label *separator = m_separateLabelArrM[i])
            separator->setGeometry(QRectF((w - 1) * (i + 1), 0, 5, h).toRect());
    }
}

void CZCountDownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}
