#pragma once

#include <QImage>
#include <QList>
#include <QWidget>

namespace platform {
class Timer;
}

// An image view that only plays a frame animation: it has no still picture, so it shows
// nothing while stopped and a row may keep it in its sound view at all times.
class TaviAnimationView : public QWidget
{
    Q_OBJECT
public:
    explicit TaviAnimationView(QWidget *parent = nullptr);

    void setAnimationImages(const QList<QImage> &images);
    QList<QImage> animationImages() const { return m_images; }
    // One cycle through all the pictures.
    void setAnimationDuration(int ms) { m_durationMs = ms; }
    int animationDuration() const { return m_durationMs; }
    // 0 repeats without end.
    void setAnimationRepeatCount(int count) { m_repeatCount = count; }
    int animationRepeatCount() const { return m_repeatCount; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    int currentFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void advance();

    QList<QImage> m_images;
    platform::Timer *m_timer = nullptr;
    int m_durationMs = 0;
    int m_repeatCount = 0;
    int m_frame = 0;
    int m_cycles = 0;
    bool m_animating = false;
};
