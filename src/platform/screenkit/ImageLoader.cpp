/*
 * Turns an address into a decoded picture by trying the memory cache, then the file on disk, then
 * a download. load() answers from memory at once or queues a waiter; the first waiter of an
 * address starts fetch(), whose bytes go to finish() for decoding on a pool thread and on to
 * deliver() on the GUI thread. The waiting list, memory cache and download set have no lock, so
 * they belong to the GUI thread alone. The view helpers at the end tag a widget with the address
 * it wants and drop a picture that arrives for an earlier one.
 */
#include "ImageLoader.h"

#include "common/Hash.h"
#include "network/HttpFetch.h"
#include "platform/core/Paths.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>

namespace {

const char *urlProperty = "velmoraImageURL";

QImage decode(const QByteArray &data, const QSize &pixelSize)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (pixelSize.isValid() && !pixelSize.isEmpty() && full.isValid()
        && (full.width() > pixelSize.width() || full.height() > pixelSize.height())) {
        // Cover the target, proportions kept, never larger than the file.
        const QSize scaled = full.scaled(pixelSize, Qt::KeepAspectRatioByExpanding);
        // A 4000 x 3000 file for a 400 x 400 target is read at 533 x 400. A 1000 x 300 file for
        // the same target would have to grow to 1333 x 400 to cover it, so it is read at full size
        // instead.
        if (scaled.width() < full.width())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    // A picture from the web is one pixel a point at its full size, as on the phone; a
    // reduced decode keeps that size in points.
    if (!image.isNull() && full.isValid() && full.width() > 0)
        image.setDevicePixelRatio(qreal(image.width()) / full.width());
    return image;
}

// Gives pixels, not points. A view without a size yet yields an invalid size, which decode() takes
// as a request for the full picture.
QSize displaySize(const QWidget *view)
{
    if (!view || view->size().isEmpty())
        return {};
    return view->size() * platform::Screen::scale();
}

} // namespace

ImageLoader &ImageLoader::shared()
{
    // The instance is never deleted, so nothing destroys it at exit while pool tasks still refer
    // to it.
    static ImageLoader *loader = new ImageLoader;
    return *loader;
}

ImageLoader::ImageLoader()
{
    // Costs are counted in bytes: a 1000 x 1000 picture at 4 bytes a pixel costs 4,000,000, so
    // about twelve of them fit.
    m_memory.setMaxCost(48 * 1024 * 1024);
}

