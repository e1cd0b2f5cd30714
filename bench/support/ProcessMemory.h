#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace benchsupport {

// A field of /proc/self/status in kB ("VmRSS:", "VmHWM:"), 0 where it cannot be read.
inline long statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Peak memory is only fair in a process of its own: runs `program --memory which count` and
// reads the two numbers it prints (live cells, then peak kB).
inline QList<long> childRun(const QString &program, const QString &which, int count)
{
    QProcess child;
    child.start(program, {QStringLiteral("--memory"), which, QString::number(count)});
    child.waitForFinished(-1);
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    return {parts.value(0).toLong(), parts.value(1).toLong()};
}

} // namespace benchsupport
