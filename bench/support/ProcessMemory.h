#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "Summary.h"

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

// Run in a process of its own: makes one scene of `count` rows, scrolls through it and prints
// the scene's live row widgets (`liveCells`) and the peak memory above its start, in kB.
template<class Scene, class LiveCells> int printSceneMemory(int count, LiveCells liveCells)
{
    const long before = statusKb("VmRSS:");
    Scene scene(count);
    scene.scrollThrough();
    std::printf("%d %ld\n", int(liveCells(scene)), statusKb("VmHWM:") - before);
    return 0;
}

// Peak memory is only fair in a process of its own: runs `program --memory which count`
// `runs` times (once in the quick mode) and gives the medians of the two numbers it prints (live
// cells, then peak kB).
inline QList<long> childRun(const QString &program, const QString &which, int count, int runs = 5)
{
    std::vector<double> cells;
    std::vector<double> peak;
    for (int i = 0; i < benchsupport::runs(runs); ++i) {
        QProcess child;
        child.start(program, {QStringLiteral("--memory"), which, QString::number(count)});
        child.waitForFinished(-1);
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || parts.size() < 2)
            return {-1, -1};
        cells.push_back(parts.value(0).toDouble());
        peak.push_back(parts.value(1).toDouble());
    }
    return {long(median(cells)), long(median(peak))};
}

// Reports how our list compares with a bare QListView scrolling the same rows: time and peak
// memory at `rows` (each scene measured in processes of their own), and how many cell widgets
// stay alive at `rows` and at `otherRows`, which shows whether that count grows with the list.
inline void printScrollComparison(const char *ours, double oursMs, double listMs,
                                  const QString &oursScene, int rows, int otherRows,
                                  double timeLimit, double memoryLimit)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QList<long> oursMem = childRun(self, oursScene, rows);
    const QList<long> listMem = childRun(self, QStringLiteral("list"), rows);
    const QList<long> other = childRun(self, oursScene, otherRows, 1);
    Summary &summary = Summary::instance();
    summary.ratio(Summary::format("scroll time, %s / QListView, %d rows", ours, rows), oursMs,
                  listMs, timeLimit);
    summary.ratio(Summary::format("peak memory, %s / QListView, %d rows", ours, rows),
                  double(oursMem.value(1)), double(listMem.value(1)), memoryLimit, "kB");
    const bool flat = oursMem.value(0) > 0 && other.value(0) == oursMem.value(0);
    summary.add(Summary::format("live cell widgets at %d and %d rows", rows, otherRows),
                Summary::format("%ld and %ld", oursMem.value(0), other.value(0)), "equal",
                flat ? "ok" : "OVER");
}

} // namespace benchsupport
