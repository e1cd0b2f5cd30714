#pragma once

#include <QWidget>

namespace platform {
class Timer;
}

// A small activity indicator: grey spokes that turn while a clip downloads. It is seen
// only while it turns, so a row may keep it in its sound view at all times.
class TaviSpinnerView : public QWidget
{
    Q_OBJECT
public:
    explicit TaviSpinnerView(QWidget *parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    // Shows the view when it turns and hides it otherwise; called after a new parent.
    void syncVisibility();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    platform::Timer *m_timer = nullptr;
    bool m_animating = false;
    int m_step = 0;
};
