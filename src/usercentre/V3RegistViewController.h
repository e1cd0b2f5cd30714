#pragma once

#include "AccountFormViewController.h"

#include <QPointer>

class HeadPicturePicker;
class QLineEdit;

namespace platform {
class Button;
class ImageView;
} // namespace platform

// Registration: nickname, phone number, SMS verification code and password, an optional
// head picture and the agreement tick. A success stores the new user id under `vy_userid`
// and returns past the sign-in screen to the screen that opened sign-in.
class V3RegistViewController : public AccountFormViewController
{
    Q_OBJECT
public:
    explicit V3RegistViewController(QObject *parent = nullptr);

    void textChange(QLineEdit *field) override;
    // Asks for a verification code and starts the button's countdown.
    void startTime(platform::Button *button);
    void goZhuce();
    void resume() override;
    void changeXieyi(platform::Button *tick);
    void goXieyi();
    void modifyHeadPic();

    bool isTicked() const { return m_ticked; }
    QString imgPath() const { return m_imgPath; }
    HeadPicturePicker *headPicturePicker() const { return m_headPicker; }

    static constexpr int tickedTag = 100;
    static constexpr int untickedTag = 200;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void setviews() override;

private:
    bool isComplete() const;
    void applyRule();

    QPointer<QLineEdit> m_TFUserName;
    QPointer<QLineEdit> m_TFphone;
    QPointer<QLineEdit> m_TFCode;
    QPointer<QLineEdit> m_TFPW;
    QPointer<platform::ImageView> m_headView;
    QPointer<platform::Button> m_tick;
    HeadPicturePicker *m_headPicker = nullptr;
    QString m_imgPath;
    bool m_ticked = true;
};
