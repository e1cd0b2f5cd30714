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

// The most one 206 holds in the "short" behaviour.
constexpr qint64 partBytes = 400000;
// The version the stored bytes of the "changed" rows came from.
inline const QByteArray oldValidator = "\"old-version\"";

// One table of server behaviours: how the server answers, what is stored before (and the full
// size and version recorded with it, 0 and empty for none), how many requests the download
// makes, whether it completes, and whether a later normal answer completes what a failure kept.
inline void behaviourRows()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("garbage");
    QTest::addColumn<qint64>("recorded");
    QTest::addColumn<QByteArray>("validator");
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<bool>("resumes");
    const QByteArray none;
    QTest::newRow("206 from zero") << "file" << 0ll << false << 0ll << none << 1 << true << false;
    QTest::newRow("206 resumed") << "file" << 1000ll << false << 0ll << none << 1 << true << false;
    QTest::newRow("200 after a partial")
        << "norange" << 1000ll << true << 0ll << none << 1 << true << false;
    QTest::newRow("416 when complete")
        << "file" << servedSize << false << 0ll << none << 1 << true << false;
    QTest::newRow("416 longer than served")
        << "file" << servedSize + 10 << false << 0ll << none << 1 << false << false;
    QTest::newRow("404 page") << "404" << 1000ll << false << 0ll << none << 1 << false << true;
    QTest::newRow("500 page") << "500" << 1000ll << false << 0ll << none << 1 << false << true;
    QTest::newRow("no Content-Length")
        << "nolength" << 0ll << false << 0ll << none << 1 << true << false;
    QTest::newRow("no Content-Length resumed")
        << "nolength" << 1000ll << false << 0ll << none << 1 << true << false;
    QTest::newRow("cut mid-body, then resumed")
        << "cut" << 0ll << false << 0ll << none << 1 << false << true;
    // A 206 may hold less than an open range asked for; the rest is asked for in turn.
    const int parts = int((servedSize + partBytes - 1) / partBytes);
    QTest::newRow("short 206") << "short" << 0ll << false << 0ll << none << parts << true << false;
    QTest::newRow("short 206 resumed")
        << "short" << 1000ll << false << 0ll << none
        << int((servedSize - 1000 + partBytes - 1) / partBytes) << true << false;
    // The stored bytes are of an older version of another size, and the server ignores
    // If-Range: its 206 names the new total, so the download starts again from 0.
    QTest::newRow("changed total")
        << "noifrange" << 1000ll << true << servedSize + 4096 << oldValidator << 2 << true << false;
    // An older version of the same size: the server sees If-Range and answers the whole file.
    QTest::newRow("changed validator, same size")
        << "file" << 1000ll << true << servedSize << oldValidator << 1 << true << false;
    QTest::newRow("206 from byte 0")
        << "from0" << 1000ll << true << 0ll << none << 1 << true << false;
    QTest::newRow("206 from another byte")
        << "from5" << 1000ll << false << 0ll << none << 1 << false << true;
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
    if (mode == "short")
        reply.partBytes = partBytes;
    reply.ignoreIfRange = mode == "noifrange";
    if (mode == "from0")
        reply.partFrom = 0;
    if (mode == "from5")
        reply.partFrom = 5;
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

// The row of behaviourRows() the running test function was called with, in the columns' order.
struct Behaviour
{
    QString mode;
    qint64 stored;
    bool garbage;
    qint64 recorded;
    QByteArray validator;
    int requests;
    bool completes;
    bool resumes;

    static Behaviour fetch()
    {
        QFETCH(QString, mode);
        QFETCH(qint64, stored);
        QFETCH(bool, garbage);
        QFETCH(qint64, recorded);
        QFETCH(QByteArray, validator);
        QFETCH(int, requests);
        QFETCH(bool, completes);
        QFETCH(bool, resumes);
        return {mode, stored, garbage, recorded, validator, requests, completes, resumes};
    }
};

// The served file's next version: as long, other bytes, modified an hour later, so that its
// ETag and its Last-Modified both differ from the first version's.
inline QByteArray otherVersionBytes()
{
    QByteArray bytes = servedBytes();
    for (char &c : bytes)
        c = char(c ^ 0x5a);
    return bytes;
}

inline bool writeOtherVersion(const QString &path, const QString &first)
{
    if (!writeFile(path, otherVersionBytes()))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(QFileInfo(first).lastModified().addSecs(3600),
                            QFileDevice::FileModificationTime);
}

