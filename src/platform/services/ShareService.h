#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {

// What the share service knows of the account a user signed in with on an outside platform.
struct ShareAccount
{
    QString usid; // the user's id on the platform (the open id on the chat platform)
    QString userName; // the user's name there
    QString accessToken; // the token of that sign-in
    QString iconURL; // the user's picture

    bool isEmpty() const { return usid.isEmpty() && userName.isEmpty(); }
};

// The social share and sign-in service for the chat platform ("wxsession", "wxtimeline"),
// the microblog ("sina") and the instant messenger ("qq"). GUI thread only; answers come
// later through the handlers, never inside the call.
class ShareService
{
public:
    static constexpr int Success = 200;
    using ResponseHandler = std::function<void(int responseCode)>;

    virtual ~ShareService();

    virtual void setAppKey(const QString &appKey) = 0;
    virtual void setLogEnabled(bool on) = 0;
    // Orientation mask for the service's own screens (30: every orientation).
    virtual void setSupportedInterfaceOrientations(int mask) = 0;
    virtual void setWXAppId(const QString &appId, const QString &appSecret, const QString &url) = 0;
    virtual void openSinaSSO(const QString &redirectURL) = 0;
    virtual void setQQAppId(const QString &appId, const QString &appKey, const QString &url) = 0;
    // Title of the next share's extra configuration.
    virtual void setShareTitle(const QString &title) = 0;

    // The platforms the service lists on this device ("wxsession" only with the chat app).
    virtual QStringList platformList() const = 0;
    virtual bool isQQInstalled() const = 0;

    // Runs the platform's own sign-in; 200 means success, after which account() holds it.
    virtual void login(const QString &platform, ResponseHandler done) = 0;
    virtual ShareAccount account(const QString &platform) const = 0;

    // Posts `text` with an encoded picture (may be empty) to the platforms.
    virtual void postShare(const QStringList &platforms, const QString &text,
                           const QByteArray &image, ResponseHandler done)
        = 0;

    // A return from an outside application; true when the URL was the service's.
    virtual bool handleOpenURL(const QUrl &url) = 0;
    virtual void applicationDidBecomeActive() = 0;
};

} // namespace platform
