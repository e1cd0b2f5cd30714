/*
 * Counts down on a button by rewriting its title at each timer tick and blocking its taps until
 * the end. Starting shows the first number directly, and the timer drives the same step from then
 * on. The last step restores the button, announces the end and schedules the object's deletion, so
 * a caller should not keep the returned pointer beyond that.
 */
#include "VerificationCountdown.h"

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QDebug>

VerificationCountdown::VerificationCountdown(platform::Button *button, const QString &idleTitle,
                                             const QColor &countingBackground)
    : QObject(button)
    , m_button(button)
    , m_idleTitle(idleTitle)
    , m_countingBackground(countingBackground)
{
    setObjectName("verificationCountdown");
    m_timer = new platform::Timer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &platform::Timer::timeout, this, &VerificationCountdown::tick);
}

VerificationCountdown *VerificationCountdown::start(platform::Button *button,
                                                    const QString &idleTitle,
                                                    const QColor &countingBackground)
{
    if (!button)
        return nullptr;
    if (VerificationCountdown *counting = running(button))
        return counting;
    auto *countdown = new VerificationCountdown(button, idleTitle, countingBackground);
    countdown->m_timer->start();
    // Shows 59 at once and leaves 58 for the first timeout; the 58th timeout shows 01 and the 59th
    // ends the countdown.
    countdown->tick();
    return countdown;
}

VerificationCountdown *VerificationCountdown::running(const platform::Button *button)
{
    if (!button)
        return nullptr;
    const auto countdowns
        = button->findChildren<VerificationCountdown *>(QString(), Qt::FindDirectChildrenOnly);
    for (VerificationCountdown *countdown : countdowns) {
        // A countdown that has ended remains a child of the button until its deferred deletion, so
        // being found is not enough.
        if (countdown->isRunning())
            return countdown;
    }
    return nullptr;
}

bool VerificationCountdown::isRunning() const
{
    return m_timer->isActive();
}

void VerificationCountdown::tick()
{
    if (m_counter <= 0) {
        // Stopped before the signal goes out, so a handler of finished() can already start a new
        // countdown on this button.
        m_timer->stop();
        if (m_button) {
            m_button->setTitle(m_idleTitle);
            platform::ViewHelpers::setUserInteractionEnabled(m_button, true);
            // An invalid colour, the default, means the background is left alone throughout.
            if (m_countingBackground.isValid())
                m_button->setBackgroundColor(Qt::transparent);
        }
        Q_EMIT finished();
        // Deferred because this runs inside the timeout signal of a timer that is this object's
        // child; deleting at once would destroy the sender during its own signal.
        deleteLater();
        return;
    }
    // The precision pads to two digits, so 9 reads "09".
    const QString text = QString::asprintf("%.2d", m_counter % 60);
    qDebug().noquote() << QStringLiteral("____") + text;
    if (m_button) {
        if (m_countingBackground.isValid())
            m_button->setBackgroundColor(m_countingBackground);
        m_button->setTitle(text + QStringLiteral("秒"));
        platform::ViewHelpers::setUserInteractionEnabled(m_button, false);
    }
    // Lowered only after the number is shown, so counter() already gives the next one.
    --m_counter;
}
