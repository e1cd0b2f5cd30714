#pragma once

#include "app/RootViewController.h"

#include "platform/ui/Button.h"
#include <QLineEdit>

#include <QPointer>

class QLineEdit;

namespace platform {
class AlertView;
class Button;
} // namespace platform

// The withdrawal amount ("填写信息"): the chosen account, the number of wool (根) to withdraw,
// tested against the stored balance and the minimum, then confirmed with the password on the
// sheet and sent, or left pending while a password is set first.
class V2Tixian2ViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2Tixian2ViewController(QObject *parent = nullptr);

    QString accountStr() const { return m_accountStr; }
    void setAccountStr(const QString &account) { m_accountStr = account; }
    QString accountName() const { return m_accountName; }
    void setAccountName(const QString &name) { m_accountName = name; }

    void goBack();
    void goTixian();
    void success();
    void textChange(QLineEdit *field);

    QLineEdit *amountField() const { return m_phone1; }
    platform::Button *nextBtn() const { return m_nextBtn; }
    // True from sending the password or the withdrawal until the answer.
    bool isBusy() const { return m_busy; }

protected:
    void viewDidLoad() override;
    void touchesBegan(QMouseEvent *event) override;

private:
    void setviews();
    void setBusy(bool busy);
    void wrongPassword();

    QString m_accountStr;
    QString m_accountName;
    QString m_uid;
    QPointer<QLineEdit> m_phone;
    QPointer<QLineEdit> m_phone1;
    QPointer<platform::Button> m_nextBtn;
    QPointer<QWidget> m_xx;
    bool m_busy = false;
    // The pending withdrawal as "申请提现" last accepted it.
    QVariantMap m_accepted;
};
