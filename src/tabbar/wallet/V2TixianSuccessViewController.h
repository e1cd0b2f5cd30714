#pragma once

#include "app/RootViewController.h"

#include "platform/ui/Button.h"

#include <QPointer>

namespace platform {
class Button;
} // namespace platform

// The page after the server took a withdrawal ("提现"): it leads back to the wallet home.
class V2TixianSuccessViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2TixianSuccessViewController(QObject *parent = nullptr);

    void goBack();
    platform::Button *nextBtn() const { return m_nextBtn; }

protected:
    void viewDidLoad() override;

private:
    void setviews();

    QPointer<platform::Button> m_nextBtn;
};