// A download of the first version cut part-way, then resumed while the server has that version
// or the next one of the same size. Columns: the server names versions by Last-Modified alone
// (no ETag); it serves the next version; it answers the range whatever If-Range names; all of
// the first version was stored before the resume, so that the range asks past the end (416);
// the resume's answer belongs to another version and the download starts again from byte 0.
inline void versionRows()
{
    QTest::addColumn<bool>("lastModifiedOnly");
    QTest::addColumn<bool>("newVersion");
    QTest::addColumn<bool>("ignoreIfRange");
    QTest::addColumn<bool>("wholeStored");
    QTest::addColumn<bool>("refetched");
    QTest::newRow("ETag, same version: resumed") << false << false << true << false << false;
    QTest::newRow("ETag, new version, If-Range honoured: 200")
        << false << true << false << false << false;
    QTest::newRow("ETag, new version, If-Range ignored: 206")
        << false << true << true << false << true;
    QTest::newRow("ETag, same version, all stored: 416") << false << false << true << true << false;
    QTest::newRow("ETag, new version, all stored: 416") << false << true << true << true << true;
    QTest::newRow("Last-Modified, same version: resumed")
        << true << false << true << false << false;
    QTest::newRow("Last-Modified, new version, If-Range honoured: 200")
        << true << true << false << false << false;
    QTest::newRow("Last-Modified, new version, If-Range ignored: 206")
        << true << true << true << false << true;
    QTest::newRow("Last-Modified, new version, all stored: 416")
        << true << true << true << true << true;
}

// The row of versionRows() the running test function was called with.
struct VersionCase
{
    bool lastModifiedOnly;
    bool newVersion;
    bool ignoreIfRange;
    bool wholeStored;
    bool refetched;

    static VersionCase fetch()
    {
        QFETCH(bool, lastModifiedOnly);
        QFETCH(bool, newVersion);
        QFETCH(bool, ignoreIfRange);
        QFETCH(bool, wholeStored);
        QFETCH(bool, refetched);
        return {lastModifiedOnly, newVersion, ignoreIfRange, wholeStored, refetched};
    }

    // The server's answer for the file at `path` as this row has it behave.
    testsupport::LoopbackServer::Reply reply(const QString &path) const
    {
        testsupport::LoopbackServer::Reply r = testsupport::LoopbackServer::fileReply(path);
        r.noETag = lastModifiedOnly;
        r.ignoreIfRange = ignoreIfRange;
        return r;
    }

    // The first download, cut part-way.
    testsupport::LoopbackServer::Reply cutReply(const QString &path) const
    {
        testsupport::LoopbackServer::Reply r = reply(path);
        r.cutAfter = breakAt;
        return r;
    }

    QByteArray finalBytes() const { return newVersion ? otherVersionBytes() : servedBytes(); }

    // The downloaded file is the version the server has now, byte for byte.
    void verifyFile(const QByteArray &held) const
    {
        const QByteArray spliced = servedBytes().left(breakAt) + otherVersionBytes().mid(breakAt);
        const char *what = held == spliced ? "the first version's head before the next one's tail"
            : held == servedBytes()        ? "the first version"
            : held == otherVersionBytes()  ? "the next version"
                                           : "bytes of neither version";
        QVERIFY2(held == finalBytes(), what);
    }

    // The requests of both downloads: the first from byte 0; the resume from what was stored,
    // naming the first version (its ETag, else its Last-Modified date); and, when the answer
    // was another version's, one more from byte 0 that names none.
    void verifyRequests(const QList<wire::WireRequest> &requests) const
    {
        QCOMPARE(requests.size(), refetched ? 3 : 2);
        QCOMPARE(requests.at(0).header("Range"), QByteArray("bytes=0-"));
        QCOMPARE(requests.at(0).header("If-Range"), QByteArray());
        const wire::WireRequest resume = requests.at(1);
        QCOMPARE(resume.header("Range"),
                 "bytes=" + QByteArray::number(wholeStored ? servedSize : breakAt) + '-');
        QVERIFY(!resume.header("If-Range").isEmpty());
        QCOMPARE(resume.header("If-Range").startsWith('"'), !lastModifiedOnly);
        if (!refetched)
            return;
        QCOMPARE(requests.at(2).header("Range"), QByteArray("bytes=0-"));
        QCOMPARE(requests.at(2).header("If-Range"), QByteArray());
    }
};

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
