#pragma once

#include <QColor>
#include <QWidget>

namespace platform {
class Timer;
}

// The turning wheel shown while a video or a picture loads. It keeps its animating state
// while hidden but only ticks while it is on screen.
class PlayerSpinner : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerSpinner(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }

    void setColor(const QColor &color);
    QColor color() const { return m_color; }
    // The spoke shown brightest, 0 to 11; it moves on every tick.
    int phase() const { return m_phase; }

    static constexpr int tickMs = 83;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void syncTimer();

    platform::Timer *m_timer = nullptr;
    QColor m_color = Qt::white;
    bool m_animating = false;
    int m_phase = 0;
};
