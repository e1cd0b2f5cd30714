#include "LocalPaymentPlatform.h"

#include "ServiceJournal.h"
#include "Services.h"

#include <QJsonDocument>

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
    note("payOrder", {orderString, scheme});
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
