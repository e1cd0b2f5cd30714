/*
 * Drives a button through a countdown: start() creates a helper object owned by the button, and
 * each timer tick rewrites the title, blocks input and lowers the counter. Once the counter is
 * used up, tick() restores the idle title and input, emits finished() and disposes of the helper.
 */
#include "VerificationCountdown.h"

#include "platform/core/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/View.h"

#include <QDebug>

VerificationCountdown::VerificationCountdown(platform::Button *button, const QString &idleTitle)
    : QObject(button)
    , m_button(button)
    , m_idleTitle(idleTitle)
{
    setObjectName("verificationCountdown");
    m_timer = new platform::Timer(this);
    m_timer->setInterval(tickMs);
    connect(m_timer, &platform::Timer::timeout, this, &VerificationCountdown::tick);
}

VerificationCountdown *VerificationCountdown::start(platform::Button *button,
                                                    const QString &idleTitle)
{
    if (!button)
        return nullptr;
    auto *countdown = new VerificationCountdown(button, idleTitle);
    countdown->m_timer->start();
    // Ticking by hand locks the button at once instead of after the first interval.
    countdown->tick();
    return countdown;
}

bool VerificationCountdown::isRunning() const
{
    return m_timer->isActive();
}

void VerificationCountdown::tick()
{
    if (m_counter <= 0) {
        m_timer->stop();
        if (m_button) {
            m_button->setTitle(m_idleTitle);
            platform::ViewHelpers::setUserInteractionEnabled(m_button, true);
        }
        Q_EMIT finished();
        // Deletion is deferred because this runs inside the timer's own signal.
        deleteLater();
        return;
    }
    // Two digits, modulo 60: 5 gives "05", while 60 gives "00".
    const QString text = QString::asprintf("%.2d", m_counter % 60);
    qDebug().noquote() << QStringLiteral("____") + text;
    if (m_button) {
        m_button->setTitle(text + QStringLiteral("秒"));
        platform::ViewHelpers::setUserInteractionEnabled(m_button, false);
    }
    --m_counter;
}
