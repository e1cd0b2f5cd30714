/*
 * Settings and requests are kept in members for later inspection, and the application's calls also
 * go to the shared journal under "share". login() and postShare() answer through a zero-delay
 * timer, so their handlers run from the event loop after the call has returned. A successful login
 * puts an account into m_signedIn, the map that account() reads.
 */
#include "LocalShareService.h"

#include "ServiceJournal.h"

#include <QTimer>

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("share", name, args);
}
} // namespace

LocalShareService::LocalShareService(QObject *parent)
    : QObject(parent)
{ }

void LocalShareService::setAppKey(const QString &appKey)
{
    m_appKey = appKey;
    note("setAppKey", {appKey});
}

void LocalShareService::setLogEnabled(bool on)
{
    m_log = on;
    note("setLogEnabled", {on});
}

void LocalShareService::setSupportedInterfaceOrientations(int mask)
{
    m_orientations = mask;
    note("setSupportedInterfaceOrientations", {mask});
}

void LocalShareService::setWXAppId(const QString &appId, const QString &appSecret,
                                   const QString &url)
{
    m_config["wxsession"] = {{"appId", appId}, {"appSecret", appSecret}, {"url", url}};
    note("setWXAppId", {appId, appSecret, url});
}

void LocalShareService::openSinaSSO(const QString &redirectURL)
{
    m_config["sina"] = {{"redirectURL", redirectURL}};
    note("openSinaSSO", {redirectURL});
}

void LocalShareService::setQQAppId(const QString &appId, const QString &appKey, const QString &url)
{
    m_config["qq"] = {{"appId", appId}, {"appKey", appKey}, {"url", url}};
    note("setQQAppId", {appId, appKey, url});
}

void LocalShareService::setShareTitle(const QString &title)
{
    m_title = title;
    note("setShareTitle", {title});
}

// Changes nothing in account() until a login succeeds. The map is read when the login's answer
// fires, so an account set between login() and its answer still counts.
void LocalShareService::setAccount(const QString &platform, const ShareAccount &account)
{
    m_accounts[platform] = account;
}

void LocalShareService::login(const QString &platform, ResponseHandler done)
{
    m_logins.append(platform);
    note("login", {platform});
    // Fixed at the time of the call: a response code set before the answer arrives affects only
    // later logins.
    const int code = m_loginCode;
    // With this object as the timer's context, destroying the service drops the pending answer and
    // `done` is not called.
    QTimer::singleShot(0, this, [this, platform, code, done = std::move(done)] {
        if (code == Success) {
            ShareAccount account = m_accounts.value(platform);
            // Also true for an account that has only a token or picture. For "qq" the fallback has
            // the id "local_qq_user" and the token "local_qq_token".
            if (account.isEmpty()) {
                // A plausible account so that sign-in works on a machine without platforms.
                account = {"local_" + platform + "_user", QStringLiteral("Velmora用户"),
                           "local_" + platform + "_token", QString()};
            }
            // Stored before the handler runs, so the handler can already call account(). A failed
            // login leaves an earlier sign-in in place.
            m_signedIn[platform] = account;
        }
        if (done)
            done(code);
    });
}

ShareAccount LocalShareService::account(const QString &platform) const
{
    return m_signedIn.value(platform);
}

void LocalShareService::postShare(const QStringList &platforms, const QString &text,
                                  const QByteArray &image, ResponseHandler done)
{
    // The title stays in force after a post, so later posts carry it until it is set again.
    m_posts.append({platforms, text, image, m_title});
    // The journal gets the picture's size in bytes; the picture itself is in posts().
    note("postShare", {platforms, text, image.size()});
    const int code = m_postCode;
    QTimer::singleShot(0, this, [code, done = std::move(done)] {
        if (done)
            done(code);
    });
}

bool LocalShareService::handleOpenURL(const QUrl &url)
{
    m_urls.append(url);
    note("handleOpenURL", {url});
    return m_urlAnswer;
}

void LocalShareService::applicationDidBecomeActive()
{
    note("applicationDidBecomeActive");
}

} // namespace platform
