#pragma once

#include "AccountForm.h"

#include "app/RootViewController.h"

#include <QList>
#include <QPointer>

class QLineEdit;

namespace platform {
class Button;
class Label;
} // namespace platform

// What registration and password reset do alike: the form in front hides the navigation and
// tab bars, a tip takes the place of the main button's active look for a while, a tap beside
// the fields puts the keyboard away and the view back in place, and a success returns past
// the sign-in screen to the screen that opened sign-in.
class AccountFormViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit AccountFormViewController(QObject *parent = nullptr);

    // Typing limits and the enabling rule, for a change of `field` made by the user.
    virtual void textChange(QLineEdit *field) = 0;
    // The end of a tip: the tip goes and the main button gets its look back.
    virtual void resume() = 0;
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

    // Builds the form once the view is loaded.
    virtual void setviews() = 0;
    // Lays the background picture, the back arrow and `title` over the view; returns the view.
    QWidget *layHead(const QString &title);
    // The user's edits of `fields` go to textChange, their focus changes to eventFilter.
    void watchFields(const QList<QLineEdit *> &fields);
    // Shows `tip` with the main button's inactive look, and resume() tipMs later.
    void showTip(const QString &tip);

    QPointer<platform::Button> m_BtnLogin;
    QPointer<platform::Label> m_tipMes;

private:
    QList<QPointer<QLineEdit>> m_fields;
};
