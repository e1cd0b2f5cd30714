/*
 * Makes form POST, GET and image upload calls on a queue of its own. Each call that goes out
 * builds an LORequest and passes it to run(), whose completion judges the reply and calls success
 * with the parsed JSON or failure with the operation and an error text. Both notifications of the
 * queue lead to that completion through the request's hooks. The queue is made on first use as a
 * child of the application object, which must exist by then.
 */
#include "LORequestManger.h"

#include "FormDataRequest.h"
#include "LORequest.h"
#include "NetworkQueue.h"
#include "ServerAddress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>

namespace {

NetworkQueue *queue()
{
    // Requests of this manager never wait behind each other, nor behind the server calls.
    static QPointer<NetworkQueue> shared;
    // The queue dies with the application object and the QPointer turns null, so a later call
    // makes a new queue instead of using a dead one.
    if (!shared) {
        shared = new NetworkQueue(QCoreApplication::instance());
        shared->setMaxConcurrentOperationCount(64);
        shared->requestDidFinish = [](HttpRequest *r) {
            r->processResponse();
        };
        shared->requestDidFail = [](HttpRequest *r) {
            r->processWrong();
        };
        shared->go();
    }
    return shared;
}

bool acceptableJsonType(const QByteArray &contentType)
{
    // Parameters are cut off first, so "application/json; charset=utf-8" passes and "text/html"
    // does not. An empty header still splits into one empty part, which keeps first() valid.
    const QByteArray mime = contentType.split(';').first().trimmed().toLower();
    return mime == "application/json" || mime == "text/json" || mime == "text/javascript";
}

void run(LORequest *request, bool logMissingReply, LORequestManger::Success success,
         LORequestManger::Failure failure)
{
    request->completion = [logMissingReply, success = std::move(success),
                           failure = std::move(failure)](LORequest *r) {
        LORequestManger::Operation op;
        op.url = r->url();
        QString error;
        if (r->failedInTransport()) {
            error = r->error();
        } else {
            op.hasResponse = true;
            op.statusCode = r->responseStatusCode();
            op.responseData = r->responseData();
            const bool statusOk = op.statusCode >= 200 && op.statusCode <= 299;
            // An empty body needs no type: a 204 without one ends in success with an invalid
            // QVariant.
            const bool typeOk = op.responseData.isEmpty()
                || acceptableJsonType(r->responseHeader("Content-Type"));
            if (typeOk && !op.responseData.isEmpty()) {
                QJsonParseError parseError;
                // Parsed for a bad status too, so that failure can read the server's JSON from the
                // operation. A parse error counts only with a 2xx status; otherwise the status
                // makes the message.
                const QJsonDocument doc = QJsonDocument::fromJson(op.responseData, &parseError);
                if (parseError.error == QJsonParseError::NoError)
                    op.responseObject = doc.toVariant();
                else if (statusOk)
                    error = parseError.errorString();
            }
            if (!statusOk)
                error = QStringLiteral("Request failed: %1").arg(op.statusCode);
            else if (!typeOk)
                error = QStringLiteral("Request failed: unacceptable content-type");
        }
        if (error.isEmpty()) {
            if (success)
                success(op.responseObject);
            return;
        }
        if (logMissingReply && !op.responseObject.isValid())
            qWarning().noquote() << QStringLiteral("网络错误");
        if (failure)
            failure(op, error);
    };
    // The completion has to be set before this, as the queue is already running and may start the
    // request within the call.
    queue()->addOperation(request);
}

} // namespace

int LORequestManger::runningCount()
{
    return queue()->requestsCount();
}

QUrl LORequestManger::addressFor(const QString &URLString)
{
    // TolerantMode reads the text as already encoded: an existing %20 stays as it is and a bare
    // space is encoded.
    if (URLString.startsWith(QLatin1String("http")))
        return QUrl::fromEncoded(URLString.toUtf8(), QUrl::TolerantMode);
    return QUrl::fromEncoded((ServerAddress::alternativeBase() + URLString).toUtf8(),
                             QUrl::TolerantMode);
}

void LORequestManger::POST(const QString &URLString, const QVariantMap &params, Success success,
                           Failure failure)
{
    auto *request = new LORequest(addressFor(URLString), "POST");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        request->setPostValue(it.key(), it.value());
    run(request, false, std::move(success), std::move(failure));
}

void LORequestManger::GET(const QString &URLString, Success success, Failure failure)
{
    auto *request = new LORequest(addressFor(URLString), "GET");
    request->setSendsCookies(false);
    run(request, true, std::move(success), std::move(failure));
}

void LORequestManger::UPLOADIMAGE(const QString &URLString, const QVariantMap &params,
                                  const QImage &uploadImage, Success success, Failure failure)
{
    const QUrl url = QUrl::fromEncoded((ServerAddress::alternativeBase() + URLString).toUtf8(),
                                       QUrl::TolerantMode);
    if (uploadImage.isNull()) {
        // Sending a form without its picture would look like a successful upload.
        Operation op;
        op.url = url;
        // Queued so that failure runs after this method has returned, as with a request that
        // really went out.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [op, failure = std::move(failure)] {
                if (failure)
                    failure(op, QStringLiteral("no image to upload"));
            },
            Qt::QueuedConnection);
        return;
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Qt's quality scale runs from 0 to 100, so 10 gives a small, coarse JPEG.
    uploadImage.save(&buffer, "JPG", 10);
    auto *request = new LORequest(url, "POST");
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        request->setPostValue(it.key(), it.value());
    request->addData(jpeg, QStringLiteral("head.jpg"), "image/jpeg", QStringLiteral("img"));
    run(request, false, std::move(success), std::move(failure));
}

void LORequestManger::downloadWithSongUrl(const QString &urlStr)
{
    const QUrl url(urlStr);
    Q_UNUSED(url);
}
