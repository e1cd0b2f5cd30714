#include "Animation.h"

#include "platform/core/Clock.h"

#include <QList>
#include <QPointer>
#include <QtMath>

namespace platform {

namespace {

// Every animation that has not ended, in the order they started.
QList<Animation *> &running()
{
    static QList<Animation *> list;
    return list;
}

} // namespace

Animation *Animation::start(QObject *context, int durationMs, std::function<void(qreal)> step,
                            std::function<void()> completion, Curve curve)
{
    auto *animation
        = new Animation(context, durationMs, std::move(step), std::move(completion), curve);
    if (durationMs <= 0) {
        animation->finish();
        return nullptr;
    }
    return animation;
}

Animation::Animation(QObject *context, int durationMs, std::function<void(qreal)> step,
                     std::function<void()> completion, Curve curve)
    : QObject(context)
    , m_duration(durationMs)
    , m_startMs(Clock::instance().currentMSecsSinceEpoch())
    , m_step(std::move(step))
    , m_completion(std::move(completion))
    , m_curve(curve)
{
    if (durationMs > 0) {
        running().append(this);
        m_timer = new Timer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &Timer::timeout, this, &Animation::tick);
        m_timer->start(qMin(frameMs, durationMs));
    }
}

qreal Animation::eased(qreal t) const
{
    switch (m_curve) {
    case Curve::Linear:
        return t;
    case Curve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case Curve::EaseInOut:
        break;
    }
    return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
}

void Animation::tick()
{
    const qint64 elapsed = Clock::instance().currentMSecsSinceEpoch() - m_startMs;
    if (elapsed >= m_duration) {
        finish();
        return;
    }
    if (m_step)
        m_step(eased(qreal(elapsed) / m_duration));
    // The last frame lands exactly on the end, so moving the clock by the duration ends it.
    if (m_running)
        m_timer->start(int(qMin<qint64>(frameMs, m_duration - elapsed)));
}

Animation::~Animation()
{
    running().removeOne(this);
}

int Animation::finishAll()
{
    QList<QPointer<Animation>> now;
    for (Animation *animation : std::as_const(running()))
        now.append(animation);
    int finished = 0;
    for (const QPointer<Animation> &animation : std::as_const(now)) {
        // An earlier completion may have ended or deleted this one.
        if (animation && animation->m_running) {
            animation->finish();
            ++finished;
        }
    }
    return finished;
}

void Animation::stopRunning()
{
    m_running = false;
    running().removeOne(this);
    if (m_timer)
        m_timer->stop();
}

void Animation::finish()
{
    if (!m_running)
        return;
    stopRunning();
    // Move the callbacks out first: the completion may delete the context and with it us.
    auto step = std::move(m_step);
    auto completion = std::move(m_completion);
    deleteLater();
    if (step)
        step(1.0);
    if (completion)
        completion();
}

void Animation::cancel()
{
    if (!m_running)
        return;
    stopRunning();
    deleteLater();
}

} // namespace platform
