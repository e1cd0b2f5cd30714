/*
 * Adapts a pull-down refresh header with a picture turned by a 16 ms timer. State changes drive
 * it: Pulling shows the picture and starts the spin, Idle hides and stops it. prepare() must run
 * before either, as it creates the picture and the timer.
 */
#include "MJDIYHeader.h"

#include "platform/core/Clock.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"

#include <QtMath>

MJDIYHeader::MJDIYHeader(std::function<void()> refreshingAction)
    : platform::RefreshHeader(std::move(refreshingAction))
{
    setObjectName("MJDIYHeader");
}

void MJDIYHeader::prepare()
{
    platform::RefreshHeader::prepare();
    resize(width(), 80);
    m_line = new platform::ImageView(platform::imageNamed(QStringLiteral("V3_xiala2")), this);
    m_line->setObjectName("line");
    m_line->hide();
    m_rotationTimer = new platform::Timer(this);
    m_rotationTimer->setInterval(16);
    connect(m_rotationTimer, &platform::Timer::timeout, this, [this] {
        const qint64 elapsed
            = platform::Clock::instance().currentMSecsSinceEpoch() - m_rotationStartMs;
        // The limit is 1000 turns of 1000 ms, so a spin left running ends after 1000 seconds.
        if (elapsed >= qint64(turnMs) * repeatCount) {
            removeRotationAnimation();
            return;
        }
        if (m_line)
            m_line->setRotation(2 * M_PI * (elapsed % turnMs) / turnMs);
    });
    placeSubviews();
}

void MJDIYHeader::placeSubviews()
{
    platform::RefreshHeader::placeSubviews();
    if (m_line)
        m_line->setGeometry(width() / 2 - 20, 10, 41, 41);
}

bool MJDIYHeader::isRotating() const
{
    return m_rotationTimer && m_rotationTimer->isActive();
}

void MJDIYHeader::addRotationAnimation()
{
    m_rotationStartMs = platform::Clock::instance().currentMSecsSinceEpoch();
    if (m_line)
        m_line->setRotation(0);
    m_rotationTimer->start();
}

void MJDIYHeader::removeRotationAnimation()
{
    m_rotationTimer->stop();
    if (m_line)
        m_line->setRotation(0);
}

void MJDIYHeader::setState(State state)
{
    if (state == this->state())
        return;
    platform::RefreshHeader::setState(state);
    // Refreshing has no branch, so a spin begun in Pulling carries on through it.
    if (state == Pulling) {
        m_line->show();
        addRotationAnimation();
    } else if (state == Idle) {
        m_line->hide();
        removeRotationAnimation();
    }
}
