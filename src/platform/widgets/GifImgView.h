#pragma once

#include "platform/ui/ImageView.h"

namespace platform {
class Timer;
}

// An image view prepared for a one-shot frame animation: the caller gives the pictures and
// starts it; it plays them over its duration as many times as its repeat count says
// (0: without end) and then shows its plain picture again.
class GifImgView : public platform::ImageView
{
    Q_OBJECT
public:
    // The one shared view: made on the first call with `frame`, a repeat count of 1 and a
    // duration of one second; later calls return it as it is and ignore the frame.
    static GifImgView *shareimg(const QRect &frame);

    explicit GifImgView(QWidget *parent = nullptr);

    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count) { m_repeatCount = qMax(0, count); }
    int animationDuration() const { return m_duration; }
    void setAnimationDuration(int ms);

    void startAnimating();
    void stopAnimating();

private:
    int m_repeatCount = 0;
    int m_duration = 0;
    platform::Timer *m_end = nullptr;
};
