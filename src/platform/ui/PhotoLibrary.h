#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <utility>

namespace platform {

// One photo of the library: its file, when it was last changed and its stored size.
struct PhotoAsset
{
    QString filePath;
    QDateTime modified;
    QSize pixelSize;
};

// The phone's photo library. Its one group is the camera roll, "相机胶卷", kept as the folder
// "相机胶卷" under the application home unless a test names another folder or the user does
// with the environment variable VELMORA_CAMERA_ROLL. A photo is a picture file in that
// folder; its place in the roll is its modification time. Access can be refused, as the user
// may refuse it on the phone (here with VELMORA_PHOTOS_REFUSED=1, or a test's switch);
// enumerating then fails.
// Pictures whose header cannot be read, whose data does not decode or that are larger than
// maximumPixels are left out of the roll: a corrupt file has nothing to show, and decoding a
// huge one would take hundreds of megabytes at once.
class PhotoLibrary
{
public:
    // The one library of the process, made on first use.
    static PhotoLibrary &shared();

    // The camera roll group's name.
    static QString cameraRollName() { return QStringLiteral("相机胶卷"); }
    // The largest picture the library hands out, in pixels (an 8,660 x 5,773 photo).
    static constexpr qint64 maximumPixels = 50'000'000;

    // The folder of the camera roll; an empty path brings back the default (the user's
    // VELMORA_CAMERA_ROLL, else "相机胶卷" under the home).
    QString directory() const;
    void setDirectory(const QString &path);

    // Whether the user refused the application access to his photos: the switch, or
    // VELMORA_PHOTOS_REFUSED set to "1".
    bool isAccessRefused() const;
    void setAccessRefused(bool refused);

    // The files of the roll that are pictures by their names, newest first. Nothing is decoded,
    // so this is cheap enough for the GUI thread.
    QStringList pictureFiles() const;

    using GroupBlock = std::function<void(const QString &groupName)>;
    using FailureBlock = std::function<void(const QString &error)>;
    // Hands each group's name to `group` and then an empty name for the end, or the reason
    // to `failure` when access is refused. Both run later on the GUI thread, and not at all
    // once `context` is gone.
    void enumerateGroups(QObject *context, GroupBlock group, FailureBlock failure) const;

    using AssetsBlock
        = std::function<void(const QList<PhotoAsset> &assets, const QList<QImage> &thumbnails)>;
    // Reads the photos of a group off the GUI thread, oldest first, each with a square
    // thumbnail of the middle of the picture at most `thumbnailSide` pixels a side, and hands
    // both lists to `done` on the GUI thread (not at all once `context` is gone). An unknown
    // group gives empty lists. Every photo is decoded, so one that does not decode is left
    // out, but with `keepNewest` >= 0 only the newest that many thumbnails are kept (the
    // others are null), so a large roll never sits in memory whole.
    void enumerateAssets(const QString &groupName, int thumbnailSide, QObject *context,
                         AssetsBlock done, qsizetype keepNewest = -1) const;

    // Decodes a photo off the GUI thread, fitted into `box` pixels (never enlarged), and hands
    // it to `done` on the GUI thread; a null picture when it cannot be read.
    static void requestImage(const PhotoAsset &asset, const QSize &box, QObject *context,
                             std::function<void(const QImage &image)> done);
    // The photo fitted into the screen's pixels, as the phone's full-screen picture of an asset.
    static QSize fullScreenSize();

    // The work behind the calls above, on the calling thread.
    // The roll's photos, oldest first (modification time, then file name), with thumbnails
    // (the newest `keepNewest` of them when that is >= 0, the others null); stops early,
    // returning what it has, when `cancelled` is set.
    static QList<std::pair<PhotoAsset, QImage>>
    readAssets(const QString &directory, int side, const std::atomic_bool *cancelled = nullptr,
               qsizetype keepNewest = -1);
    // The middle square of a picture at most `side` pixels a side; null for a file that is no
    // picture, is corrupt or is larger than maximumPixels. `pixelSize` gets the stored size.
    static QImage readThumbnail(const QString &path, int side, QSize *pixelSize = nullptr);
    // The picture fitted into `box` (at its own size for an invalid box); null as for
    // readThumbnail.
    static QImage readImage(const QString &path, const QSize &box);

private:
    PhotoLibrary() = default;

    mutable QMutex m_mutex;
    QString m_directory;
    bool m_refused = false;
};

} // namespace platform