bool ImageLoader::isLoadable(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString ImageLoader::diskFolder() const
{
    return platform::Paths::caches() + QStringLiteral("/ImageCache");
}

QString ImageLoader::fileFor(const QString &url) const
{
    // Hex digits keep slashes and question marks of the address out of the file name. The address
    // is hashed as written, so two spellings of it get two files.
    return diskFolder() + '/' + QString::fromLatin1(Hash::md5Bytes(url.toUtf8()).toHex());
}

QString ImageLoader::memoryKey(const QString &url, const QSize &size) const
{
    // The size is part of the key because one address may be held decoded at several sizes. An
    // unset QSize gives "@-1x-1".
    return url + '@' + QString::number(size.width()) + 'x' + QString::number(size.height());
}

bool ImageLoader::isOnDisk(const QString &url) const
{
    return QFileInfo::exists(fileFor(url));
}

void ImageLoader::setMemoryLimit(qint64 bytes)
{
    m_memory.setMaxCost(qMax<qint64>(0, bytes));
}

qint64 ImageLoader::memorySizeInBytes() const
{
    qint64 total = 0;
    for (const QString &key : m_memory.keys()) {
        if (const QImage *image = m_memory.object(key))
            total += image->sizeInBytes();
    }
    return total;
}

qint64 ImageLoader::sizeInBytes() const
{
    qint64 total = 0;
    QDirIterator it(diskFolder(), QDir::Files);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

void ImageLoader::clearMemory()
{
    m_memory.clear();
}

void ImageLoader::clearDisk()
{
    clearDiskFolder(diskFolder());
}

bool ImageLoader::clearDiskFolder(const QString &path)
{
    QDir folder(path);
    bool removed = true;
    for (const QString &name : folder.entryList(QDir::Files))
        removed = folder.remove(name) && removed;
    return removed;
}

void ImageLoader::trimDisk()
{
    QDir folder(diskFolder());
    // QDir::Time puts the newest first, so Reversed brings the oldest to the front. The order
    // follows modification time, and reading a file in fetch() does not renew it.
    QFileInfoList files = folder.entryInfoList(QDir::Files, QDir::Time | QDir::Reversed);
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    if (total <= m_diskLimit)
        return;
    // Oldest first, down to three quarters of the limit so trimming is rare.
    for (const QFileInfo &file : std::as_const(files)) {
        if (total <= m_diskLimit * 3 / 4)
            break;
        total -= file.size();
        QFile::remove(file.absoluteFilePath());
    }
}

void ImageLoader::load(const QString &url, const QSize &pixelSize, QObject *context,
                       std::function<void(const QImage &)> done)
{
    // A rejected address and a memory hit both call `done` before load() returns, so callers must
    // have their own state set up beforehand.
    if (!isLoadable(url)) {
        if (done)
            done(QImage());
        return;
    }
    if (QImage *cached = m_memory.object(memoryKey(url, pixelSize))) {
        if (done)
            done(*cached);
        return;
    }
    // Asked before the append, because operator[] creates the entry. Later requests for the same
    // address then join the list without starting a second fetch.
    const bool first = !m_waiting.contains(url);
    m_waiting[url].append(Waiter {pixelSize, context, std::move(done)});
    if (first)
        fetch(url);
}

void ImageLoader::fetch(const QString &url)
{
    const QString file = fileFor(url);
    QPointer<ImageLoader> self(this);
    QThreadPool::globalInstance()->start([self, url, file] {
        QByteArray data;
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            data = in.readAll();
        // The pool thread only carries `self` along. It is checked and used on the GUI thread, as
        // are the settings, the download set and the start of the download.
        QMetaObject::invokeMethod(
            qApp,
            [self, url, data] {
                if (!self)
                    return;
                // Empty data stands for a missing, unreadable or zero-length file alike; each
                // leads to a download.
                if (!data.isEmpty()) {
                    self->finish(url, data, true);
                    return;
                }
                HttpFetch::Options options;
                options.timeoutMs = self->m_timeoutMs;
                options.maxBytes = self->m_maxBytes;
                self->m_downloads.insert(url);
                HttpFetch::get(url, options, self, [self, url](const HttpFetch::Result &result) {
                    self->m_downloads.remove(url);
                    self->finish(url, result.body, false);
                });
            },
            Qt::QueuedConnection);
    });
}

// Decodes (and, for a fresh download that is a picture, stores) off the GUI thread, once
// for each size that is waited for.
void ImageLoader::finish(const QString &url, const QByteArray &data, bool fromDisk)
{
    QList<QSize> sizes;
    // value() copies the list and leaves the entry in place until deliver() takes it, so a load()
    // in the meantime does not start another fetch. Two waiters at 100 x 100 and one at 40 x 40
    // cost two decodes.
    for (const Waiter &waiter : m_waiting.value(url)) {
        if (!sizes.contains(waiter.pixelSize))
            sizes.append(waiter.pixelSize);
    }
    // Both paths are worked out here so that the pool thread need not touch the loader.
    const QString file = fileFor(url);
    const QString folder = diskFolder();
    QPointer<ImageLoader> self(this);
    QThreadPool::globalInstance()->start([self, url, data, fromDisk, sizes, file, folder] {
        QHash<QString, QImage> images;
        bool ok = false;
        for (const QSize &size : sizes) {
            const QImage image = data.isEmpty() ? QImage() : decode(data, size);
            ok = ok || !image.isNull();
            images.insert(QString::number(size.width()) + 'x' + QString::number(size.height()),
                          image);
        }
        // With no size to decode for, a tiny decode still tells whether the bytes are a picture
        // worth storing.
        if (sizes.isEmpty() && !data.isEmpty())
            ok = !decode(data, QSize(1, 1)).isNull();
        if (!fromDisk && ok) {
            QDir().mkpath(folder);
            // QSaveFile writes to a temporary file and puts it in place on commit(), so a reader
            // never meets a half-written picture.
            QSaveFile out(file);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(data);
                out.commit();
            }
        } else if (fromDisk && !ok) {
            // A damaged file is dropped so the next request downloads it again.
            QFile::remove(file);
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, url, images, fromDisk, ok] {
                if (!self)
                    return;
                // The waiters are still queued. With the damaged file gone, fetch() finds nothing
                // on disk and goes on to download.
                if (fromDisk && !ok) {
                    self->fetch(url);
                    return;
                }
                // Only a download can have added a file, so disk hits are spared the folder scan.
                if (!fromDisk)
                    self->trimDisk();
                self->deliver(url, images);
                Q_EMIT self->downloadFinished(url, ok);
            },
            Qt::QueuedConnection);
    });
}

