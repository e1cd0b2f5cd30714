/*
 * Makes the button that requests a verification code and handles a press on it. ask() first turns
 * away a running countdown or a number of the wrong length, then sends the request through the
 * network method it was given and starts the countdown. Nothing is stored here; the countdown
 * state is looked up by button.
 */
#include "CodeButton.h"

#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/Toast.h"
#include "platform/screenkit/VerificationCountdown.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

using platform::Screen;

namespace CodeButton {

platform::Button *make(QWidget *row, qreal x, qreal y, qreal width, qreal height)
{
    auto *button = new platform::Button(Screen::rect(x, y, width, height), row);
    button->setObjectName("codeBtn");
    button->setTitle(QStringLiteral("获取验证码"));
    button->setTitleColor(Extension::colorWithHexString(QStringLiteral("#f25771")));
    button->setTitleFont(platform::ViewHelpers::systemFont(14));
    button->setCornerRadius(4);
    return button;
}

bool ask(platform::ViewController *screen, platform::Button *button, const QString &phone,
         Call call, const QColor &countingBackground)
{
    // A button that counts takes no presses; this only guards a call made in code.
    if (!button || VerificationCountdown::running(button))
        return false;
    // Returns before the countdown starts, so a mistyped number can be corrected and sent at once.
    if (phone.size() != 11) {
        Toast::showTitle(QString(), QStringLiteral("请输入正确手机号"), screen->view(), 2.0f);
        return false;
    }
    // The reply can outlive the screen, and the failure toast needs its view.
    QPointer<platform::ViewController> guard(screen);
    (QDVNetworkManager::share()->*call)(
        QDV::dataForm({{QStringLiteral("phone_number"), phone}}),
        [guard](const QVariant &, bool success) {
            if (!guard || success)
                return;
            Toast::showTitle(QStringLiteral("2"), QStringLiteral("验证码发送失败"), guard->view(),
                             2.0f);
        },
        screen);
    // Not tied to the reply: after a failed request the countdown goes on, and ask() refuses
    // another try until it ends.
    VerificationCountdown::start(button, QStringLiteral("获取验证码"), countingBackground);
    return true;
}

} // namespace CodeButton
