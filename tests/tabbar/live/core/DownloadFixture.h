#pragma once

#include "LoopbackServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// What the download tests share: a served file, the server behaviours both managers meet, and
// a child process that downloads until it is killed.
namespace downloadtest {

constexpr qint64 servedSize = 1536 * 1024 + 333;
constexpr qint64 breakAt = 300000;

inline QByteArray servedBytes()
{
    QByteArray bytes(servedSize, Qt::Uninitialized);
    for (qint64 i = 0; i < servedSize; ++i)
        bytes[i] = char((i * 31 + i / 4093) & 0xff);
    return bytes;
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline qint64 sizeOf(const QString &path)
{
    return QFileInfo(path).exists() ? QFileInfo(path).size() : -1;
}

// One table of server behaviours: how the server answers, what is stored before, whether the
// download completes, and whether a later normal answer completes what a failure kept.
inline void behaviourRows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<bool>("resumes");
    QTest::newRow("206 from zero") << "file" << 0ll << false << true << false;
    QTest::newRow("206 resumed") << "file" << 1000ll << false << true << false;
    QTest::newRow("200 after a partial") << "norange" << 1000ll << true << true << false;
    QTest::newRow("416 when complete") << "file" << servedSize << false << true << false;
    QTest::newRow("416 longer than served") << "file" << servedSize + 10 << false << false << false;
    QTest::newRow("404 page") << "404" << 1000ll << false << false << true;
    QTest::newRow("500 page") << "500" << 1000ll << false << false << true;
    QTest::newRow("no Content-Length") << "nolength" << 0ll << false << true << false;
    QTest::newRow("no Content-Length resumed") << "nolength" << 1000ll << false << true << false;
    QTest::newRow("cut mid-body, then resumed") << "cut" << 0ll << false << false << true;
}

inline testsupport::LoopbackServer::Reply replyFor(const QString &mode, const QString &file)
{
    using testsupport::LoopbackServer;
    const QString page = "<html><body><div>服务器错误</div></body></html>";
    if (mode == "404")
        return LoopbackServer::html(page, 404);
    if (mode == "500")
        return LoopbackServer::html(page, 500);
    LoopbackServer::Reply reply = LoopbackServer::fileReply(file);
    reply.ignoreRange = mode == "norange";
    reply.noContentLength = mode == "nolength";
    if (mode == "cut")
        reply.cutAfter = breakAt;
    if (mode == "stall")
        reply.stallAfter = breakAt;
    return reply;
}

// What the table's stored bytes are: a prefix of the served file, or bytes of another file.
inline QByteArray storedBytes(qint64 stored, bool garbage)
{
    const QByteArray served = servedBytes();
    if (!garbage)
        return stored <= served.size() ? served.left(stored)
                                       : served + QByteArray(stored - served.size(), 'Z');
    return QByteArray(stored, 'Z');
}

// Starts this test binary as a child that downloads (`role` and its arguments), with the
// application home `home`.
inline QProcess *startChild(const QStringList &arguments, const QString &home,
                            const QString &server, QObject *parent)
{
    auto *child = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VELMORA_HOME", home);
    env.insert("VELMORA_SERVER", server);
    child->setProcessEnvironment(env);
    child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->start(QCoreApplication::applicationFilePath(), QStringList {"--child"} + arguments);
    return child;
}

} // namespace downloadtest