void ImageLoader::deliver(const QString &url, const QHash<QString, QImage> &images)
{
    // The entry is removed before any callback runs, so a load() made from inside `done` opens a
    // new list and does not alter the one being walked.
    const QList<Waiter> waiters = m_waiting.take(url);
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        if (it.value().isNull())
            continue;
        // Reverses the "WxH" text made in finish(); "-1x-1" becomes QSize(-1, -1) again, which
        // gives the same memory key that load() looks up.
        const QStringList parts = it.key().split('x');
        const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
        // The cache owns this copy and deletes it at once if it costs more than the whole limit.
        // The waiters below are therefore served from `images`, not from the cache.
        m_memory.insert(memoryKey(url, size), new QImage(it.value()),
                        qMax<qint64>(1, it.value().sizeInBytes()));
    }
    for (const Waiter &waiter : waiters) {
        if (!waiter.context || !waiter.done)
            continue;
        // A size that did not decode gives a null picture here, which is how `done` learns of the
        // failure.
        waiter.done(images.value(QString::number(waiter.pixelSize.width()) + 'x'
                                 + QString::number(waiter.pixelSize.height())));
    }
}

namespace {

// Sets the picture only while the view still wants that address.
template<typename Apply>
void loadFor(QWidget *view, const QString &key, const QString &url, Apply apply)
{
    // Set before load(), which may call back immediately. If a view asks for A and then B, the
    // property reads B when A arrives, and A is ignored.
    view->setProperty(key.toLatin1().constData(), url);
    QPointer<QWidget> guard(view);
    ImageLoader::shared().load(
        url, displaySize(view), view, [guard, key, url, apply](const QImage &image) {
            if (!guard || guard->property(key.toLatin1().constData()).toString() != url)
                return;
            apply(image);
        });
}

} // namespace

void ImageLoader::setImage(platform::ImageView *view, const QString &url, const QImage &placeholder)
{
    if (!view)
        return;
    view->setImage(placeholder);
    QPointer<platform::ImageView> target(view);
    const quint64 token = view->beginPendingLoad();
    loadFor(view, urlProperty, url, [target, token](const QImage &image) {
        if (!target || !target->isPendingLoad(token))
            return;
        // No picture came: the placeholder stays, and nothing is on its way any more.
        if (image.isNull())
            target->cancelPendingLoad();
        else
            target->setImage(image);
    });
}

void ImageLoader::setImageWithURL2(platform::ImageView *view, const QString &url,
                                   const QImage &placeholder)
{
    if (!view)
        return;
    QPointer<platform::ImageView> target(view);
    const quint64 token = view->beginPendingLoad();
    // The placeholder is captured by value because it is needed only after the load has ended
    // without a picture.
    loadFor(view, urlProperty, url, [target, token, placeholder](const QImage &image) {
        if (!target || !target->isPendingLoad(token))
            return;
        if (image.isNull())
            target->setImage(placeholder);
        else
            target->setImage(image, fadeMs);
    });
}

void ImageLoader::setButtonImage(platform::Button *button, const QString &url,
                                 const QImage &placeholder, platform::Button::State state)
{
    if (!button)
        return;
    button->setImage(placeholder, state);
    QPointer<platform::Button> target(button);
    // The state's number is part of the property name, so loads for different states of one button
    // do not displace each other.
    loadFor(button, QStringLiteral("velmoraImageURL%1").arg(int(state)), url,
            [target, state](const QImage &image) {
                if (target && !image.isNull())
                    target->setImage(image, state);
            });
}

void ImageLoader::setButtonBackgroundImage(platform::Button *button, const QString &url,
                                           const QImage &placeholder, platform::Button::State state)
{
    if (!button)
        return;
    button->setBackgroundImage(placeholder, state);
    QPointer<platform::Button> target(button);
    // A separate prefix keeps the background's address apart from the picture's, so both can load
    // for the same state.
    loadFor(button, QStringLiteral("velmoraBackgroundURL%1").arg(int(state)), url,
            [target, state](const QImage &image) {
                if (target && !image.isNull())
                    target->setBackgroundImage(image, state);
            });
}
