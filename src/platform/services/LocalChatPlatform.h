#pragma once

#include "ChatPlatform.h"
#include "PendingPayment.h"

#include <QList>
#include <functional>

namespace platform {

// The chat platform without its application: calls go to the service journal; whether the
// application is there and whether it takes a pay request are chosen by a test (a request
// without a prepay id or with the time stamp 0 it never takes); finishPay()
// returns to the application by URL, as the chat application would after paying.
class LocalChatPlatform : public ChatPlatform
{
public:
    bool registerApp(const QString &appId, const QString &description) override;
    bool isInstalled() const override { return m_installed; }
    bool sendPayRequest(const ChatPayRequest &request) override;
    bool handleOpenURL(const QUrl &url, ChatPlatformDelegate *delegate) override;

    void setInstalled(bool installed) { m_installed = installed; }
    void setSendAnswer(bool answer) { m_sendAnswer = answer; }
    // The URL the chat application opens this one with after a payment ended with `errCode`.
    QUrl payReturnURL(int errCode) const;
    // Ends the last pay request: opens the application with payReturnURL(errCode) through
    // Services::openURL. Answers what the application's URL entry answered.
    bool finishPay(int errCode);

    // Whoever shows a taken pay request to the user (the application's panel). Confirming
    // tells the chat platform's payment host, which notifies the merchant at the address its
    // prepay order carries, and ends it as paid (code 0); cancelling ends it as cancelled by
    // the user (-2), with nothing paid.
    void confirmPay(const ChatPayRequest &request);
    // The chat platform's unified-order address, asked at each confirmation; its sibling
    // "confirm" takes the payer's confirmation. None: nothing is told.
    void setPayServer(std::function<QUrl()> unifiedOrderUrl)
    {
        m_payServer = std::move(unifiedOrderUrl);
    }
    void setPendingObserver(PendingObserver observer);
    bool isPending() const { return m_waiting; }

    QString appId() const { return m_appId; }
    QString description() const { return m_description; }
    QList<ChatPayRequest> payRequests() const { return m_requests; }

private:
    QString m_appId;
    QString m_description;
    bool m_installed = true;
    bool m_sendAnswer = true;
    QList<ChatPayRequest> m_requests;
    PendingObserver m_observer;
    bool m_waiting = false;
    std::function<QUrl()> m_payServer;
};

} // namespace platform
