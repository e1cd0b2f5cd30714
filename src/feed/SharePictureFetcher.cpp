#include "SharePictureFetcher.h"

#include "platform/core/Clock.h"

#include <QFuture>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <memory>

SharePictureFetcher::SharePictureFetcher(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{ }

void SharePictureFetcher::fetch(const QString &address, Done done)
{
    // One answer per fetch, whichever of reply, time-out or size cap comes first.
    auto answer = std::make_shared<Done>(std::move(done));
    auto finish = [answer](const QByteArray &picture) {
        if (!*answer)
            return;
        Done call = std::move(*answer);
        *answer = nullptr;
        call(picture);
    };

    const QUrl url(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) {
        QMetaObject::invokeMethod(
            this, [finish] { finish(QByteArray()); }, Qt::QueuedConnection);
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    auto *timer = new platform::Timer(reply);
    timer->setSingleShot(true);
    connect(timer, &platform::Timer::timeout, reply, [reply, finish] {
        finish(QByteArray());
        reply->abort();
    });
    timer->start(m_timeoutMs);

    const qint64 cap = m_maxBytes;
    auto tooBig = [reply, cap] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        return (length.isValid() && length.toLongLong() > cap) || reply->bytesAvailable() > cap;
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, tooBig, finish] {
        if (tooBig()) {
            finish(QByteArray());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, tooBig, finish] {
        if (tooBig()) {
            finish(QByteArray());
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer, finish] {
        reply->deleteLater();
        if (!*answer)
            return;
        if (reply->error() != QNetworkReply::NoError) {
            finish(QByteArray());
            return;
        }
        // Decoding a large picture is work for a worker, not for the GUI thread; the answer
        // comes back only while this fetcher lives.
        auto promise = std::make_shared<QPromise<QByteArray>>();
        QFuture<QByteArray> future = promise->future();
        const QByteArray bytes = reply->readAll();
        QThreadPool::globalInstance()->start([promise, bytes] {
            promise->start();
            promise->addResult(QImage::fromData(bytes).isNull() ? QByteArray() : bytes);
            promise->finish();
        });
        future.then(this, [finish](const QByteArray &picture) { finish(picture); });
    });
}
