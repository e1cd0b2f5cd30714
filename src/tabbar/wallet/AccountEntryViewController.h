#pragma once

#include "app/RootViewController.h"

#include "platform/ui/Button.h"
#include <QLineEdit>

#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
} // namespace platform

// A payment account typed twice with the payee's full name, checked and bound to the wallet.
// The two screens that do it differ only by the table below: where they sit in the flow,
// their looks and what follows a binding.
class AccountEntryViewController : public RootViewController
{
    Q_OBJECT
public:
    struct Differences
    {
        QString objectName;
        QString title;
        bool stepHeader; // the first binding's two-step header, and the "#f2f2f2" background
        qreal rowTop; // the first row's top; the rows follow 51 apart
        bool greyFields; // text and tint "#666666"
        qreal buttonTop;
        qreal toastHeight;
        bool backToAccountChoice; // back and success return to the account choice
    };

    void goBack();
    void textChange(QLineEdit *field);
    void goClear(platform::Button *sender);
    void goQue();

    QLineEdit *phone() const { return m_phone; }
    QLineEdit *phone1() const { return m_phone1; }
    QLineEdit *phone2() const { return m_phone2; }
    platform::Button *clearButton(int index) const { return m_clears.value(index); }
    platform::Button *nextBtn() const { return m_nextBtn; }
    QWidget *xx() const { return m_xx; }
    const Differences &differences() const { return m_differences; }

protected:
    AccountEntryViewController(const Differences &differences, QObject *parent);

    void viewDidLoad() override;
    void touchesBegan(QMouseEvent *event) override;

    // What follows a binding the server took: the account and name as they were sent, which
    // the fields may no longer show.
    virtual void bound(const QString &account, const QString &name) = 0;

private:
    void setviews();
    QLineEdit *row(int index, const QString &placeholder, const QString &name);

    Differences m_differences;
    QPointer<QLineEdit> m_phone;
    QPointer<QLineEdit> m_phone1;
    QPointer<QLineEdit> m_phone2;
    QList<QPointer<platform::Button>> m_clears;
    QPointer<platform::Button> m_nextBtn;
    QPointer<QWidget> m_xx;
    bool m_busy = false;
};
