/*
 * Owns the animation of one underline: each new target cancels the running slide and starts
 * another from wherever the line stands.
 */
#include "CaptionUnderline.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Label.h"

platform::Label *CaptionUnderline::make(QWidget *parent, const QRect &frame)
{
    m_line = new platform::Label(frame, parent);
    m_line->setObjectName("redLine");
    m_line->setBackgroundColor(Qt::red);
    return m_line;
}

platform::Label *CaptionUnderline::line() const
{
    return m_line;
}

void CaptionUnderline::slideTo(const QRect &target)
{
    if (!m_line)
        return;
    const bool sliding = m_slide && m_slide->isRunning();
    // Mid-slide the geometry is an in-between value, so the goal is compared instead; at rest
    // m_target may be out of date, so the geometry is.
    if (sliding ? m_target == target : m_line->geometry() == target)
        return;
    if (m_slide)
        m_slide->cancel();
    m_target = target;
    const QRect from = m_line->geometry();
    QPointer<platform::Label> line(m_line);
    m_slide = platform::Animation::start(m_line, slideMs, [line, from, target](qreal t) {
        if (line)
            line->move(QPoint(qRound(from.x() + (target.x() - from.x()) * t), target.y()));
    });
}
