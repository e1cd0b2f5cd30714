#pragma once

#include "FileModel.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Path, size, date, digest and disk-space routines of the queued download manager. Folders
// live under the application's Documents folder: Documents/base/sub-folder for finished
// files and Documents/base/Temp for partial data.
class CommonHelper
{
public:
    CommonHelper() = delete;

    static QString md5StringForData(const QByteArray &data);
    static QString md5StringForString(const QString &text);

    // "1.50K": the count as a single-precision number, in B below 1024, K below 1 MiB, else M.
    static QString getFileSizeString(const QString &size);
    // The byte count a size text stands for ("1.50M" is 1572864).
    static float getFileSizeNumber(const QString &size);

    static QString getDocumentPath();
    // Documents/base/sub, made when missing (a failure is ignored).
    static QString getTargetPathWithBasepath(const QString &name, const QString &subpath);
    static QStringList getTargetFloderPathWithBasepath(const QString &name,
                                                       const QStringList &subpathArr);
    // One record per entry of each folder in order, sizes from the file system; the scan
    // stops at the first folder that is missing or cannot be listed.
    static QList<FileModelPtr> getAllFinishFilesListWithPatharr(const QStringList &dirPathArr);
    // Documents/base/Temp, made when missing (a failure is ignored).
    static QString getTempFolderPathWithBasepath(const QString &name);
    static bool isExistFile(const QString &fileName);
    static float getProgress(float totalSize, float currentSize);

    // "MM-dd HH:mm:ss" in local time, read as a day of the year 2000 (a leap year, so
    // "02-29" reads); invalid when the text has not that form.
    static QDateTime makeDate(const QString &text);
    static QString dateToString(const QDateTime &date);

    static quint64 getFreeDiskspace();
    static quint64 getTotalDiskspace();
    // "%.2f GB 可用/总共 %.2f GB"; the null text when the file system cannot be read.
    static QString getDiskSpaceInfo();

    // "MM-dd HH:mm:ss", the form of the download times.
    static constexpr const char *timeFormat = "MM-dd HH:mm:ss";
};
