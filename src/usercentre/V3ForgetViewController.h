#pragma once

#include "AccountForm.h"

#include "app/RootViewController.h"

#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
class Label;
} // namespace platform

// Password reset ("修改密码"): phone number, SMS verification code and the new password
// twice. A success stores the account's user id under `vy_userid` and returns past the
// sign-in screen to the screen that opened sign-in.
class V3ForgetViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3ForgetViewController(QObject *parent = nullptr);

    // Typing limits and the enabling rule, for a change of `field` made by the user.
    void textChange(QLineEdit *field);
    // Asks for a verification code and starts the button's countdown.
    void startTime(platform::Button *button);
    void goResume();
    void resume();
    void goBackToOrign();
    void back();

    static constexpr int phoneLimit = AccountForm::phoneLimit;
    static constexpr int passwordLimit = 10;
    static constexpr int tipMs = 2000;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setviews();
    void showTip(const QString &tip);

    QPointer<QLineEdit> m_TFphone;
    QPointer<QLineEdit> m_TFCode;
    QPointer<QLineEdit> m_TFPW;
    QPointer<QLineEdit> m_TFREPW;
    QPointer<platform::Button> m_BtnLogin;
    QPointer<platform::Label> m_tipMes;
};
