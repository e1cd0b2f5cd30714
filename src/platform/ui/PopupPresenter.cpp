/*
 * Moves a popup in and out by feeding a progress value to the caller's step function, while two
 * flags decide which calls count. present() raises m_showing and maps linear animation time
 * through springValue(); both dismiss() overloads meet in runDismissal(), which raises
 * m_dismissing and ends in one shared finish step. A dismissal needs an earlier present(), since
 * without m_showing it returns at once. m_running holds the current animation, so the opposite
 * call can cancel it before starting its own.
 */
#include "PopupPresenter.h"

#include "Animation.h"
#include "View.h"

#include <QtMath>

namespace platform {

PopupPresenter::PopupPresenter(QWidget *popup, QWidget *over)
    : QObject(popup)
    , m_popup(popup)
    , m_over(over)
{
    if (!popup)
        return;
    if (over) {
        // Changing the parent also hides a widget in Qt, so the popup stays unseen until present()
        // shows it.
        popup->setParent(over);
        popup->setGeometry(over->rect());
    }
}

qreal PopupPresenter::springValue(qreal t, const Spring &spring)
{
    if (t >= 1)
        return 1;
    if (t <= 0)
        return 0;
    // A damped oscillator that starts at 0 with the given velocity and rests at 1. Its
    // natural frequency lets it settle within the duration (the envelope is below 0.1 %).
    const qreal seconds = spring.durationMs / 1000.0;
    const qreal zeta = qBound<qreal>(0.05, spring.damping, 1.0);
    // At t = 1 the exponent zeta * omega * time is always 7, whatever the damping. With the
    // defaults omega is 7 / (0.7 * 0.7), about 14.3, and the envelope ends at exp(-7), about
    // 0.0009.
    const qreal omega = 7.0 / (zeta * seconds);
    const qreal time = t * seconds;
    const qreal decay = qExp(-zeta * omega * time);
    if (zeta >= 1.0) {
        // Critical damping needs its own formula, because omegaD would be 0 and the division below
        // would fail. Here b makes the slope at the start equal spring.velocity, as the other b
        // does for the oscillating case.
        const qreal b = spring.velocity - omega;
        return 1 - decay * (1 - b * time);
    }
    const qreal omegaD = omega * qSqrt(1 - zeta * zeta);
    const qreal b = (zeta * omega - spring.velocity) / omegaD;
    return 1 - decay * (qCos(omegaD * time) + b * qSin(omegaD * time));
}

void PopupPresenter::present(const Spring &spring, std::function<void(qreal)> step,
                             std::function<void()> completion)
{
    if (!m_popup)
        return;
    if (m_dismissing) {
        // A deleted popup cannot come back; a kept one is shown again from where it is.
        if (!m_keeps)
            return;
        if (m_running)
            m_running->cancel();
        m_dismissing = false;
        m_showing = false;
    }
    if (m_showing)
        return;
    m_showing = true;
    // The covered view may have changed its size (turned) since the last time.
    if (m_over && m_popup->parentWidget() == m_over)
        m_popup->setGeometry(m_over->rect());
    m_popup->raise();
    m_popup->show();
    if (step)
        step(0);
    // The curve is linear because springValue() already shapes the motion; easing on top would
    // distort it.
    m_running = Animation::start(
        this, spring.durationMs,
        [step, spring](qreal t) {
            if (step)
                step(springValue(t, spring));
        },
        std::move(completion), Animation::Curve::Linear);
}

void PopupPresenter::dismiss(int durationMs, std::function<void(qreal)> step,
                             std::function<void()> completion)
{
    runDismissal(durationMs, std::move(step), std::move(completion), false, Spring {});
}

void PopupPresenter::dismiss(const Spring &spring, std::function<void(qreal)> step,
                             std::function<void()> completion)
{
    runDismissal(spring.durationMs, std::move(step), std::move(completion), true, spring);
}

void PopupPresenter::runDismissal(int durationMs, std::function<void(qreal)> step,
                                  std::function<void()> completion, bool spring,
                                  const Spring &course)
{
    if (!m_popup || m_dismissing || !m_showing)
        return;
    // Raised before the animation starts, so a second dismissal is refused and present() can
    // recognise the one under way.
    m_dismissing = true;
    if (m_running)
        m_running->cancel();
    QPointer<QWidget> popup = m_popup;
    auto finish = [this, popup, completion = std::move(completion)] {
        m_showing = false;
        if (completion)
            completion();
        // The completion may have deleted the popup, and with it this presenter, which is its
        // child. The captured pointer is therefore tested before any member is read again.
        if (!popup)
            return;
        // Only a kept popup clears m_dismissing; for a removed one it stays set, so a later
        // present() returns early.
        if (m_keeps) {
            m_dismissing = false;
            popup->hide();
        } else {
            ViewHelpers::removeFromSuperview(popup);
        }
    };
    if (spring) {
        m_running = Animation::start(
            this, durationMs,
            [step, course](qreal t) {
                if (step)
                    step(springValue(t, course));
            },
            std::move(finish), Animation::Curve::Linear);
    } else {
        m_running = Animation::start(this, durationMs, std::move(step), std::move(finish));
    }
}

} // namespace platform
