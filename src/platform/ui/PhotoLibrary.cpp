#include "PhotoLibrary.h"

#include "Screen.h"

#include "platform/core/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>
#include <QtMath>
#include <algorithm>
#include <memory>

namespace platform {

namespace {

bool isPictureName(const QFileInfo &info)
{
    static const QStringList endings {"png", "jpg", "jpeg", "bmp", "gif", "webp"};
    return info.isFile() && endings.contains(info.suffix().toLower());
}

// The roll's picture files, oldest first; equal times keep the order of their names, so the
// roll reads the same on every listing.
QFileInfoList pictureInfos(const QString &directory)
{
    QFileInfoList pictures;
    const QFileInfoList entries
        = QDir(directory).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : entries) {
        if (isPictureName(info))
            pictures.append(info);
    }
    std::stable_sort(pictures.begin(), pictures.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });
    return pictures;
}

// The stored size, or an invalid one when the picture is unreadable or too large to decode.
QSize acceptableSize(QImageReader &reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return {};
    if (qint64(size.width()) * size.height() > PhotoLibrary::maximumPixels)
        return {};
    return size;
}

// Runs `work` on the thread pool and its result's delivery on the GUI thread, while the
// context lives. The context is only looked at on the GUI thread.
template<typename Result>
void offGuiThread(QObject *context, std::function<Result()> work,
                  std::function<void(const Result &)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start(
        [guard = std::move(guard), work = std::move(work), done = std::move(done)]() mutable {
            Result result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard = std::move(guard), done = std::move(done), result = std::move(result)] {
                    if (guard)
                        done(result);
                },
                Qt::QueuedConnection);
        });
}

} // namespace

PhotoLibrary &PhotoLibrary::shared()
{
    static PhotoLibrary library;
    return library;
}

QString PhotoLibrary::directory() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_directory.isEmpty())
        return m_directory;
    const QString chosen = qEnvironmentVariable("VELMORA_CAMERA_ROLL");
    if (!chosen.isEmpty())
        return chosen;
    return Paths::home() + QLatin1Char('/') + cameraRollName();
}

void PhotoLibrary::setDirectory(const QString &path)
{
    QMutexLocker lock(&m_mutex);
    m_directory = path;
}

bool PhotoLibrary::isAccessRefused() const
{
    QMutexLocker lock(&m_mutex);
    return m_refused || qEnvironmentVariable("VELMORA_PHOTOS_REFUSED") == QLatin1String("1");
}

void PhotoLibrary::setAccessRefused(bool refused)
{
    QMutexLocker lock(&m_mutex);
    m_refused = refused;
}

QStringList PhotoLibrary::pictureFiles() const
{
    const QFileInfoList pictures = pictureInfos(directory());
    QStringList files;
    files.reserve(pictures.size());
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it)
        files.append(it->absoluteFilePath());
    return files;
}

void PhotoLibrary::enumerateGroups(QObject *context, GroupBlock group, FailureBlock failure) const
{
    const bool refused = isAccessRefused();
    QPointer<QObject> guard(context);
    // Delivered later, as the phone's library does, so the caller has finished its own setup.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [guard, refused, group = std::move(group), failure = std::move(failure)] {
            if (refused) {
                if (guard && failure)
                    failure(QStringLiteral("User denied access"));
                return;
            }
            if (guard && group)
                group(cameraRollName());
            if (guard && group)
                group(QString());
        },
        Qt::QueuedConnection);
}

void PhotoLibrary::enumerateAssets(const QString &groupName, int thumbnailSide, QObject *context,
                                   AssetsBlock done, qsizetype keepNewest) const
{
    using Read = QList<std::pair<PhotoAsset, QImage>>;
    const QString folder = groupName == cameraRollName() ? directory() : QString();
    // The reading stops once nobody waits for it any more.
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    auto watch = std::make_shared<QMetaObject::Connection>();
    if (context)
        *watch = QObject::connect(context, &QObject::destroyed, [cancelled] { *cancelled = true; });
    offGuiThread<Read>(
        context,
        [folder, thumbnailSide, cancelled, keepNewest] {
            return folder.isEmpty()
                ? Read()
                : readAssets(folder, thumbnailSide, cancelled.get(), keepNewest);
        },
        [done = std::move(done), watch](const Read &read) {
            // A context that asks again and again keeps no watch per finished reading.
            QObject::disconnect(*watch);
            QList<PhotoAsset> assets;
            QList<QImage> thumbnails;
            assets.reserve(read.size());
            thumbnails.reserve(read.size());
            for (const auto &[asset, thumbnail] : read) {
                assets.append(asset);
                thumbnails.append(thumbnail);
            }
            if (done)
                done(assets, thumbnails);
        });
}

void PhotoLibrary::requestImage(const PhotoAsset &asset, const QSize &box, QObject *context,
                                std::function<void(const QImage &)> done)
{
    const QString path = asset.filePath;
    offGuiThread<QImage>(
        context, [path, box] { return readImage(path, box); }, std::move(done));
}

QSize PhotoLibrary::fullScreenSize()
{
    const QSizeF pixels = QSizeF(Screen::portraitSize()) * Screen::scale();
    return QSize(qCeil(pixels.width()), qCeil(pixels.height()));
}

QList<std::pair<PhotoAsset, QImage>> PhotoLibrary::readAssets(const QString &directory, int side,
                                                              const std::atomic_bool *cancelled,
                                                              qsizetype keepNewest)
{
    QList<std::pair<PhotoAsset, QImage>> read;
    const QFileInfoList pictures = pictureInfos(directory);
    read.reserve(pictures.size());
    // Oldest first: once more thumbnails are kept than asked for, the oldest kept one goes.
    qsizetype oldestKept = 0;
    qsizetype kept = 0;
    for (const QFileInfo &info : pictures) {
        if (cancelled && cancelled->load())
            break;
        PhotoAsset asset {info.absoluteFilePath(), info.lastModified(), QSize()};
        QImage thumbnail = readThumbnail(asset.filePath, side, &asset.pixelSize);
        if (thumbnail.isNull())
            continue;
        read.append({asset, std::move(thumbnail)});
        if (keepNewest >= 0 && ++kept > keepNewest) {
            while (read[oldestKept].second.isNull())
                ++oldestKept;
            read[oldestKept].second = QImage();
            --kept;
        }
    }
    return read;
}

QImage PhotoLibrary::readThumbnail(const QString &path, int side, QSize *pixelSize)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = acceptableSize(reader);
    if (!size.isValid() || side < 1)
        return {};
    // A tile shows the middle square of the picture, so only that is kept, at tile size; a
    // picture smaller than the tile is not enlarged.
    const int square = qMin(side, qMin(size.width(), size.height()));
    const QSize scaled = size.scaled(square, square, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(scaled);
    reader.setScaledClipRect(
        QRect((scaled.width() - square) / 2, (scaled.height() - square) / 2, square, square));
    QImage thumbnail = reader.read();
    if (!thumbnail.isNull() && pixelSize)
        *pixelSize = size;
    return thumbnail;
}

QImage PhotoLibrary::readImage(const QString &path, const QSize &box)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = acceptableSize(reader);
    if (!size.isValid())
        return {};
    // The box is upright; a picture stored on its side is turned after it is scaled.
    QSize fit = box;
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        fit.transpose();
    if (fit.isValid() && (size.width() > fit.width() || size.height() > fit.height()))
        reader.setScaledSize(size.scaled(fit, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace platform
