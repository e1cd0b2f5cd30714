#pragma once

#include "platform/media/VideoTime.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QUrl>
#include <functional>

namespace platform {

// Pictures taken from a video at given times, decoded away from the GUI thread. Every answer
// is delivered on the thread that owns the generator (the GUI thread), once per asked time,
// in the order the pictures become ready; a generator that is gone answers nothing.
class ThumbnailGenerator : public QObject
{
    Q_OBJECT
public:
    struct Answer
    {
        VideoTime requestedTime;
        VideoTime actualTime;
        QImage image;
        bool succeeded = false;
        QString error;
    };
    using Handler = std::function<void(const Answer &)>;
    using Factory = std::function<ThumbnailGenerator *(const QUrl &asset, QObject *parent)>;

    // The application's generator for `asset`, or what a test installed instead; nullptr
    // where the media module cannot be loaded.
    static ThumbnailGenerator *create(const QUrl &asset, QObject *parent = nullptr);
    // An empty factory restores the real generator.
    static void setFactory(Factory factory);

    explicit ThumbnailGenerator(const QUrl &asset, QObject *parent = nullptr);
    ~ThumbnailGenerator() override;

    QUrl asset() const { return m_asset; }
    // Pictures are scaled down, keeping their shape, to fit this size; 0 leaves a side free.
    QSize maximumSize() const { return m_maximumSize; }
    void setMaximumSize(const QSize &size) { m_maximumSize = size; }

    virtual void generateImagesAsynchronously(const QList<VideoTime> &times, Handler handler) = 0;
    // Answers still outstanding are never delivered.
    virtual void cancelAllImageGeneration() = 0;

    // The size `source` takes under `maximum` (0 = free side); never larger than the source.
    static QSize fittedSize(const QSize &source, const QSize &maximum);

private:
    QUrl m_asset;
    QSize m_maximumSize;
};

} // namespace platform
