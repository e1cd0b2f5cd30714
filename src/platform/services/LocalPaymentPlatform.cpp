/*
 * Acts as the payment platform inside the process. payOrder() keeps the completion and shows the
 * order to the observer, whose confirm or cancel ends it through finishPay(). That either calls
 * the completion or opens the application with resultURL(), and the two process methods decode
 * such a URL with resultOf(). A confirmation first posts a form to the merchant through
 * notifyPaid() and postPaymentMessage().
 */
#include "LocalPaymentPlatform.h"

#include "ServiceJournal.h"
#include "Services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

namespace platform {

namespace {
void note(const QString &name, const QVariantList &args = {})
{
    ServiceJournal::shared().record("payment", name, args);
}

// Both ways of ending a payment start from this map: it is handed over directly or written as JSON
// into the return URL.
QVariantMap resultMap(const QString &status)
{
    return {{"resultStatus", status}, {"memo", QString()}, {"result", QString()}};
}

// A value of the signed order string, as it was quoted.
QString orderValue(const QString &orderString, const QString &key)
{
    // The leading (?:^|&) makes the key match as a whole name, so looking up fee does not hit
    // total_fee. From total_fee="0.01"&subject="x" the key total_fee gives 0.01; a missing key
    // gives an empty string.
    const QRegularExpression pair(
        QStringLiteral("(?:^|&)%1=\"([^\"]*)\"").arg(QRegularExpression::escape(key)));
    return pair.match(orderString).captured(1);
}
} // namespace

void postPaymentMessage(const QUrl &url, const QByteArray &body, const QByteArray &contentType)
{
    // An empty or relative address, or one with another scheme, is dropped without an error.
    if (!url.isValid()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return;
    // One manager for the application's life, gone with the application object.
    static QPointer<QNetworkAccessManager> manager;
    // The QPointer turns null when the application object deletes the manager, so a later
    // application object gets a new one.
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = manager->post(request, body);
    // The answer is not read. finished comes after success and failure alike, so the reply is
    // freed in both cases.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void LocalPaymentPlatform::notifyPaid(const QString &orderString)
{
    // The platform tells the merchant's server, at the address the signed order names, that
    // the order is paid, and for how much.
    QUrlQuery form;
    // A key the order lacks is still sent, with an empty value.
    for (const char *key : {"out_trade_no", "total_fee", "seller_id", "subject"})
        form.addQueryItem(QLatin1String(key), orderValue(orderString, QLatin1String(key)));
    form.addQueryItem(QStringLiteral("trade_status"), QStringLiteral("TRADE_SUCCESS"));
    form.addQueryItem(QStringLiteral("notify_type"), QStringLiteral("trade_status_sync"));
    form.addQueryItem(QStringLiteral("notify_time"),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // In strict mode a malformed address gives an invalid URL, which postPaymentMessage() then
    // drops.
    const QUrl notify(orderValue(orderString, QStringLiteral("notify_url")), QUrl::StrictMode);
    note("notify", {notify});
    postPaymentMessage(notify, form.toString(QUrl::FullyEncoded).toUtf8(),
                       "application/x-www-form-urlencoded");
}

void LocalPaymentPlatform::payOrder(const QString &orderString, const QString &scheme,
                                    ResultHandler done)
{
    m_orders.append({orderString, scheme});
    m_pending = std::move(done);
    // The order, its completion and this flag are set before the observer is called, so it may
    // confirm or cancel at once.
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
    // The order string is captured by value, as the user may answer long after payOrder() has
    // returned. The notification is posted before the application is opened with the result.
    pending.confirm = [this, orderString] {
        notifyPaid(orderString);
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
    // The whole query is one percent-encoded JSON text, not key=value pairs. Anything that is not
    // a JSON object gives an empty map.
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
    // resultURL() uses the host safepay by default; a URL meant for this method needs platformapi
    // passed as its host.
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
    // Percent-encoding leaves only ASCII, so fromLatin1() loses nothing; strict mode takes the
    // text as already encoded.
    url.setQuery(QString::fromLatin1(json.toPercentEncoding()), QUrl::StrictMode);
    return url;
}

bool LocalPaymentPlatform::finishPay(const QString &resultStatus, bool byURL)
{
    if (m_orders.isEmpty())
        return false;
    note("finishPay", {resultStatus, byURL});
    // The completion is moved out and the flag cleared first, so a completion that starts a new
    // order keeps the state that order sets. By URL it is released uncalled, because the result
    // travels in the URL.
    ResultHandler done = std::exchange(m_pending, {});
    if (std::exchange(m_waiting, false) && m_observer)
        m_observer(nullptr);
    if (byURL) {
        Services::openURL(resultURL(m_orders.last().scheme, resultStatus));
        return true;
    }
    // After a payment has ended no completion is left, so a second straight call gives false.
    if (!done)
        return false;
    done(resultMap(resultStatus));
    return true;
}

} // namespace platform
