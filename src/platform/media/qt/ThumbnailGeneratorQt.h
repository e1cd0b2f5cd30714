#pragma once

#include "platform/media/ThumbnailGenerator.h"

#include <QHash>

class QThread;

namespace platform {

class ThumbnailWorker;

// The real generator: one ThumbnailWorker on its own thread per generator, opened on the
// first request; answers come back queued to this object's thread.
class ThumbnailGeneratorQt : public ThumbnailGenerator
{
    Q_OBJECT
public:
    explicit ThumbnailGeneratorQt(const QUrl &asset, QObject *parent = nullptr);
    ~ThumbnailGeneratorQt() override;

    void generateImagesAsynchronously(const QList<VideoTime> &times, Handler handler) override;
    void cancelAllImageGeneration() override;

private:
    struct Pending
    {
        Handler handler;
        int outstanding = 0;
    };
    void onAnswer(quint64 request, VideoTime requested, qint64 actualMs, const QImage &image,
                  const QString &error);

    QThread *m_thread = nullptr;
    ThumbnailWorker *m_worker = nullptr;
    QHash<quint64, Pending> m_pending;
    quint64 m_nextRequest = 1;
};

} // namespace platform
