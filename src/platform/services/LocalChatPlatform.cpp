/*
 * Plays the chat platform inside the process. sendPayRequest() records a request and offers it to
 * the observer, whose confirm or cancel leads to finishPay(), which opens the URL from
 * payReturnURL(). handleOpenURL() is the other end and turns such a URL into a ChatResponse for
 * the delegate. registerApp() has to come first, since the app id is the scheme both ends rely on.
 */
#include "LocalChatPlatform.h"

#include "ServiceJournal.h"
#include "Services.h"

#include <QUrlQuery>

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("chat", name, args);
}
} // namespace

bool LocalChatPlatform::registerApp(const QString &appId, const QString &description)
{
    m_appId = appId;
    m_description = description;
    note("registerApp", {appId, description});
    return true;
}

bool LocalChatPlatform::sendPayRequest(const ChatPayRequest &request)
{
    // Stored and journalled before the checks, so payRequests() lists refused requests too.
    m_requests.append(request);
    note("sendPayRequest",
         {request.partnerId, request.prepayId, request.nonceStr, request.timeStamp, request.package,
          request.sign});
    // The chat application cannot open a payment without its prepay order and its time.
    if (!m_installed || !m_sendAnswer || request.prepayId.isEmpty() || request.timeStamp == 0)
        return false;
    m_waiting = true;
    if (m_observer) {
        // The pay request names its prepay order, not an amount: the chat platform's
        // application would read that from its own server.
        PendingPayment pending;
        pending.platform = QStringLiteral("微信支付");
        pending.detail = request.prepayId;
        pending.confirm = [this, request] {
            confirmPay(request);
            finishPay(0);
        };
        pending.cancel = [this] {
            finishPay(-2);
        };
        // pending is a local, so an observer must copy whatever it needs after this call returns.
        m_observer(&pending);
    }
    return true;
}

void LocalChatPlatform::confirmPay(const ChatPayRequest &request)
{
    const QUrl server = m_payServer ? m_payServer() : QUrl();
    if (!server.isValid())
        return;
    // A relative URL replaces the last path segment: /pay/unifiedorder becomes /pay/confirm.
    const QUrl confirm = server.resolved(QUrl(QStringLiteral("confirm")));
    note("confirmPay", {request.prepayId, confirm});
    const auto element = [](const char *key, const QString &value) {
        return QByteArray("<") + key + "><![CDATA[" + value.toUtf8() + "]]></" + key + ">";
    };
    postPaymentMessage(confirm,
                       "<xml>" + element("appid", request.appId)
                           + element("partnerid", request.partnerId)
                           + element("prepay_id", request.prepayId) + "</xml>",
                       "text/xml");
}

void LocalChatPlatform::setPendingObserver(PendingObserver observer)
{
    m_observer = std::move(observer);
}

bool LocalChatPlatform::handleOpenURL(const QUrl &url, ChatPlatformDelegate *delegate)
{
    note("handleOpenURL", {url});
    // Compared without case because QUrl lower-cases a scheme, while the app id may hold capitals.
    if (m_appId.isEmpty() || url.scheme().compare(m_appId, Qt::CaseInsensitive) != 0)
        return false;
    ChatResponse response;
    if (url.host() == "pay") {
        const QUrlQuery query(url);
        bool ok = false;
        response.kind = ChatResponse::Kind::Pay;
        response.errCode = query.queryItemValue("ret").toInt(&ok);
        // A missing or non-numeric ret becomes -1, a failure, while ret=-2 stays -2, cancelled by
        // the user.
        if (!ok)
            response.errCode = -1;
    }
    if (delegate)
        delegate->onResp(response);
    return true;
}

// For app id wx12 and code -2 the scheme is wx12, the host pay and ret -2, the parts
// handleOpenURL() reads back.
QUrl LocalChatPlatform::payReturnURL(int errCode) const
{
    QUrl url;
    url.setScheme(m_appId.isEmpty() ? QStringLiteral("wx") : m_appId);
    url.setHost("pay");
    url.setPath("/");
    QUrlQuery query;
    query.addQueryItem("returnKey", QString());
    query.addQueryItem("ret", QString::number(errCode));
    url.setQuery(query);
    return url;
}

bool LocalChatPlatform::finishPay(int errCode)
{
    note("finishPay", {errCode});
    // The flag is cleared before the observer runs, so isPending() is already false inside it.
    if (std::exchange(m_waiting, false) && m_observer)
        m_observer(nullptr);
    return Services::openURL(payReturnURL(errCode));
}

} // namespace platform
