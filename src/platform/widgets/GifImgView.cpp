/*
 * Ends a frame animation after a set number of cycles by means of a single-shot timer started
 * alongside it. startAnimating works out the total play time from the duration and repeat count,
 * so a change to either moves the end only from the next start.
 */
#include "GifImgView.h"

#include "SharedViewKeeper.h"
#include "platform/core/Clock.h"

#include <QPointer>

GifImgView *GifImgView::shareimg(const QRect &frame)
{
    static QPointer<GifImgView> shared;
    if (!shared) {
        shared = new GifImgView;
        shared->setGeometry(frame);
        shared->setAnimationRepeatCount(1);
        shared->setAnimationDuration(1000);
        SharedViewKeeper::keep(shared);
    }
    return shared;
}

GifImgView::GifImgView(QWidget *parent)
    : platform::ImageView(parent)
    , m_end(new platform::Timer(this))
{
    setObjectName("GifImgView");
    m_end->setSingleShot(true);
    connect(m_end, &platform::Timer::timeout, this,
            [this] { platform::ImageView::stopAnimating(); });
}

void GifImgView::setAnimationDuration(int ms)
{
    m_duration = ms;
    platform::ImageView::setAnimationDuration(ms);
}

void GifImgView::startAnimating()
{
    platform::ImageView::startAnimating();
    // An end left over from an earlier start would cut the new run short; with endless repeat it
    // has to stay stopped.
    m_end->stop();
    const qsizetype frames = animationImages().size();
    if (m_repeatCount == 0 || frames == 0)
        return;
    // The same default length the image view plays with: 30 pictures a second.
    const int cycle = m_duration > 0 ? m_duration : int(frames * 1000 / 30);
    // 12 pictures without a set duration make a cycle of 400 ms; a repeat count of 2 ends it after
    // 800.
    m_end->start(cycle * m_repeatCount);
}

void GifImgView::stopAnimating()
{
    m_end->stop();
    platform::ImageView::stopAnimating();
}
