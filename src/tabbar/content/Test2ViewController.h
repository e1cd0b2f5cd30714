#pragma once

#include "app/RootViewController.h"

namespace platform {
class Button;
}

// The prototype's sign-up page: a full-screen picture with the button "我要报名", which
// leads back.
class Test2ViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit Test2ViewController(QObject *parent = nullptr);

    void goBack();
    platform::Button *button() const { return m_button; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    platform::Button *m_button = nullptr;
};
