#pragma once

#include "platform/services/ShareService.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <functional>

namespace platform {
class ViewController;
}

// Sign-in through an outside platform, for the sign-in screen's three platform buttons:
// the chat platform ("wxsession"), the microblog ("sina") and the instant messenger ("qq").
// The platform's own sign-in runs in the share service; the account it hands back becomes
// one "ThreePartyLogin/Login" call (for the chat platform after asking the chat platform
// for the account's union id), and a success goes to the sign-in screen's completion.
// It belongs to the sign-in screen, makes its server calls on that screen's behalf, and
// does nothing once the screen is gone.
class OutsideSignIn : public QObject
{
    Q_OBJECT
public:
    // What the sign-in screen lends: closing its keyboard, its tip sequence, and the sign-in
    // completion, which gets the whole success reply (its `info`.`user_id` always a usable
    // id, as text).
    struct Hooks
    {
        std::function<void()> endEditing;
        std::function<void(const QString &tip)> showTip;
        std::function<void(const QVariantMap &reply)> signedIn;
    };

    OutsideSignIn(platform::ViewController *screen, Hooks hooks);

    // The buttons' actions: the chat platform only when the share service lists it, the
    // messenger only when it is installed, the microblog always.
    void weixin();
    void sina();
    void qq();

    // Runs the platform's own sign-in (`name` as the share service knows it); a success
    // goes on to loginRequest(), a cancellation or failure ends quietly. Nothing starts while
    // a sign-in of the same screen waits for the server.
    void login(const QString &name);
    // The server sign-in with the account the platform handed back.
    void loginRequest(const platform::ShareAccount &account, const QString &name);

    // The tip of every failed outside sign-in.
    static QString failureTip();
    // Names the server knows longer than this are cut.
    static constexpr int nicknameLimit = 20;

private:
    void sendOtherLog(const platform::ShareAccount &account, const QString &threeName,
                      const QString &openId);
    // Ends the sign-in with the tip; `signOut` returns to the guest unless the user signed in
    // was no longer `sentUserId` when the answer came.
    void fail(bool signOut, const QString &sentUserId = QString());

    QPointer<platform::ViewController> m_screen;
    Hooks m_hooks;
};
