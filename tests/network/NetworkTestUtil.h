/*
 * Lets tests of server calls see what a completion received, through a shared Outcome that the
 * recorder fills, and what the error log holds, by finding its records by their marker text.
 */
#pragma once

#include "common/QDV.h"
#include "network/QDVCallBack.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <QVariant>
#include <memory>

// What a completion received, and how often, for tests of server calls.
struct Outcome
{
    int calls = 0;
    QVariant result;
    bool success = false;
    // Starts true, so it tells something only once calls is above zero.
    bool onGuiThread = true;
};

inline QDVCallBack recorder(const std::shared_ptr<Outcome> &outcome)
{
    // The copied shared pointer keeps the Outcome alive for a completion that comes after the test
    // has let go of its own.
    return [outcome](const QVariant &result, bool success) {
        ++outcome->calls;
        outcome->result = result;
        outcome->success = success;
        outcome->onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    };
}

// Records in the error log so far.
inline int logRecords()
{
    QFile file(QDV::getLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return int(QString::fromUtf8(file.readAll()).count(QString::fromUtf8("具体错误详情:")));
}

inline QString lastLogRecord()
{
    QFile file(QDV::getLogPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    const QString marker = QString::fromUtf8("具体错误详情:\n");
    const qsizetype at = text.lastIndexOf(marker);
    // Without a marker, at is -1 and the result is empty, as for a log that cannot be opened.
    return at < 0 ? QString() : text.mid(at + marker.size());
}
