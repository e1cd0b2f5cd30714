#pragma once

#include <QObject>
#include <functional>

namespace platform {

class Timer;

// A view animation (the phone's animateWithDuration): calls `step` with the eased progress
// from 0 to 1 on frames driven by platform::Clock, then `completion` once. Because it runs
// on the application clock, a test finishes it with Clock::advance() instead of sleeping.
// It dies with `context`; finish() jumps to the end at once.
class Animation : public QObject
{
    Q_OBJECT
public:
    enum class Curve { Linear, EaseInOut, EaseOut };

    // Starts an animation owned by `context`; `durationMs` <= 0 completes at once.
    static Animation *start(QObject *context, int durationMs, std::function<void(qreal)> step,
                            std::function<void()> completion = {}, Curve curve = Curve::EaseInOut);

    // Runs the last step and the completion now.
    void finish();
    // Stops without running the completion.
    void cancel();
    bool isRunning() const { return m_running; }

    // Finishes every animation running now, as if its time had passed (a picture of a screen
    // shows it settled); returns how many there were. Completions may start new ones, which
    // keep running.
    static int finishAll();

    // Frame period in milliseconds.
    static constexpr int frameMs = 16;

private:
    Animation(QObject *context, int durationMs, std::function<void(qreal)> step,
              std::function<void()> completion, Curve curve);
    ~Animation() override;
    void tick();
    void stopRunning();
    qreal eased(qreal t) const;

    int m_duration;
    qint64 m_startMs;
    std::function<void(qreal)> m_step;
    std::function<void()> m_completion;
    Curve m_curve;
    Timer *m_timer = nullptr;
    bool m_running = true;
};

} // namespace platform
