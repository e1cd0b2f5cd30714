/*
 * Tells the time and runs timers on either the system clock or a manual clock that moves only when
 * told to. In real mode a Timer wraps a QTimer. In manual mode start() queues a due time in the
 * shared Clock, and advance() takes due entries in order and calls fire(), which emits timeout()
 * and queues a repeating timer again. The mutex guards the mode, the manual time and the queue.
 */
#include "Clock.h"

#include <QThread>

#include <algorithm>

namespace platform {

Clock &Clock::instance()
{
    static Clock clock;
    return clock;
}

qint64 Clock::currentMSecsSinceEpoch() const
{
    QMutexLocker lock(&m_mutex);
    return m_manual ? m_manualNow : QDateTime::currentMSecsSinceEpoch();
}

double Clock::timeIntervalSince1970() const
{
    return currentMSecsSinceEpoch() / 1000.0;
}

QDateTime Clock::currentDateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(currentMSecsSinceEpoch());
}

void Clock::setManual(bool manual, qint64 startMs)
{
    QMutexLocker lock(&m_mutex);
    m_manual = manual;
    m_manualNow = startMs >= 0 ? startMs : QDateTime::currentMSecsSinceEpoch();
    if (!manual)
        m_pending.clear();
}

bool Clock::isManual() const
{
    QMutexLocker lock(&m_mutex);
    return m_manual;
}

void Clock::schedule(Timer *timer, qint64 dueMs)
{
    QMutexLocker lock(&m_mutex);
    // Dropping the old entry first keeps one entry per timer, so a restart replaces the earlier
    // due time.
    std::erase_if(m_pending, [timer](const Pending &p) { return p.timer == timer || !p.timer; });
    m_pending.push_back({timer, dueMs, m_order++});
}

void Clock::unschedule(Timer *timer)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_pending, [timer](const Pending &p) { return p.timer == timer || !p.timer; });
}

void Clock::advance(qint64 ms)
{
    qint64 target;
    {
        QMutexLocker lock(&m_mutex);
        if (!m_manual)
            return;
        // The end is fixed before any handler runs. With the time at 1000 and a 400 ms repeating
        // timer just started, advance(1000) fires it at 1400 and 1800; the next due time, 2200,
        // lies past 2000, so the loop ends.
        target = m_manualNow + std::max<qint64>(0, ms);
    }
    for (;;) {
        QPointer<Timer> next;
        {
            QMutexLocker lock(&m_mutex);
            std::erase_if(m_pending, [](const Pending &p) { return p.timer.isNull(); });
            auto it = std::min_element(
                m_pending.begin(), m_pending.end(), [](const Pending &a, const Pending &b) {
                    return a.dueMs != b.dueMs ? a.dueMs < b.dueMs : a.order < b.order;
                });
            if (it == m_pending.end() || it->dueMs > target)
                break;
            // Handlers see the time at which their timer was due; max() keeps an overdue entry
            // from moving the time back.
            m_manualNow = std::max(m_manualNow, it->dueMs);
            next = it->timer;
            m_pending.erase(it);
            // A timer of another thread fires there. It is posted while this lock is held:
            // its destructor takes the lock first, so it cannot be gone meanwhile.
            if (next && next->thread() != QThread::currentThread()) {
                QMetaObject::invokeMethod(next.data(), &Timer::fire, Qt::QueuedConnection);
                continue;
            }
        }
        // Fired with the lock released, because a handler may start or stop timers and that takes
        // the same non-recursive mutex.
        if (next)
            next->fire();
    }
    QMutexLocker lock(&m_mutex);
    m_manualNow = target;
}

Timer::Timer(QObject *parent)
    : QObject(parent)
{ }

Timer::~Timer()
{
    Clock::instance().unschedule(this);
}

void Timer::start(int ms)
{
    m_interval = ms;
    start();
}

void Timer::start()
{
    m_active = true;
    Clock &clock = Clock::instance();
    if (clock.isManual()) {
        if (m_real)
            m_real->stop();
        clock.schedule(this, clock.currentMSecsSinceEpoch() + std::max(0, m_interval));
        return;
    }
    if (!m_real) {
        m_real = new QTimer(this);
        m_real->setTimerType(Qt::PreciseTimer);
        connect(m_real, &QTimer::timeout, this, &Timer::fire);
    }
    m_real->setSingleShot(m_singleShot);
    m_real->start(m_interval);
}

void Timer::stop()
{
    m_active = false;
    if (m_real)
        m_real->stop();
    Clock::instance().unschedule(this);
}

void Timer::fire()
{
    // A call queued by advance() for another thread can arrive after stop().
    if (!m_active)
        return;
    Clock &clock = Clock::instance();
    // A manual repeat waits at least 1 ms: with 0 the entry would stay due and advance() would
    // never end.
    if (m_singleShot) {
        m_active = false;
        if (m_real)
            m_real->stop();
    } else if (clock.isManual()) {
        // Reschedule before emitting so a handler that stops the timer wins.
        clock.schedule(this, clock.currentMSecsSinceEpoch() + std::max(1, m_interval));
    }
    Q_EMIT timeout();
}

void Timer::singleShot(int ms, QObject *context, std::function<void()> fn)
{
    auto *timer = new Timer(context);
    timer->setSingleShot(true);
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // The timer is a child of `context` and normally dies with it. `hadContext` tells a null
    // context, where `fn` still runs, from one that was destroyed. The timer is still emitting
    // here, so it is deleted later.
    QObject::connect(timer, &Timer::timeout, timer, [timer, guard, hadContext, fn] {
        if (!hadContext || guard)
            fn();
        timer->deleteLater();
    });
    timer->start(ms);
}

} // namespace platform
