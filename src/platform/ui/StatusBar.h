#pragma once

#include <QWidget>

namespace platform {

class Timer;

// The 20-point status bar over the top of the window: carrier, time and battery in black
// (default style) or white (light content), with the network-activity spinner while the
// application says requests are running. It follows Application's settings, redraws its time
// as each minute begins, and lets touches through.
class StatusBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int height = 20;

    explicit StatusBar(QWidget *parent = nullptr);

    QColor foreground() const;
    QWidget *activityIndicator() const { return m_activity; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void scheduleNextMinute();

    QWidget *m_activity = nullptr;
    Timer *m_minute = nullptr;
};

} // namespace platform
