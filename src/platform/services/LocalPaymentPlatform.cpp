#include "LocalPaymentPlatform.h"

#include "ServiceJournal.h"
#include "Services.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("payment", name, args);
}

QVariantMap resultMap(const QString &status)
{
    return {{"resultStatus", status}, {"memo", QString()}, {"result", QString()}};
}
} // namespace

void LocalPaymentPlatform::payOrder(const QString &orderString, const QString &scheme,
                                    ResultHandler done)
{
    m_orders.append({orderString, scheme});
    m_pending = std::move(done);
    m_waiting = true;
    note("payOrder", {orderString, scheme});
    if (!m_observer)
        return;
    // The platform shows what the signed order asks for: its amount in yuan.
    static const QRegularExpression fee(QStringLiteral("(?:^|&)total_fee=\"([^\"]*)\""));
    const QRegularExpressionMatch match = fee.match(orderString);
    PendingPayment pending;
    pending.platform = QStringLiteral("支付宝");
    if (match.hasMatch())
        pending.amount = match.captured(1) + QStringLiteral("元");
    static const QRegularExpression trade(QStringLiteral("(?:^|&)out_trade_no=\"([^\"]*)\""));
    pending.detail = trade.match(orderString).captured(1);
    pending.confirm = [this] {
        finishPay(QStringLiteral("9000"), true);
    };
    pending.cancel = [this] {
        finishPay(QStringLiteral("6001"), true);
    };
    m_observer(&pending);
}

void LocalPaymentPlatform::setPendingObserver(PendingObserver observer)
{
    m_observer = std::move(observer);
}

QVariantMap LocalPaymentPlatform::resultOf(const QUrl &url)
{
    const QByteArray json = QByteArray::fromPercentEncoding(url.query(QUrl::FullyEncoded).toUtf8());
    return QJsonDocument::fromJson(json).toVariant().toMap();
}

void LocalPaymentPlatform::processOrderWithPaymentResult(const QUrl &url, ResultHandler standby)
{
    m_urls.append(url);
    note("processOrderWithPaymentResult", {url});
    if (url.host() == "safepay" && standby)
        standby(resultOf(url));
}

void LocalPaymentPlatform::processAuthResult(const QUrl &url, ResultHandler standby)
{
    m_urls.append(url);
    note("processAuthResult", {url});
    if (url.host() == "platformapi" && standby)
        standby(resultOf(url));
}

QUrl LocalPaymentPlatform::resultURL(const QString &scheme, const QString &resultStatus,
                                     const QString &host)
{
    const QByteArray json
        = QJsonDocument::fromVariant(resultMap(resultStatus)).toJson(QJsonDocument::Compact);
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPath("/");
    url.setQuery(QString::fromLatin1(json.toPercentEncoding()), QUrl::StrictMode);
    return url;
}

bool LocalPaymentPlatform::finishPay(const QString &resultStatus, bool byURL)
{
    if (m_orders.isEmpty())
        return false;
    note("finishPay", {resultStatus, byURL});
    ResultHandler done = std::exchange(m_pending, {});
    if (std::exchange(m_waiting, false) && m_observer)
        m_observer(nullptr);
    if (byURL) {
        Services::openURL(resultURL(m_orders.last().scheme, resultStatus));
        return true;
    }
    if (!done)
        return false;
    done(resultMap(resultStatus));
    return true;
}

} // namespace platform
