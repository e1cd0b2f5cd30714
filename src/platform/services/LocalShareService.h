#pragma once

#include "ShareService.h"

#include <QHash>
#include <QList>
#include <QObject>

namespace platform {

// Share and sign-in without any outside platform: every call goes to the service journal,
// and the platforms listed, the accounts signed in and the response codes are the ones a
// test (or the defaults: every platform there, every answer 200) chooses.
class LocalShareService
    : public QObject
    , public ShareService
{
public:
    struct Post
    {
        QStringList platforms;
        QString text;
        QByteArray image;
        QString title; // the share title in force when it was posted
    };

    explicit LocalShareService(QObject *parent = nullptr);

    void setAppKey(const QString &appKey) override;
    void setLogEnabled(bool on) override;
    void setSupportedInterfaceOrientations(int mask) override;
    void setWXAppId(const QString &appId, const QString &appSecret, const QString &url) override;
    void openSinaSSO(const QString &redirectURL) override;
    void setQQAppId(const QString &appId, const QString &appKey, const QString &url) override;
    void setShareTitle(const QString &title) override;
    QStringList platformList() const override { return m_platforms; }
    bool isQQInstalled() const override { return m_qqInstalled; }
    void login(const QString &platform, ResponseHandler done) override;
    ShareAccount account(const QString &platform) const override;
    void postShare(const QStringList &platforms, const QString &text, const QByteArray &image,
                   ResponseHandler done) override;
    bool handleOpenURL(const QUrl &url) override;
    void applicationDidBecomeActive() override;

    // Driving the answers.
    void setPlatformList(const QStringList &platforms) { m_platforms = platforms; }
    void setQQInstalled(bool installed) { m_qqInstalled = installed; }
    // The account a successful sign-in on `platform` leaves behind.
    void setAccount(const QString &platform, const ShareAccount &account);
    void setLoginResponseCode(int code) { m_loginCode = code; }
    void setPostResponseCode(int code) { m_postCode = code; }
    void setOpenURLAnswer(bool answer) { m_urlAnswer = answer; }

    // What the service was told.
    QString appKey() const { return m_appKey; }
    bool logEnabled() const { return m_log; }
    int orientationMask() const { return m_orientations; }
    // "appId", "appSecret", "url" (chat); "redirectURL" (microblog); "appId", "appKey",
    // "url" (messenger), keyed by "wxsession", "sina", "qq".
    QHash<QString, QVariantMap> configuration() const { return m_config; }
    QList<Post> posts() const { return m_posts; }
    QStringList logins() const { return m_logins; }
    QList<QUrl> openedURLs() const { return m_urls; }

private:
    QString m_appKey;
    bool m_log = false;
    int m_orientations = 0;
    QString m_title;
    QHash<QString, QVariantMap> m_config;
    QStringList m_platforms {"wxsession", "wxtimeline", "sina", "qq"};
    bool m_qqInstalled = true;
    QHash<QString, ShareAccount> m_accounts;
    QHash<QString, ShareAccount> m_signedIn;
    int m_loginCode = Success;
    int m_postCode = Success;
    bool m_urlAnswer = true;
    QList<Post> m_posts;
    QStringList m_logins;
    QList<QUrl> m_urls;
};

} // namespace platform
