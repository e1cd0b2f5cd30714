#include "QDVFiles.h"

#include "ObjectStore.h"

#include "platform/core/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace QDV {

namespace {

QString joinPath(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    return QDir::cleanPath(folder + QLatin1Char('/') + relative);
}

} // namespace

QString getDocumentPath(const QString &relative)
{
    return joinPath(platform::Paths::documents(), relative);
}

QString getTempPath(const QString &relative)
{
    return joinPath(platform::Paths::tmp(), relative);
}

bool folderIsHaved(const QString &path)
{
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool fileIsHaved(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    char byte;
    return file.open(QIODevice::ReadOnly) && file.read(&byte, 1) == 1;
}

bool fileIsHaved2(const QString &name)
{
    const qsizetype at = name.indexOf(QLatin1String(".gif"));
    if (at < 0)
        return false;
    const QFileInfo resource(QStringLiteral(":/images/") + name.left(at) + QStringLiteral(".gif"));
    return resource.isFile() && resource.size() > 0;
}

bool creatFolder(const QString &path)
{
    return !path.isEmpty() && QDir().mkdir(path);
}

void fileMoveTo(const QString &source, const QString &destination)
{
    if (source.isEmpty() || destination.isEmpty())
        return;
    QDir().rename(source, destination);
}

void delFile(const QString &path)
{
    // A path that resolves to the home, or leaves it through ".." or a link, is refused.
    if (!platform::Paths::isInsideHome(path))
        return;
    // Documents holds the open store: removing it would lose everything stored since.
    if (ObjectStore::holdsOpenStore(path))
        return;
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

bool resetFolder(const QString &path)
{
    // The place is judged by its parent, so a link standing there that leads out of the home
    // is still removed (as a link) rather than refused.
    const QFileInfo place(path);
    const QString name = place.fileName();
    if (path.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String("..") || !platform::Paths::isInsideHome(place.absolutePath()))
        return false;
    if (ObjectStore::holdsOpenStore(path))
        return false;
    struct stat st
    {
    };
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            QDir(path).removeRecursively();
        else
            ::unlink(native.constData());
    }
    if (!QDir().mkpath(path))
        return false;
    return QFileInfo(path).isDir() && !QFileInfo(path).isSymLink() && QDir(path).isEmpty();
}

qint64 fileSize(const QString &path)
{
    struct stat st
    {
    };
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return qint64(st.st_size);
}

qint64 folderSize(const QString &path)
{
    // Walked with a list of folders rather than by recursion, so no depth of folders can
    // exhaust the stack.
    qint64 total = 0;
    QList<QByteArray> folders {QFile::encodeName(path)};
    while (!folders.isEmpty()) {
        const QByteArray folder = folders.takeLast();
        QDir dir(QFile::decodeName(folder));
        const QStringList names
            = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            QByteArray child = folder;
            if (!child.endsWith('/'))
                child += '/';
            child += QFile::encodeName(name);
            struct stat st
            {
            };
            if (::lstat(child.constData(), &st) != 0)
                continue;
            if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
                total += qint64(st.st_size);
            } else if (S_ISDIR(st.st_mode)) {
                total += qint64(st.st_size);
                folders.append(child);
            }
        }
    }
    return total;
}

bool uncompressZipped(const QString &source, const QString &destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray input = in.readAll();
    in.close();
    if (input.isEmpty() || destination.isEmpty())
        return false;

    z_stream stream {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    // 15 window bits plus 32: a zlib or a gzip header, whichever the data has.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return false;

    // The output goes straight to a save file, which only replaces the destination once the
    // whole stream has been inflated: a broken source leaves nothing behind, and a large
    // output never has to fit in memory.
    QSaveFile out(destination);
    bool ok = out.open(QIODevice::WriteOnly);
    const qsizetype chunk
        = qBound(qsizetype(16 * 1024), input.size() + input.size() / 2, qsizetype(4 * 1024 * 1024));
    QByteArray buffer(chunk, Qt::Uninitialized);
    qsizetype consumed = 0;
    int status = Z_OK;
    while (ok && status != Z_STREAM_END) {
        const qsizetype left = input.size() - consumed;
        if (stream.avail_in == 0 && left > 0) {
            const uInt take = uInt(qMin<qsizetype>(left, 1 << 30));
            stream.next_in
                = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData())) + consumed;
            stream.avail_in = take;
            consumed += take;
        }
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_SYNC_FLUSH);
        // Z_BUF_ERROR: no input left while the stream is unfinished, so it was cut short.
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false;
            break;
        }
        const qsizetype produced = buffer.size() - stream.avail_out;
        if (produced > 0 && out.write(buffer.constData(), produced) != produced)
            ok = false;
    }
    inflateEnd(&stream);
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

QString safeFileStem(const QString &text)
{
    QString stem;
    stem.reserve(text.size());
    for (const QChar c : text) {
        const bool plain = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_')
            || c == QLatin1Char('-');
        stem += plain ? c : QLatin1Char('_');
    }
    return stem.isEmpty() ? QStringLiteral("0") : stem;
}

} // namespace QDV
