/*
 * Gathers stateless helpers for download bookkeeping: digests, size texts, folders, dates and disk
 * space. Sizes travel as text, so getFileSizeString and getFileSizeNumber convert in opposite
 * directions, both reading digits through leadingFloat. The folder helpers create what they name
 * through madePath, and the disk-space calls share readStorage, which looks at the volume holding
 * the Documents folder.
 */
#include "CommonHelper.h"

#include "DownloadLog.h"

#include "common/Hash.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

// The number a text starts with, as the platform's floatValue reads it: blanks skipped, then
// as much of a decimal number as there is; 0 when there is none. Sizes are written with a
// point whatever the user's locale, so they are read in the C locale.
float leadingFloat(const QString &text)
{
    // Made on the first call and kept for the life of the process, so parsing does not build a
    // locale each time.
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return 0.0f;
    char *end = nullptr;
    // Parsing stops at the first character that cannot belong to the number, so "1.50M" gives 1.5.
    const float value = strtof_l(bytes.constData(), &end, cLocale);
    if (end == bytes.constData())
        return 0.0f;
    return value;
}

QString madePath(const QString &path)
{
    QDir().mkpath(path);
    return path;
}

bool readStorage(QStorageInfo &info)
{
    info = QStorageInfo(CommonHelper::getDocumentPath());
    if (info.isValid() && info.isReady() && info.bytesTotal() > 0)
        return true;
    // The logged code is only the validity flag: 1 means a volume was found but is not ready or
    // reports no size, 0 that none was found.
    qCInfo(lcDownload, "Error Obtaining System Memory Info: Domain = %s, Code = %d", "QStorageInfo",
           int(info.isValid()));
    return false;
}

} // namespace

QString CommonHelper::md5StringForData(const QByteArray &data)
{
    const QByteArray digest = Hash::md5Bytes(data);
    return Hash::stringFromBytes(reinterpret_cast<const unsigned char *>(digest.constData()),
                                 digest.size());
}

QString CommonHelper::md5StringForString(const QString &text)
{
    return Hash::md5String(text);
}

// Takes a plain byte count as text: "1536" gives "1.50K" and "1572864" gives "1.50M". The unit is
// chosen before rounding, so "1048575" gives "1024.00K".
QString CommonHelper::getFileSizeString(const QString &size)
{
    const float v = leadingFloat(size);
    if (v >= 1024.0f * 1024.0f)
        return QString::asprintf("%1.2fM", double(v / 1024.0f / 1024.0f));
    // Negated so that a NaN, which fails every comparison, ends in the B branch.
    if (!(v >= 1024.0f))
        return QString::asprintf("%1.2fB", double(v));
    return QString::asprintf("%1.2fK", double(v / 1024.0f));
}

// Looks for M, then K, then B, and multiplies the number before the first one found: "1.50K" gives
// 1.5 * 1024 = 1536. Without a unit the number is taken as bytes. A size that went through
// getFileSizeString comes back only to its two decimals.
float CommonHelper::getFileSizeNumber(const QString &size)
{
    const QString head = size.left(1000);
    for (const auto &[unit, factor] :
         {std::pair<QChar, float> {u'M', 1024.0f * 1024.0f}, {u'K', 1024.0f}, {u'B', 1.0f}}) {
        const qsizetype at = head.indexOf(unit);
        if (at >= 0)
            return leadingFloat(size.left(at)) * factor;
    }
    return leadingFloat(size);
}

QString CommonHelper::getDocumentPath()
{
    return platform::Paths::documents();
}

QString CommonHelper::getTargetPathWithBasepath(const QString &name, const QString &subpath)
{
    return madePath(getDocumentPath() + '/' + name + '/' + subpath);
}

// Keeps the order of the sub-folders and creates each one along the way.
QStringList CommonHelper::getTargetFloderPathWithBasepath(const QString &name,
                                                          const QStringList &subpathArr)
{
    QStringList paths;
    for (const QString &sub : subpathArr)
        paths.append(getTargetPathWithBasepath(name, sub));
    return paths;
}

