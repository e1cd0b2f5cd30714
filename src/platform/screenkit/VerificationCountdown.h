#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

namespace platform {
class Button;
class Timer;
} // namespace platform

// The countdown of a verification-code button after a code was asked for: the button reads
// "59秒" at once, then one second apart down to "01秒", and does not respond; 59 seconds
// after the start it reads its idle title again and responds. Each countdown has its own
// counter and ends only by itself. It belongs to its button, so a button that goes away
// (its screen closed) takes its countdown with it and nothing is touched afterwards. The
// ticks run on platform::Clock, so tests move time instead of waiting. A button counts down
// once at a time: starting again while it counts changes nothing. Given a colour, the button
// shows it as its background while counting and a clear one at the end; its title colour
// never changes.
class VerificationCountdown : public QObject
{
    Q_OBJECT
public:
    static constexpr int seconds = 59;
    static constexpr int tickMs = 1000;

    // Starts a countdown on `button`; the first tick is shown before this returns. While one
    // runs on the button, that one is returned and nothing restarts.
    static VerificationCountdown *start(platform::Button *button,
                                        const QString &idleTitle = QStringLiteral("获取验证码"),
                                        const QColor &countingBackground = QColor());
    // The countdown running on `button`, or nullptr.
    static VerificationCountdown *running(const platform::Button *button);

    // The number the next tick shows; 0 when the next tick ends the countdown.
    int counter() const { return m_counter; }
    bool isRunning() const;

Q_SIGNALS:
    void finished();

private:
    VerificationCountdown(platform::Button *button, const QString &idleTitle,
                          const QColor &countingBackground);
    void tick();

    QPointer<platform::Button> m_button;
    QString m_idleTitle;
    QColor m_countingBackground;
    int m_counter = seconds;
    platform::Timer *m_timer = nullptr;
};
