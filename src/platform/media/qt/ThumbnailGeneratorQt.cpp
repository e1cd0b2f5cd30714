/*
 * Produces pictures of a video at given times without blocking the caller. Each call gets a
 * request number and an entry in m_pending, and its times are queued to a worker on its own
 * thread. Answers come back through onAnswer(), which finds the handler by that number. m_pending
 * is touched only on this object's side, so it needs no lock.
 */
#include "ThumbnailGeneratorQt.h"

#include "platform/media/VideoThreads.h"
#include "platform/media/qt/ThumbnailWorker.h"

#include <QThread>

namespace platform {

ThumbnailGeneratorQt::ThumbnailGeneratorQt(const QUrl &asset, QObject *parent)
    : ThumbnailGenerator(asset, parent)
{ }

ThumbnailGeneratorQt::~ThumbnailGeneratorQt()
{
    if (!m_worker)
        return;
    disconnect(m_worker, nullptr, this, nullptr);
    m_worker->markLetGo();
    // The worker deletes itself and quits its thread there, after the calls queued before this
    // one.
    QMetaObject::invokeMethod(m_worker, &ThumbnailWorker::shutdown, Qt::QueuedConnection);
    VideoThreads::retire(m_thread);
}

void ThumbnailGeneratorQt::generateImagesAsynchronously(const QList<VideoTime> &times,
                                                        Handler handler)
{
    // An entry with nothing outstanding would get no answer and so never be removed.
    if (times.isEmpty())
        return;
    if (!m_worker) {
        qRegisterMetaType<platform::VideoTime>();
        m_thread = VideoThreads::start(QStringLiteral("velmora-thumbnails"));
        m_worker = new ThumbnailWorker(asset());
        m_worker->moveToThread(m_thread);
        connect(m_worker, &ThumbnailWorker::answered, this, &ThumbnailGeneratorQt::onAnswer,
                Qt::QueuedConnection);
    }
    const quint64 request = m_nextRequest++;
    m_pending.insert(request, {std::move(handler), int(times.size())});
    const QSize maximum = maximumSize();
    QMetaObject::invokeMethod(
        m_worker,
        [w = m_worker, request, times, maximum] {
            for (const VideoTime &t : times)
                w->request(request, t, maximum);
        },
        Qt::QueuedConnection);
}

void ThumbnailGeneratorQt::cancelAllImageGeneration()
{
    // A picture already being made is still answered, but its number is no longer found and the
    // answer is dropped.
    m_pending.clear();
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &ThumbnailWorker::cancelAll, Qt::QueuedConnection);
}

void ThumbnailGeneratorQt::onAnswer(quint64 request, VideoTime requested, qint64 actualMs,
                                    const QImage &image, const QString &error)
{
    auto it = m_pending.find(request);
    if (it == m_pending.end())
        return;
    // Copied out because the entry may be erased next, and because the handler may itself change
    // m_pending. A request for three times loses its entry at the third answer.
    Handler handler = it->handler;
    if (--it->outstanding <= 0)
        m_pending.erase(it);
    Answer answer;
    answer.requestedTime = requested;
    answer.succeeded = !image.isNull();
    answer.actualTime = answer.succeeded ? VideoTime::fromMSecs(actualMs) : VideoTime();
    answer.image = image;
    answer.error = error;
    if (handler)
        handler(answer);
}

} // namespace platform
