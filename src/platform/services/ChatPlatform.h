#pragma once

#include "ChatPlatformDelegate.h"

#include <QString>
#include <QUrl>

namespace platform {

// The pay-request record the chat platform's application takes.
struct ChatPayRequest
{
    QString appId; // the application id at the chat platform
    QString partnerId;
    QString prepayId;
    QString nonceStr;
    quint32 timeStamp = 0;
    QString package;
    QString sign;
};

// The chat platform's application interface: registration, returns by URL, pay requests.
// GUI thread only.
class ChatPlatform
{
public:
    virtual ~ChatPlatform();

    virtual bool registerApp(const QString &appId, const QString &description) = 0;
    virtual bool isInstalled() const = 0;
    // True when the request could be handed to the chat platform's application.
    virtual bool sendPayRequest(const ChatPayRequest &request) = 0;
    // A return URL of the chat application; responses go to `delegate`. True when it was one.
    virtual bool handleOpenURL(const QUrl &url, ChatPlatformDelegate *delegate) = 0;
};

} // namespace platform
