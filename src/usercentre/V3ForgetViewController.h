#pragma once

#include "AccountFormViewController.h"

#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
} // namespace platform

// Password reset ("修改密码"): phone number, SMS verification code and the new password
// twice. A success stores the account's user id under `vy_userid` and returns past the
// sign-in screen to the screen that opened sign-in.
class V3ForgetViewController : public AccountFormViewController
{
    Q_OBJECT
public:
    explicit V3ForgetViewController(QObject *parent = nullptr);

    void textChange(QLineEdit *field) override;
    // Asks for a verification code and starts the button's countdown.
    void startTime(platform::Button *button);
    void goResume();
    void resume() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setviews() override;

private:
    QPointer<QLineEdit> m_TFphone;
    QPointer<QLineEdit> m_TFCode;
    QPointer<QLineEdit> m_TFPW;
    QPointer<QLineEdit> m_TFREPW;
};
