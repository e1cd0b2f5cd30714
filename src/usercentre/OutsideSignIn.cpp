/*
 * Carries an outside sign-in through two stages: the platform's own sign-in, then a server call
 * that turns the platform account into a user id. The button actions go to login(), whose success
 * callback calls loginRequest(); that claims the screen's in-flight mark and, for the chat
 * platform, asks for a union id before sendOtherLog(). While this object lives, an answer ends
 * either in the success branch of sendOtherLog() or in fail(), and both release the mark. The
 * callbacks hold a QPointer and return early once the object is gone.
 */
#include "OutsideSignIn.h"

#include "usercentre/core/SignInFlight.h"

#include "common/TextLimit.h"
#include "usercentre/core/AccountReply.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/ViewController.h"

using platform::Services;

namespace {
const QString chatName = QStringLiteral("wxsession");
const QString microblogName = QStringLiteral("sina");
const QString messengerName = QStringLiteral("qq");
} // namespace

OutsideSignIn::OutsideSignIn(platform::ViewController *screen, Hooks hooks)
    : QObject(screen)
    , m_screen(screen)
    , m_hooks(std::move(hooks))
{
    setObjectName("outsideSignIn");
}

QString OutsideSignIn::failureTip()
{
    return QStringLiteral("登录失败，请重新尝试");
}

void OutsideSignIn::weixin()
{
    if (Services::share().platformList().contains(chatName))
        login(chatName);
}

void OutsideSignIn::sina()
{
    login(microblogName);
}

void OutsideSignIn::qq()
{
    if (Services::share().isQQInstalled())
        login(messengerName);
}

void OutsideSignIn::login(const QString &name)
{
    // One sign-in at a time per screen, whichever button started it.
    if (SignInFlight::inFlight(m_screen))
        return;
    // A hook may be left empty. Calling an empty std::function throws, so each hook is tested
    // before its call.
    if (m_hooks.endEditing)
        m_hooks.endEditing();
    QPointer<OutsideSignIn> guard(this);
    // The in-flight mark is not claimed at this stage, so a cancelled platform sign-in has nothing
    // to release.
    Services::share().login(name, [guard, name](int responseCode) {
        // Cancelled, refused or failed: the sign-in screen stays as it was.
        if (!guard || responseCode != platform::ShareService::Success)
            return;
        guard->loginRequest(Services::share().account(name), name);
    });
}

void OutsideSignIn::loginRequest(const platform::ShareAccount &account, const QString &name)
{
    // An unknown name has to leave before the claim below; a return after it would keep the mark
    // set.
    if (name != chatName && name != microblogName && name != messengerName)
        return;
    // Claimed here although login() has tested the mark, since another sign-in may have started
    // while the platform's own was open. A refused claim returns without fail(), which would end
    // the other sign-in's mark.
    if (!SignInFlight::begin(m_screen))
        return;
    if (name == chatName) {
        // The two-argument arg() fills both places in one pass, so a token that happens to contain
        // "%2" stays intact.
        const QString query
            = QStringLiteral("access_token=%1&openid=%2").arg(account.accessToken, account.usid);
        QPointer<OutsideSignIn> guard(this);
        QDVNetworkManager::share()->getUnionid(
            query,
            [guard, account](const QVariant &result, bool success) {
                if (!guard)
                    return;
                const QString unionId = success
                    ? result.toMap().value(QStringLiteral("unionid")).toString().trimmed()
                    : QString();
                // An error object of the chat platform carries no union id: without one
                // there is no account to sign in to.
                if (unionId.isEmpty()) {
                    // No sign-in call has gone out yet, so the current user is left alone.
                    guard->fail(false);
                    return;
                }
                Services::analytics().event(QStringLiteral("LogWechat"));
                // The server call gets "weixin" here, not the share service's "wxsession"; the
                // other two names go out unchanged.
                guard->sendOtherLog(account, QStringLiteral("weixin"), unionId);
            },
            m_screen);
        return;
    }
    Services::analytics().event(name == microblogName ? QStringLiteral("LogSina")
                                                      : QStringLiteral("LogQQ"));
    if (account.usid.trimmed().isEmpty()) {
        fail(false);
        return;
    }
    sendOtherLog(account, name, account.usid);
}

void OutsideSignIn::sendOtherLog(const platform::ShareAccount &account, const QString &threeName,
                                 const QString &openId)
{
    // Missing values go as empty texts, so the server always gets every field.
    const QVariantMap params {
        {QStringLiteral("three_name"), threeName},
        {QStringLiteral("three_openid"), openId},
        {QStringLiteral("three_nickname"), TextLimit::cut(account.userName, nicknameLimit)},
        {QStringLiteral("token"), PublicData::share().tokenid},
        {QStringLiteral("is_ios"), QStringLiteral("1")},
        {QStringLiteral("three_headpic"), account.iconURL},
        {QStringLiteral("three_sex"), QString()},
    };
    const QVariantMap dic = QDV::dataForm(params);
    QPointer<OutsideSignIn> guard(this);
    const QString sentUserId = SignInFlight::currentUserId();
    QDVNetworkManager::share()->otherLog(
        dic,
        [guard, sentUserId](const QVariant &result, bool success) {
            if (!guard)
                return;
            QVariantMap reply = result.toMap();
            QVariantMap info = reply.value(QStringLiteral("info")).toMap();
            const QString userId
                = success ? AccountReply::userId(reply.value(QStringLiteral("info"))) : QString();
            if (userId.isEmpty()) {
                guard->fail(true, sentUserId);
                return;
            }
            SignInFlight::end(guard->m_screen);
            // toMap() returns copies, so the id is first written into `info` and `info` is then
            // put back into the reply.
            info.insert(QStringLiteral("user_id"), userId);
            reply.insert(QStringLiteral("info"), info);
            if (guard->m_hooks.signedIn)
                guard->m_hooks.signedIn(reply);
        },
        m_screen);
}

// The default `sentUserId` serves the calls with `signOut` false, where it is not read.
void OutsideSignIn::fail(bool signOut, const QString &sentUserId)
{
    SignInFlight::end(m_screen);
    if (m_hooks.showTip)
        m_hooks.showTip(failureTip());
    if (signOut)
        SignInFlight::signOutAfterFailure(sentUserId);
}