QList<FileModelPtr> CommonHelper::getAllFinishFilesListWithPatharr(const QStringList &dirPathArr)
{
    QList<FileModelPtr> files;
    for (const QString &folder : dirPathArr) {
        QDir dir(folder);
        // Ends the whole scan, not just this folder; files gathered from earlier folders are still
        // returned.
        if (!dir.exists() || !QFileInfo(folder).isReadable())
            break;
        // Sizes come from the file system: reading each file whole to count it would cost
        // its whole size in memory and time.
        const QFileInfoList entries = dir.entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &entry : entries) {
            auto file = std::make_shared<FileModel>();
            file->fileName = entry.fileName();
            file->targetPath = folder + '/' + entry.fileName();
            // Sub-folders are listed too, with a size of 0 and so the text "0.00B".
            file->fileSize = getFileSizeString(QString::number(entry.isDir() ? 0 : entry.size()));
            files.append(file);
        }
    }
    return files;
}

QString CommonHelper::getTempFolderPathWithBasepath(const QString &name)
{
    return madePath(getDocumentPath() + '/' + name + QStringLiteral("/Temp"));
}

// True for a folder as well as a file.
bool CommonHelper::isExistFile(const QString &fileName)
{
    return !fileName.isEmpty() && QFileInfo::exists(fileName);
}

// A fraction, not a percentage: 512 of 2048 gives 0.25. totalSize must not be 0, as nothing here
// guards the division.
float CommonHelper::getProgress(float totalSize, float currentSize)
{
    return currentSize / totalSize;
}

// The year is only a carrier, so results compare correctly only within one calendar year: "12-31"
// always sorts after "01-01".
QDateTime CommonHelper::makeDate(const QString &text)
{
    // Qt reads a date without a year in 1900, which has no 29 February; the year 2000 has one.
    const QDateTime date = QDateTime::fromString(QStringLiteral("2000-") + text,
                                                 QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    qCInfo(lcDownload).noquote() << (date.isValid() ? date.toString(Qt::ISODate)
                                                    : QStringLiteral("(null)"));
    return date;
}

// Drops the year, so text read by makeDate is written back in the same form. An invalid date gives
// an empty text.
QString CommonHelper::dateToString(const QDateTime &date)
{
    return date.toLocalTime().toString(QString::fromLatin1(timeFormat));
}

// Returns 0 when the volume cannot be read, which a caller cannot tell from a full disk.
quint64 CommonHelper::getFreeDiskspace()
{
    QStorageInfo info;
    if (!readStorage(info))
        return 0;
    // Single precision on purpose: the sizes are read as the platform hands them over.
    const quint64 total = quint64(float(info.bytesTotal()));
    // Counts the bytes open to the current user, which can be fewer than all free ones.
    const quint64 free = quint64(float(info.bytesAvailable()));
    // Shifting by 20 divides by 1048576, so 5368709120 bytes are logged as 5120 MiB.
    qCInfo(lcDownload, "Memory Capacity of %llu MiB with %llu MiB Free memory available.",
           static_cast<unsigned long long>(total >> 20),
           static_cast<unsigned long long>(free >> 20));
    return free;
}

quint64 CommonHelper::getTotalDiskspace()
{
    QStorageInfo info;
    if (!readStorage(info))
        return 0;
    return quint64(float(info.bytesTotal()));
}

QString CommonHelper::getDiskSpaceInfo()
{
    QStorageInfo info;
    if (!readStorage(info))
        return {};
    const double free = double(float(info.bytesAvailable()));
    const double total = double(float(info.bytesTotal()));
    // A GB here is 1024 * 1024 * 1024 bytes, so 53687091200 shows as 50.00.
    return QString::asprintf("%.2f GB 可用/总共 %.2f GB", free / 1024 / 1024 / 1024,
                             total / 1024 / 1024 / 1024);
}
