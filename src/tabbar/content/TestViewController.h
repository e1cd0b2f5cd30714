#pragma once

#include "app/RootViewController.h"

namespace platform {
class Button;
class ImageView;
} // namespace platform

// A prototype preview: a full-screen picture with the button "预告", which slides the
// sign-up picture over the screen and then shows the sign-up page.
class TestViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit TestViewController(QObject *parent = nullptr);

    void goMove();

    platform::ImageView *img() const { return m_img; }
    platform::Button *button() const { return m_button; }
    bool isSliding() const { return m_sliding; }

    static constexpr int slideMs = 200;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setImgCentre(const QPointF &designCentre);

    platform::ImageView *m_img = nullptr;
    platform::Button *m_button = nullptr;
    bool m_sliding = false;
};
