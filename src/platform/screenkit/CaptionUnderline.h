#pragma once

#include <QPointer>
#include <QRect>

class QWidget;

namespace platform {
class Animation;
class Label;
} // namespace platform

// The red line under the caption of the page in sight of a two-page screen; it slides under
// the other caption when the other page is chosen.
class CaptionUnderline
{
public:
    static constexpr int slideMs = 200;

    // Makes the line ("redLine") on `parent` at `frame`.
    platform::Label *make(QWidget *parent, const QRect &frame);
    platform::Label *line() const;

    // Slides the line to `target`. Every frame of a swipe asks again: a slide already going
    // there goes on, and a line already there stays.
    void slideTo(const QRect &target);

private:
    QPointer<platform::Label> m_line;
    QPointer<platform::Animation> m_slide;
    QRect m_target;
};
