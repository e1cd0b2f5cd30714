#pragma once

#include "AccountForm.h"

#include "app/RootViewController.h"

#include <QPointer>

class HeadPicturePicker;
class QLineEdit;

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

// Registration: nickname, phone number, SMS verification code and password, an optional
// head picture and the agreement tick. A success stores the new user id under `vy_userid`
// and returns past the sign-in screen to the screen that opened sign-in.
class V3RegistViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V3RegistViewController(QObject *parent = nullptr);

    // Typing limits and the enabling rule, for a change of `field` made by the user.
    void textChange(QLineEdit *field);
    // Asks for a verification code and starts the button's countdown.
    void startTime(platform::Button *button);
    void goZhuce();
    void resume();
    void goBackToOrign();
    void back();
    void changeXieyi(platform::Button *tick);
    void goXieyi();
    void modifyHeadPic();

    bool isTicked() const { return m_ticked; }
    QString imgPath() const { return m_imgPath; }
    HeadPicturePicker *headPicturePicker() const { return m_headPicker; }

    static constexpr int phoneLimit = AccountForm::phoneLimit;
    static constexpr int passwordLimit = 10;
    static constexpr int tipMs = 2000;
    static constexpr int tickedTag = 100;
    static constexpr int untickedTag = 200;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setviews();
    bool isComplete() const;
    void applyRule();
    void showTip(const QString &tip);

    QPointer<QLineEdit> m_TFUserName;
    QPointer<QLineEdit> m_TFphone;
    QPointer<QLineEdit> m_TFCode;
    QPointer<QLineEdit> m_TFPW;
    QPointer<platform::Button> m_BtnLogin;
    QPointer<platform::Label> m_tipMes;
    QPointer<platform::ImageView> m_headView;
    QPointer<platform::Button> m_tick;
    HeadPicturePicker *m_headPicker = nullptr;
    QString m_imgPath;
    bool m_ticked = true;
};
