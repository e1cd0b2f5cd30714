#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>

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

// Prints how our list compares with a bare QListView scrolling the same rows: time and peak
// memory at `rows` (each scene measured in a child process), and how many cell widgets stay
// alive at `rows` and at `otherRows`, which shows whether that count grows with the list.
inline void printScrollComparison(const char *ours, double oursMs, double listMs,
                                  const QString &oursScene, int rows, int otherRows)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QList<long> oursMem = childRun(self, oursScene, rows);
    const QList<long> listMem = childRun(self, QStringLiteral("list"), rows);
    const QList<long> other = childRun(self, oursScene, otherRows);
    std::printf("\nscroll time    %s / QListView: %.2f (%.1f ms / %.1f ms, limit 1.5)\n", ours,
                listMs > 0 ? oursMs / listMs : 0.0, oursMs, listMs);
    std::printf("peak memory    %s / QListView: %.2f (%ld kB / %ld kB, limit 1.3)\n", ours,
                listMem.value(1) > 0 ? double(oursMem.value(1)) / listMem.value(1) : 0.0,
                oursMem.value(1), listMem.value(1));
    std::printf("live cell widgets: %ld at %d rows, %ld at %d rows\n", oursMem.value(0), rows,
                other.value(0), otherRows);
}

} // namespace benchsupport
