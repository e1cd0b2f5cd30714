#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

namespace platform {

class Timer;

// The application's one source of time. Product code reads the time and starts every
// timer whose period matters through it; tests switch it to manual and move it with
// advance(), which fires due timers in order without sleeping (a timer that lives on another
// thread is fired there, queued).
class Clock
{
public:
    static Clock &instance();

    qint64 currentMSecsSinceEpoch() const;
    double timeIntervalSince1970() const;
    QDateTime currentDateTime() const;

    // Manual mode: time stands still until advance(). `startMs` < 0 keeps the current time.
    void setManual(bool manual, qint64 startMs = -1);
    bool isManual() const;
    void advance(qint64 ms);

private:
    friend class Timer;
    Clock() = default;
    void schedule(Timer *timer, qint64 dueMs);
    void unschedule(Timer *timer);

    struct Pending
    {
        QPointer<Timer> timer;
        qint64 dueMs;
        quint64 order;
    };
    mutable QMutex m_mutex;
    bool m_manual = false;
    qint64 m_manualNow = 0;
    quint64 m_order = 0;
    std::vector<Pending> m_pending;
};

// A QTimer look-alike driven by Clock. It belongs to its parent and dies with it, so
// nothing ticks for an object that is gone.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    ~Timer() override;

    void setInterval(int ms) { m_interval = ms; }
    int interval() const { return m_interval; }
    void setSingleShot(bool single) { m_singleShot = single; }
    bool isSingleShot() const { return m_singleShot; }
    bool isActive() const { return m_active; }

    void start();
    void start(int ms);
    void stop();

    // Calls `fn` once after `ms`, unless `context` is gone by then.
    static void singleShot(int ms, QObject *context, std::function<void()> fn);

Q_SIGNALS:
    void timeout();

private:
    friend class Clock;
    void fire();

    int m_interval = 0;
    bool m_singleShot = false;
    bool m_active = false;
    QTimer *m_real = nullptr;
};

} // namespace platform
