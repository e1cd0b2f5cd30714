#pragma once

#include "platform/ui/Button.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <functional>

namespace platform {
class ImageView;
}

// Loads pictures from http(s) addresses for views, with a bounded memory cache (decoded
// pictures) and a bounded disk cache (the downloaded files, under Library/Caches/). Reading
// files, downloading and decoding happen off the GUI thread; results come back to it.
// Pictures are decoded at the size they are shown at. A view asked for a new address
// forgets the old one, so a reused cell never gets a late picture meant for its last row.
// Anything that is not an http(s) address, times out, grows past the size cap, is an HTML
// page or does not decode ends without a picture and leaves nothing on disk.
class ImageLoader : public QObject
{
    Q_OBJECT
public:
    static ImageLoader &shared();

    // The plain way: the placeholder at once, the picture when it arrives.
    static void setImage(platform::ImageView *view, const QString &url,
                         const QImage &placeholder = {});
    // The fading way: the current picture stays while loading; a picture that arrives
    // cross-dissolves in over 0.8 seconds; the placeholder only when none arrives.
    static void setImageWithURL2(platform::ImageView *view, const QString &url,
                                 const QImage &placeholder = {});
    // A button's picture or background picture for a state, the plain way.
    static void setButtonImage(platform::Button *button, const QString &url,
                               const QImage &placeholder = {},
                               platform::Button::State state = platform::Button::Normal);
    static void setButtonBackgroundImage(platform::Button *button, const QString &url,
                                         const QImage &placeholder = {},
                                         platform::Button::State state = platform::Button::Normal);

    static constexpr int fadeMs = 800;

    // Loads a picture decoded to at most `pixelSize` (covering it, proportions kept; an
    // empty size keeps the full size). `done` runs on the GUI thread, with a null picture
    // when there is none, unless `context` is gone by then.
    void load(const QString &url, const QSize &pixelSize, QObject *context,
              std::function<void(const QImage &)> done);

    // The disk part's size in bytes.
    qint64 sizeInBytes() const;
    qint64 memorySizeInBytes() const;
    void clearMemory();
    // Removes every cached file (the folder stays).
    void clearDisk();
    // The same for a given disk folder; touches no loader state, so a worker may run it.
    // False when a file could not be removed.
    static bool clearDiskFolder(const QString &folder);
    QString diskFolder() const;
    // Whether the file of an address is on disk.
    bool isOnDisk(const QString &url) const;

    void setMemoryLimit(qint64 bytes);
    void setDiskLimit(qint64 bytes) { m_diskLimit = bytes; }
    qint64 diskLimit() const { return m_diskLimit; }
    // No progress for this long ends a download.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    // A larger download ends without a picture.
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    qint64 maxBytes() const { return m_maxBytes; }
    // Downloads running now.
    int pendingDownloads() const { return int(m_downloads.size()); }

    static bool isLoadable(const QString &url);

Q_SIGNALS:
    // A download ended (picture or not).
    void downloadFinished(const QString &url, bool ok);

private:
    struct Waiter
    {
        QSize pixelSize;
        QPointer<QObject> context;
        std::function<void(const QImage &)> done;
    };

    ImageLoader();
    QString fileFor(const QString &url) const;
    QString memoryKey(const QString &url, const QSize &size) const;
    void fetch(const QString &url);
    void finish(const QString &url, const QByteArray &data, bool fromDisk);
    void deliver(const QString &url, const QHash<QString, QImage> &images);
    void trimDisk();

    QCache<QString, QImage> m_memory;
    QHash<QString, QList<Waiter>> m_waiting;
    QSet<QString> m_downloads;
    qint64 m_diskLimit = 100ll * 1024 * 1024;
    int m_timeoutMs = 15000;
    qint64 m_maxBytes = 16ll * 1024 * 1024;
};
