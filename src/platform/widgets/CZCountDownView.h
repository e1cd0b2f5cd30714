#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace platform {
class Timer;
}

// Counts a number of seconds down, one a second, and shows what is left as days, hours,
// minutes and seconds in four equal columns with colons between them, in white over what
// lies behind. At zero it stops and runs its stop block. The tick belongs to the view: a
// view that is deleted counts no further.
class CZCountDownView : public QWidget
{
    Q_OBJECT
public:
    // The one shared view of the process (zero frame). It survives the screens that show
    // it; a screen that places it takes over its count and labels as they are.
    static CZCountDownView *shareCountDown();
    // A new view with a zero frame; the caller gives it a parent.
    static CZCountDownView *countDown();

    explicit CZCountDownView(QWidget *parent = nullptr);
    explicit CZCountDownView(const QRect &frame, QWidget *parent = nullptr);

    // Seconds still to count. Setting a value restarts the count from it; 0 (or a negative
    // value) stops it without running the stop block. The first tick comes one second later.
    qint64 timestamp() const { return m_timestamp; }
    void setTimestamp(qint64 timestamp);

    // Run once when the count reaches zero.
    std::function<void()> timerStopBlock() const { return m_timerStopBlock; }
    void setTimerStopBlock(std::function<void()> block) { m_timerStopBlock = std::move(block); }

    // A picture of the application's resources shown over the whole view, behind the labels.
    QString backgroundImageName() const { return m_backgroundImageName; }
    void setBackgroundImageName(const QString &name);

    QList<platform::Label *> &timeLabelArrM() { return m_timeLabelArrM; }
    QList<platform::Label *> &separateLabelArrM() { return m_separateLabelArrM; }

    // The value labels are made on first read; a setter only stores the label.
    platform::Label *dayLabel();
    platform::Label *hourLabel();
    platform::Label *minuesLabel();
    platform::Label *secondsLabel();
    void setDayLabel(platform::Label *label) { m_dayLabel = label; }
    void setHourLabel(platform::Label *label) { m_hourLabel = label; }
    void setMinuesLabel(platform::Label *label) { m_minuesLabel = label; }
    void setSecondsLabel(platform::Label *label) { m_secondsLabel = label; }

    // Writes the four label texts for `timestamp` seconds.
    void getDetailTimeWithTimestamp(qint64 timestamp);
    // Places the labels in four columns with the colons over their borders.
    void layoutSubviews();

    bool isCounting() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::Label *valueLabel(QPointer<platform::Label> &label, const char *name);
    void timer();

    qint64 m_timestamp = 0;
    QString m_backgroundImageName;
    std::function<void()> m_timerStopBlock;
    QList<platform::Label *> m_timeLabelArrM;
    QList<platform::Label *> m_separateLabelArrM;
    QPointer<platform::Label> m_dayLabel;
    QPointer<platform::Label> m_hourLabel;
    QPointer<platform::Label> m_minuesLabel;
    QPointer<platform::Label> m_secondsLabel;
    QPointer<platform::ImageView> m_background;
    platform::Timer *m_timer = nullptr;
};
