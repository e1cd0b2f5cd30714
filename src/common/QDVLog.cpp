/*
 * Appends error records to log.txt in Documents and moves a full log aside to log.1.txt. writefile
 * does the whole job under logMutex: it opens the existing log, begins one with a heading if none
 * opens, rotates it once it has reached the size limit, then appends the text below a header of
 * time, token, version, device and user. A step that fails drops the record silently. The cached
 * folder and the size limit are shared state, touched only under that mutex.
 */
#include "QDVLog.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace QDV {

namespace {

QMutex logMutex;
qint64 logRotationSize = 5 * 1024 * 1024;

bool beginLog(const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QString::fromUtf8("错误日志\n").toUtf8());
    return file.commit();
}

// The values go in through one arg call and text is joined on afterwards, so a "%1" inside the
// token or the error text is written as it stands.
QString logRecord(const QString &text)
{
    const QDateTime now = platform::Clock::instance().currentDateTime().toLocalTime();
    const QDate d = now.date();
    const QTime t = now.time();
    const QString time = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", d.year(), d.month(),
                                           d.day(), t.hour(), t.minute(), t.second());
    const QString token = PublicData::share().tokenid;
    const QString userId = platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    const platform::DeviceFacts &device = platform::DeviceFacts::instance();
    static const QString format = QString::fromUtf8(
        "\n时间:%1\n手机token值:%2\napp版本号:%3\n手机类型:%4\n用户的uid:%5\n具体错误详情:\n");
    return format.arg(time, token, device.shortVersion(), device.phoneFamily(), userId) + text;
}

// The log's folder, worked out once per home rather than for every record.
QString logFolder(bool create)
{
    // These statics have no lock of their own: writefile holds logMutex when it calls here. With
    // create set, the cache is skipped and the Documents path is asked for again.
    static QString home;
    static QString folder;
    const QString current = platform::Paths::home();
    if (create || current != home) {
        folder = platform::Paths::documents();
        home = current;
    }
    return folder;
}

} // namespace

QString getLogPath()
{
    return platform::Paths::documents() + QStringLiteral("/log.txt");
}

QString getRotatedLogPath()
{
    return platform::Paths::documents() + QStringLiteral("/log.1.txt");
}

void setLogRotationSize(qint64 bytes)
{
    QMutexLocker lock(&logMutex);
    logRotationSize = bytes;
}

void writefile(const QString &text)
{
    QMutexLocker lock(&logMutex);
    QString path = logFolder(false) + QStringLiteral("/log.txt");
    QFile file(path);
    // Appending never creates the file: a new log begins with its heading, written whole.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly)) {
        if (!beginLog(path)) {
            // The folder may have gone since it was last seen; make it once more.
            path = logFolder(true) + QStringLiteral("/log.txt");
            if (!beginLog(path))
                return;
        }
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return;
    } else if (file.size() >= logRotationSize) {
        file.close();
        const QString older = logFolder(false) + QStringLiteral("/log.1.txt");
        // QFile::rename does not replace an existing file, so the older log has to go first.
        QFile::remove(older);
        // When the log cannot move aside it keeps growing rather than losing records.
        if (QFile::rename(path, older) && !beginLog(path))
            return;
        // The file object still names log.txt, which is now the new log, or the old one if the
        // rename failed.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::ExistingOnly))
            return;
    }
    file.write(logRecord(text).toUtf8());
}

QString getNetWorkStates()
{
    return platform::DeviceFacts::instance().networkState();
}

} // namespace QDV
