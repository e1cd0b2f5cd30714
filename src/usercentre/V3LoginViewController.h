#pragma once

#include "app/RootViewController.h"

#include <QVariant>

class QLineEdit;

namespace platform {
class Button;
class Label;
} // namespace platform

// Sign-in by phone number and password. The screen also carries the buttons of the outside
// platforms, registration and password reset. A successful sign-in stores the user id,
// uploads the push token and closes the screen once the upload went through.
class V3LoginViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3LoginViewController(QObject *parent = nullptr);
    ~V3LoginViewController() override;

    void setviews();
    // Typing limits and the enabling rule, after each edit of `field`.
    void textChange(QLineEdit *field);
    void goLogin();
    // Hides the tip and gives the sign-in button its active look; touches stay as they were.
    void resume();
    void goBack();
    // Shows a tip for two seconds with the sign-in button in its inactive look.
    void showTip(const QString &text);

    // The sign-in completion shared by every way of signing in, given the whole success
    // reply: stores the user id, uploads the push token and closes the screen when the
    // upload succeeds. False, with nothing stored, when the reply holds no usable user id.
    bool signInCompletion(const QVariant &reply);
    // The user id of a sign-in reply (its `info`.`user_id`) as text; empty when there is none
    // that names a user. A number is written as a whole number.
    static QString userIdFromReply(const QVariant &reply);
    // `text` cut to at most `limit` UTF-16 units, never inside a surrogate pair.
    static QString cutTo(const QString &text, int limit);

    static constexpr int kPhoneLength = 11;
    static constexpr int kPasswordMax = 10;
    static constexpr int kPasswordMin = 6;
    static constexpr int kTipMs = 2000;

    QLineEdit *TFphone = nullptr;
    QLineEdit *TFPW = nullptr;
    platform::Button *BtnLogin = nullptr;
    platform::Label *tipMes = nullptr;
    platform::Button *registerBtn = nullptr;
    platform::Button *forgetBtn = nullptr;
    platform::Button *wechatBtn = nullptr;
    platform::Button *sinaBtn = nullptr;
    platform::Button *qqBtn = nullptr;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;

private:
    bool formIsValid() const;
    QLineEdit *makeField(const QRect &frame, const QString &placeholder);
    platform::Button *makeTextButton(const QRect &frame, const QString &title, qreal fontSize);

    bool m_observing = false;
};
