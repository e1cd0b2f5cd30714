#pragma once

#include "View.h"

#include <QImage>
#include <QList>
#include <QPointer>

namespace platform {

class Animation;
class Timer;

// The phone's image view: shows a picture (a QImage whose device pixel ratio gives its size
// in points) in a content mode, can cross-dissolve to a new picture, turn (for spinners) and
// play a list of pictures as a frame animation. Untouchable unless given a tap handler or
// made interactive, as on the phone.
class ImageView : public View
{
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr);
    ImageView(const QImage &image, QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Cross-dissolves from the current picture to `image` over `durationMs`.
    void setImage(const QImage &image, int durationMs);
    bool isTransitioning() const;

    // A picture that a loader fetches for this view is a pending load. Setting a picture
    // directly cancels it, so a late download never replaces what the screen set itself.
    // The loader starts one (an earlier one is dropped) and applies its picture only while
    // its token is still the pending one.
    quint64 beginPendingLoad();
    bool isPendingLoad(quint64 token) const { return token != 0 && token == m_pendingLoad; }
    void cancelPendingLoad() { m_pendingLoad = 0; }
    // Whether a loader still has a picture on its way to this view.
    bool hasPendingLoad() const { return m_pendingLoad != 0; }

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Turn around the centre, in radians (a layer's z rotation).
    void setRotation(qreal radians);
    qreal rotation() const { return m_rotation; }

    // Frame animation: each picture shown for duration / count.
    void setAnimationImages(const QList<QImage> &images);
    QList<QImage> animationImages() const { return m_frames; }
    void setAnimationDuration(int ms) { m_frameDuration = ms; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

    // The picture's size in points (its pixel size / device pixel ratio).
    static QSizeF pointSize(const QImage &image);
    // Where a picture of `imageSize` points lands in `bounds` for a mode.
    static QRectF targetRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawImage(QPainter &painter, const QImage &image, qreal opacity);
    const QImage &clippedPicture(qreal pixelRatio);

    QImage m_image;
    QImage m_previous;
    qreal m_fade = 1.0;
    QPointer<Animation> m_fadeAnimation;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_rotation = 0;
    QList<QImage> m_frames;
    int m_frameDuration = 0;
    int m_frameIndex = 0;
    Timer *m_frameTimer = nullptr;
    quint64 m_pendingLoad = 0;
    quint64 m_lastLoad = 0;
    // The still picture as cut to the view's shape, drawn once for the size, ratio, mode and
    // radius it was cut at: an antialiased clip and a smooth scale on every paint cost a table
    // row's painting several times over.
    QImage m_clipped;
    qint64 m_clippedSource = 0;
    QSize m_clippedSize; // in points
    ContentMode m_clippedMode = ContentMode::ScaleToFill;
    qreal m_clippedRadius = 0;
};

} // namespace platform
