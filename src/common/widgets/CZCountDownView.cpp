/*
 * Shows a running count in four labels and drives it with a one-second timer. setTimestamp()
 * starts the timer; each timeout passes through timer(), which lowers the count, has the label
 * texts rewritten and, at zero, stops and calls the block. Labels are reached through getters that
 * create them on demand, and layoutSubviews() positions them by hand at construction and on each
 * resize.
 */
#include "CZCountDownView.h"

#include "SharedViewKeeper.h"
#include "platform/core/Clock.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>

namespace {

// The empty suffix comes last so a name that already carries its extension still resolves: "a.png"
// fails as "a.png.svg" and so on, then matches as it stands. With no match the pixmap is null.
QPixmap resourceImage(const QString &name)
{
    for (const char *suffix : {".svg", ".png", ".gif", ""}) {
        const QString path = ":/images/" + name + suffix;
        if (QFile::exists(path))
            return QPixmap(path);
    }
    return {};
}

// The size is in pixels, so it does not vary with the screen's DPI.
QFont pointFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

void whiteText(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
}

} // namespace

CZCountDownView *CZCountDownView::shareCountDown()
{
    // The QPointer turns null if the view is deleted, so the next call builds a fresh one.
    static QPointer<CZCountDownView> shared;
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
    // An invalid frame keeps its position but gets zero size.
    setGeometry(frame.isValid() ? frame : QRect(frame.topLeft(), QSize(0, 0)));
    m_timer->setInterval(1000);
    connect(m_timer, &platform::Timer::timeout, this, &CZCountDownView::timer);
    // Value labels first, then the colons, so the colons lie over the columns' borders.
    dayLabel();
    hourLabel();
    minuesLabel();
    secondsLabel();
    for (int i = 0; i < 3; ++i) {
        auto *separator = new QLabel(":", this);
        separator->setObjectName("separateLabel");
        separator->setAlignment(Qt::AlignCenter);
        whiteText(separator);
        separator->setFont(pointFont(17));
        m_separateLabelArrM.append(separator);
    }
    // The labels did not exist yet when the geometry was set above.
    layoutSubviews();
}

// Takes the pointer by reference so the new label is stored in the caller's member; a label
// deleted elsewhere reads as null and is made again.
QLabel *CZCountDownView::valueLabel(QPointer<QLabel> &label, const char *name)
{
    if (!label) {
        label = new QLabel(this);
        label->setObjectName(name);
        label->setAlignment(Qt::AlignCenter);
        whiteText(label);
        label->setFont(pointFont(18));
    }
    return label;
}

QLabel *CZCountDownView::dayLabel()
{
    return valueLabel(m_dayLabel, "dayLabel");
}

QLabel *CZCountDownView::hourLabel()
{
    return valueLabel(m_hourLabel, "hourLabel");
}

QLabel *CZCountDownView::minuesLabel()
{
    return valueLabel(m_minuesLabel, "minuesLabel");
}

QLabel *CZCountDownView::secondsLabel()
{
    return valueLabel(m_secondsLabel, "secondsLabel");
}

bool CZCountDownView::isCounting() const
{
    return m_timer->isActive();
}

// Label texts are left alone here; since a tick lowers the count before showing it, setting 10
// shows 9 first.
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
    --m_timestamp;
    getDetailTimeWithTimestamp(m_timestamp);
    if (m_timestamp > 0)
        return;
    // Stopping comes before the block, so a count the block starts is not stopped again.
    m_timer->stop();
    if (m_timerStopBlock) {
        // Copied first: the block may set a new one or delete the view.
        const auto block = m_timerStopBlock;
        // No member may be touched after this call.
        block();
    }
}

void CZCountDownView::getDetailTimeWithTimestamp(qint64 timestamp)
{
    // For 93784 the four lines give 1 day, 2 hours (7384 / 3600), 3 minutes (184 / 60) and 4
    // seconds.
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
    m_background = new QLabel(this);
    m_background->setObjectName("backgroundImageView");
    m_background->setScaledContents(true);
    m_background->setPixmap(resourceImage(name));
    m_background->setGeometry(rect());
    m_background->lower();
    // A child added to a view already on screen stays hidden until shown.
    m_background->show();
}

void CZCountDownView::layoutSubviews()
{
    // Kept fractional so rounding happens per column and errors do not add up across the row.
    const qreal w = width() * 0.25;
    const int h = height();
    const QList<QLabel *> values = {dayLabel(), hourLabel(), minuesLabel(), secondsLabel()};
    for (int i = 0; i < values.size(); ++i)
        values[i]->setGeometry(QRectF(w * i, 0, w, h).toRect());
    // At a width of 300 the columns meet at 75, 150 and 225, and the 5-pixel colons start at 74,
    // 148 and 222, straddling each border.
    for (int i = 0; i < m_separateLabelArrM.size(); ++i) {
        if (QLabel *separator = m_separateLabelArrM[i])
            separator->setGeometry(QRectF((w - 1) * (i + 1), 0, 5, h).toRect());
    }
}

void CZCountDownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}
