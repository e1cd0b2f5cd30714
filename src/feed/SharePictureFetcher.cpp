/*
 * Downloads a picture, checks on a pool thread that it decodes, and hands the encoded bytes back
 * to the caller. Failure at either stage arrives as an empty array, so emptiness is the one sign
 * of failure.
 */
#include "SharePictureFetcher.h"

#include "network/HttpFetch.h"

#include <QFuture>
#include <QImage>
#include <QPromise>
#include <QThreadPool>
#include <memory>

SharePictureFetcher::SharePictureFetcher(QObject *parent)
    : QObject(parent)
{ }

void SharePictureFetcher::fetch(const QString &address, Done done)
{
    HttpFetch::Options options;
    options.timeoutMs = m_timeoutMs;
    options.deadline = HttpFetch::Deadline::Total;
    options.maxBytes = m_maxBytes;
    HttpFetch::get(
        address, options, this, [this, done = std::move(done)](const HttpFetch::Result &result) {
            if (!result.ok()) {
                done(QByteArray());
                return;
            }
            // Decoding a large picture is work for a worker, not for the GUI
            // thread; the answer comes back only while this fetcher lives.
            auto promise = std::make_shared<QPromise<QByteArray>>();
            QFuture<QByteArray> future = promise->future();
            // The worker takes its own handle on the bytes, since `result` is only a reference
            // passed to this callback.
            const QByteArray bytes = result.body;
            QThreadPool::globalInstance()->start([promise, bytes] {
                promise->start();
                promise->addResult(QImage::fromData(bytes).isNull() ? QByteArray() : bytes);
                promise->finish();
            });
            // With `this` as context the continuation runs on the fetcher's thread, not the
            // pool's.
            future.then(this, [done](const QByteArray &picture) { done(picture); });
        });
}
