#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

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

    QList<QLabel *> &timeLabelArrM() { return m_timeLabelArrM; }
    QList<QLabel *> &separateLabelArrM() { return m_separateLabelArrM; }

    // The value labels are made on first read; a setter only stores the label.
    QLabel *dayLabel();
    QLabel *hourLabel();
    QLabel *minuesLabel();
    QLabel *secondsLabel();
    void setDayLabel(QLabel *label) { m_dayLabel = label; }
    void setHourLabel(QLabel *label) { m_hourLabel = label; }
    void setMinuesLabel(QLabel *label) { m_minuesLabel = label; }
    void setSecondsLabel(QLabel *label) { m_secondsLabel = label; }

    // Writes the four label texts for `timestamp` seconds.
    void getDetailTimeWithTimestamp(qint64 timestamp);
    // Places the labels in four columns with the colons over their borders.
    void layoutSubviews();

    bool isCounting() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *valueLabel(QPointer<QLabel> &label, const char *name);
    void timer();

    qint64 m_timestamp = 0;
    QString m_backgroundImageName;
    std::function<void()> m_timerStopBlock;
    QList<QLabel *> m_timeLabelArrM;
    QList<QLabel *> m_separateLabelArrM;
    QPointer<QLabel> m_dayLabel;
    QPointer<QLabel> m_hourLabel;
    QPointer<QLabel> m_minuesLabel;
    QPointer<QLabel> m_secondsLabel;
    QPointer<QLabel> m_background;
    platform::Timer *m_timer = nullptr;
};
