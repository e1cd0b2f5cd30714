/*
 * Runs the shared HSDownloadManager against a loopback server and checks three things: the states
 * and progress its blocks receive, the requests that reach the server, and the bytes left on disk.
 * A test usually sets the server's reply, starts a transfer with track(), waits in ended() or
 * watches the cached file grow, and then compares. The manager is one object for the whole
 * process, so init() and cleanup() bring it, the server and the clock back to a known state around
 * each test. The same executable also serves as the child process that the restart test kills and
 * starts again.
 */
#include "DownloadFixture.h"
#include "LoopbackServer.h"
#include "TestHome.h"

#include "common/PropertyList.h"
#include "platform/core/Clock.h"
#include "tabbar/live/core/HSDownloadManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>
#include <cmath>
#include <memory>

using testsupport::LoopbackServer;
using namespace downloadtest;

namespace {

// What one download reported.
struct Reports
{
    // Kept in order of arrival and as plain numbers, so that a whole run can be compared with one
    // list.
    QList<int> states;
    // This list and the next two gain one entry per progress call, so the same index in all three
    // belongs to the same report.
    QList<qint64> received;
    QList<qint64> expected;
    QList<double> progress;
};

// The blocks share ownership of the record, so it outlives the test function if the manager still
// holds them. The record may already have entries on return, because download() can report a state
// before it returns. A second call for an address in transfer toggles that transfer instead of
// starting another.
std::shared_ptr<Reports> track(const QString &url)
{
    auto reports = std::make_shared<Reports>();
    HSDownloadManager::sharedInstance().download(
        url,
        [reports](qint64 received, qint64 expected, double progress) {
            reports->received.append(received);
            reports->expected.append(expected);
            reports->progress.append(progress);
        },
        [reports](DownloadState state) { reports->states.append(int(state)); });
    return reports;
}

// Keeps the event loop running while it waits and gives false on a timeout. It looks for an end
// state anywhere in the list, so a record that has already ended returns at once; waiting for a
// new transfer needs that transfer's own record.
bool ended(const std::shared_ptr<Reports> &r)
{
    // A whole download under the sanitizers on a busy machine can take seconds.
    return QTest::qWaitFor(
        [r] {
            return r->states.contains(DownloadStateCompleted)
                || r->states.contains(DownloadStateFailed);
        },
        testsupport::kWorkWaitMs);
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function and each of
// its data rows. The slots ending in _data supply the rows for the function of the same name.
class TestHSDownload : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoopbackServer> m_server;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_other; // the served file's next version, as long
    QString m_url;
    // The same object in every test: transfers, blocks and the random source carry over unless
    // they are reset.
    HSDownloadManager &manager = HSDownloadManager::sharedInstance();

    // Worked out on each call, because init() asks for a fresh home before every test.
    QString cached() const { return HSDownloadManager::fileOf(m_url); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackServer>();
        m_file = m_dir.filePath("clip.mp4");
        QVERIFY(writeFile(m_file, servedBytes()));
        m_other = m_dir.filePath("clip-next.mp4");
        QVERIFY(writeOtherVersion(m_other, m_file));
        m_url = m_server->baseUrl() + "media/clip.mp4";
    }

    void init()
    {
        testsupport::useFreshHome(m_server->baseUrl());
        m_server->clearRequests();
        m_server->clearReplies();
        m_server->setReply("media/clip.mp4", LoopbackServer::fileReply(m_file));
        // Two tests install a source that refers to a list local to them. It has to be gone before
        // the next test draws an identifier, or the draw would read a list that no longer exists.
        manager.setRandomSource(nullptr);
    }

    void cleanup()
    {
        // Gives deleteAllFile() a folder to work on, whatever the test left behind.
        QDir().mkpath(HSDownloadManager::cacheDirectory());
        // Some tests end with a stalled transfer still open. It has to stop here, or it would go
        // on writing and reporting during the next test.
        manager.deleteAllFile();
        QCOMPARE(manager.taskCount(), 0);
        platform::Clock::instance().setManual(false);
    }

    void serverBehaviours_data() { behaviourRows(); }
    void serverBehaviours()
    {
        // The names bind by position, so they must follow the order of the fields in Behaviour.
        // Swapping two fields of the same type would still compile and change what the rows mean.
        const auto [mode, stored, garbage, recorded, validator, requests, completes, resumes]
            = Behaviour::fetch();
        // Kept until the end, to compare with the file after an answer that could not be used.
        const QByteArray before = storedBytes(stored, garbage);
        if (stored > 0) {
            QDir().mkpath(HSDownloadManager::cacheDirectory());
            QVERIFY(writeFile(cached(), before));
        }
        const QString key = HSDownloadManager::keyOf(m_url);
        // The size and the validator live in separate lists under the same key, so a row can have
        // either one without the other.
        if (recorded > 0)
            QVERIFY(PropertyList::write(HSDownloadManager::totalLengthFile(),
                                        QVariantMap {{key, recorded}}));
        if (!validator.isEmpty())
            QVERIFY(PropertyList::write(HSDownloadManager::validatorFile(),
                                        QVariantMap {{key, QString::fromLatin1(validator)}}));
        m_server->setReply("media/clip.mp4", replyFor(mode, m_file));

        auto reports = track(m_url);
        // No event loop has run yet, so the start must be reported from inside download(). The
        // default of -1 turns an empty list into a failed comparison instead of an access out of
        // range.
        QCOMPARE(reports->states.value(0, -1), int(DownloadStateStart));
        QVERIFY(ended(reports));
        QCOMPARE(m_server->count(), requests);
        // first() needs a list that is not empty, so every row must expect at least one request.
        const wire::WireRequest first = m_server->requests().first();
        // The range is sent even when nothing is stored: 0 stored bytes give "bytes=0-", 1000 give
        // "bytes=1000-".
        QCOMPARE(first.header("Range"), "bytes=" + QByteArray::number(stored) + '-');
        QCOMPARE(first.header("If-Range"), validator);
        // Nothing was reported complete before the whole file was there.
        QCOMPARE(reports->states.count(DownloadStateCompleted), completes ? 1 : 0);
        // With an unknown size of 0, dividing received by expected could give 0 / 0, which is NaN.
        for (double p : std::as_const(reports->progress))
            QVERIFY(!std::isnan(p));
        QCOMPARE(manager.taskCount(), 0);
        if (completes) {
            QCOMPARE(reports->states.last(), int(DownloadStateCompleted));
            QVERIFY(readAll(cached()) == servedBytes());
            QCOMPARE(manager.fileTotalLength(m_url), servedSize);
            QVERIFY(manager.isCompletion(m_url));
            QCOMPARE(manager.progress(m_url), 1.0);
            // The version the file came from is kept for the next resume.
            QVERIFY(!manager.fileValidator(m_url).isEmpty());
            // The validator planted by the row must have been replaced by the one that came with
            // the bytes now stored.
            QVERIFY(manager.fileValidator(m_url) != oldValidator);
            return;
        }
        QCOMPARE(reports->states.last(), int(DownloadStateFailed));
        // What was stored is never spoiled by an answer that could not be used.
        const QByteArray kept = readAll(cached());
        // A cut answer was good up to the break, so its bytes stay and the file holds the first
        // breakAt bytes. Every other failing row must leave the file exactly as it was.
        if (mode == "cut")
            QVERIFY(kept == servedBytes().left(breakAt));
        else
            QVERIFY(kept == before);
        QVERIFY(!manager.isCompletion(m_url));
        if (!resumes)
            return;
        // The server now behaves, and the next attempt must go on from the kept bytes rather than
        // from the start.
        m_server->setReply("media/clip.mp4", LoopbackServer::fileReply(m_file));
        auto again = track(m_url);
        QVERIFY(ended(again));
        QCOMPARE(again->states.last(), int(DownloadStateCompleted));
        QCOMPARE(m_server->last().header("Range"),
                 "bytes=" + QByteArray::number(kept.size()) + '-');
        QVERIFY(readAll(cached()) == servedBytes());
    }

    // Whatever the server answers the resume with, the stored bytes are never followed by
    // another version's.
    void anotherVersionIsNeverSpliced_data() { versionRows(); }
    // Both versions have the same length, so no comparison of sizes can tell them apart. The first
    // transfer breaks off at breakAt, and the second one meets either the same file or the next
    // version.
    void anotherVersionIsNeverSpliced()
    {
        const VersionCase row = VersionCase::fetch();
        m_server->setReply("media/clip.mp4", row.cutReply(m_file));
        auto first = track(m_url);
        QVERIFY(ended(first));
        QCOMPARE(first->states.last(), int(DownloadStateFailed));
        QVERIFY(readAll(cached()) == servedBytes().left(breakAt));
        if (row.wholeStored) {
            // All of it arrived, and the size list lost its entry: nothing says it is complete.
            QVERIFY(writeFile(cached(), servedBytes()));
            QVERIFY(PropertyList::write(HSDownloadManager::totalLengthFile(), QVariantMap {}));
        }
        m_server->setReply("media/clip.mp4", row.reply(row.newVersion ? m_other : m_file));
        auto again = track(m_url);
        QVERIFY(ended(again));
        QCOMPARE(again->states.last(), int(DownloadStateCompleted));
        row.verifyFile(readAll(cached()));
        // A failed check inside a helper only leaves the helper. Without this test the function
        // would go on with results already known to be wrong.
        if (QTest::currentTestFailed())
            return;
        row.verifyRequests(m_server->requests());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(manager.fileTotalLength(m_url), servedSize);
        // The version kept is the one the file now holds.
        const QByteArray firstVersion = m_server->requests().at(1).header("If-Range");
        // Request 0 was the cut download and request 1 the resume, whose If-Range carries the
        // first version's validator. The stored validator must still equal it when the file is
        // unchanged, and differ when the new version was fetched.
        QCOMPARE(manager.fileValidator(m_url) == firstVersion, !row.newVersion);
        QVERIFY(!manager.fileValidator(m_url).isEmpty());
    }

    void progressReports()
    {
        auto reports = track(m_url);
        QVERIFY(ended(reports));
        // last() below needs at least one report.
        QVERIFY(!reports->received.isEmpty());
        QCOMPARE(reports->received.last(), servedSize);
        QCOMPARE(reports->expected.last(), servedSize);
        QCOMPARE(reports->progress.last(), 1.0);
        // Received sizes are the file's sizes as it grew.
        QVERIFY(std::is_sorted(reports->received.cbegin(), reports->received.cend()));

        // Without a length or a range the size is unknown until the end: progress 0, never NaN.
        manager.deleteFile(m_url);
        // Both flags are needed: a partial answer names the whole size in Content-Range, so
        // leaving out only the length would still let the size be known. The earlier file was
        // deleted first because a complete one is reported without any transfer.
        LoopbackServer::Reply noLength = LoopbackServer::fileReply(m_file);
        noLength.noContentLength = true;
        noLength.ignoreRange = true;
        m_server->setReply("media/clip.mp4", noLength);
        auto unknown = track(m_url);
        QVERIFY(ended(unknown));
        QCOMPARE(unknown->states.last(), int(DownloadStateCompleted));
        for (int i = 0; i < unknown->progress.size(); ++i) {
            QCOMPARE(unknown->expected.at(i), 0);
            QCOMPARE(unknown->progress.at(i), 0.0);
        }
        // The size the server never stated is recorded from what had arrived by the end.
        QCOMPARE(manager.fileTotalLength(m_url), servedSize);
    }

    void completeFileReportsAtOnce()
    {
        QDir().mkpath(HSDownloadManager::cacheDirectory());
        QVERIFY(writeFile(cached(), servedBytes()));
        QVERIFY(PropertyList::write(HSDownloadManager::totalLengthFile(),
                                    QVariantMap {{HSDownloadManager::keyOf(m_url), servedSize}}));
        // Has to be set before the call that logs it. The text must match exactly, and the test
        // fails if the message does not come.
        QTest::ignoreMessage(QtInfoMsg, "----该资源已下载完成");
        auto reports = track(m_url);
        // Compared without waiting: completion is reported inside the call, with no start before
        // it.
        QCOMPARE(reports->states, QList<int>({DownloadStateCompleted}));
        QVERIFY(reports->received.isEmpty());
        // No transfer exists that could send anything.
        QCOMPARE(manager.taskCount(), 0);
        QCOMPARE(m_server->count(), 0);
    }

    void noAddressCallsNothing()
    {
        auto reports = track(QString());
        QVERIFY(reports->states.isEmpty());
        QCOMPARE(manager.taskCount(), 0);
    }

    // For one address the first call starts, the second suspends and the third resumes. The
    // reports keep going to the blocks of the first call, so the later records stay empty.
    void togglesIgnoreLaterBlocks()
    {
        LoopbackServer::Reply stall = replyFor("stall", m_file);
        m_server->setReply("media/clip.mp4", stall);
        auto first = track(m_url);
        // Pausing only once breakAt bytes are on disk fixes the offset that the resume must ask
        // for.
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        auto second = track(m_url);
        QCOMPARE(first->states, QList<int>({DownloadStateStart, DownloadStateSuspended}));
        QVERIFY(second->states.isEmpty());
        QCOMPARE(manager.taskCount(), 1);
        // Resuming sends a new request, so the reply changed during the pause is the one it gets.
        m_server->setReply("media/clip.mp4", LoopbackServer::fileReply(m_file));
        auto third = track(m_url);
        QVERIFY(ended(first));
        QVERIFY(third->states.isEmpty() && third->received.isEmpty());
        // Started, suspended, started again, completed.
        QCOMPARE(first->states, QList<int>({0, 1, 0, 2}));
        QCOMPARE(m_server->count(), 2);
        QCOMPARE(m_server->last().header("Range"), "bytes=" + QByteArray::number(breakAt) + '-');
        QVERIFY(readAll(cached()) == servedBytes());
    }

    void stallTimesOut()
    {
        // Set before the download, so that its inactivity time is measured on the manual clock
        // from the beginning.
        platform::Clock::instance().setManual(true);
        m_server->setReply("media/clip.mp4", replyFor("stall", m_file));
        auto reports = track(m_url);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        // One millisecond short of the limit nothing may happen; the next single millisecond must
        // end the transfer. No event loop runs in between, so the failure is reported from within
        // advance().
        platform::Clock::instance().advance(HSDownloadManager::inactivitySeconds * 1000 - 1);
        QCOMPARE(reports->states, QList<int>({DownloadStateStart}));
        platform::Clock::instance().advance(1);
        QCOMPARE(reports->states, QList<int>({DownloadStateStart, DownloadStateFailed}));
        QCOMPARE(manager.taskCount(), 0);
        QCOMPARE(sizeOf(cached()), breakAt);
        // A timeout is final: the bytes stay for a later call, but no second request is made by
        // itself.
        QCOMPARE(m_server->count(), 1);
    }

    void deletingStopsTheTransfer()
    {
        m_server->setReply("media/clip.mp4", replyFor("stall", m_file));
        auto first = track(m_url);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        manager.deleteFile(m_url);
        QCOMPARE(manager.taskCount(), 0);
        // sizeOf() gives -1 for a file that does not exist, which keeps it apart from an empty
        // one.
        QCOMPARE(sizeOf(cached()), -1);
        QCOMPARE(manager.fileTotalLength(m_url), 0);
        QCOMPARE(manager.progress(m_url), 0.0);
        QVERIFY(!manager.isCompletion(m_url));
        // A new download of the same address gets nothing of the old one.
        m_server->setReply("media/clip.mp4", LoopbackServer::fileReply(m_file));
        auto second = track(m_url);
        QVERIFY(ended(second));
        QCOMPARE(second->states.last(), int(DownloadStateCompleted));
        QCOMPARE(m_server->last().header("Range"), QByteArray("bytes=0-"));
        QVERIFY(readAll(cached()) == servedBytes());
        // Deleting is silent: the old blocks get neither a failure nor anything from the second
        // transfer.
        QCOMPARE(first->states, QList<int>({DownloadStateStart}));
        QVERIFY(first->received.size() >= 1);

        // Deleting an address without a file changes nothing of the others.
        const QString other = m_server->baseUrl() + "media/other.mp4";
        manager.deleteFile(other);
        QVERIFY(manager.isCompletion(m_url));
    }

    // More transfers than the network stack opens to one host: the ones it holds back wait
    // without a clock and never fail by themselves, however long the others take.
    void moreTransfersThanTheConnectionsOfAHost()
    {
        platform::Clock::instance().setManual(true);
        // 60 bytes are six pieces of 10: five go out in the loop, and the last one completes the
        // six slow files.
        const QByteArray body(60, 'b');
        LoopbackServer::Reply slow = LoopbackServer::raw(body, "video/mp4");
        slow.trickle = true;
        auto urlOf = [this](int i) {
            return m_server->baseUrl() + QString("media/f%1.mp4").arg(i);
        };
        for (int i = 1; i <= 6; ++i)
            m_server->setReply(QString("media/f%1.mp4").arg(i), slow);
        for (int i = 7; i <= 8; ++i)
            m_server->setReply(QString("media/f%1.mp4").arg(i), LoopbackServer::fileReply(m_file));
        QList<std::shared_ptr<Reports>> reports;
        for (int i = 1; i <= 8; ++i)
            reports.append(track(urlOf(i)));
        QCOMPARE(manager.taskCount(), 8);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->tricklingCount(), 6, testsupport::kWorkWaitMs);
        // All eight have reported their start, yet only six requests have arrived. Qt's network
        // stack holds the other two back until a connection is free.
        QCOMPARE(m_server->count(), 6);
        // Longer than the inactivity time twice over, the six kept busy.
        for (int step = 1; step <= 5; ++step) {
            // Each step stops one second short of the limit, so a transfer survives only if bytes
            // arrived since the step before. The two held back get none in all five steps and must
            // still not fail.
            platform::Clock::instance().advance(HSDownloadManager::inactivitySeconds * 1000 - 1000);
            m_server->trickle(body.left(10));
            // Waits until every file has grown, 10 bytes after step 1 and 50 after step 5.
            // Advancing earlier could add two steps together for a transfer whose bytes were not
            // yet handled.
            for (int i = 1; i <= 6; ++i)
                QTRY_COMPARE_WITH_TIMEOUT(sizeOf(HSDownloadManager::fileOf(urlOf(i))), step * 10,
                                          testsupport::kWorkWaitMs);
        }
        for (const auto &r : std::as_const(reports))
            QCOMPARE(r->states, QList<int>({DownloadStateStart}));
        QCOMPARE(m_server->count(), 6);
        // The last piece ends the six slow transfers, which frees connections for files 7 and 8.
        m_server->trickle(body.left(10));
        for (const auto &r : std::as_const(reports)) {
            QVERIFY(ended(r));
            QCOMPARE(r->states, QList<int>({DownloadStateStart, DownloadStateCompleted}));
        }
        QCOMPARE(m_server->count(), 8);
        QCOMPARE(manager.taskCount(), 0);
        QVERIFY(readAll(HSDownloadManager::fileOf(urlOf(1))) == body);
        QVERIFY(readAll(HSDownloadManager::fileOf(urlOf(8))) == servedBytes());
    }

    // A server whose file changes size between every two parts: the stored bytes are dropped
    // once, and the next change ends the transfer as failed rather than going round for ever.
    void aServerThatKeepsChangingItsSize()
    {
        const QString other = m_dir.filePath("other.mp4");
        QVERIFY(writeFile(other, servedBytes() + QByteArray(1000, 'o')));
        // Picks the file for each answer: 0 gives m_file, 1 the file that is 1000 bytes longer, 2
        // m_file again. The total size therefore differs from one answer to the next.
        int answers = 0;
        m_server->clearReplies();
        m_server->setHandler([&](const wire::WireRequest &) {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(answers++ % 2 ? other : m_file);
            reply.partBytes = partBytes;
            // Without this the server could answer a changed version with the whole file, and the
            // transfer would never meet a part of another size.
            reply.ignoreIfRange = true;
            return reply;
        });
        QDir().mkpath(HSDownloadManager::cacheDirectory());
        QVERIFY(writeFile(cached(), QByteArray(1000, 'Z')));
        // The recorded size disagrees with the first answer, which causes the one permitted drop;
        // the second request then starts at byte 0.
        QVERIFY(PropertyList::write(HSDownloadManager::totalLengthFile(),
                                    QVariantMap {{HSDownloadManager::keyOf(m_url), 4242}}));
        auto reports = track(m_url);
        QVERIFY(ended(reports));
        QCOMPARE(reports->states.last(), int(DownloadStateFailed));
        // Dropped once (1000 bytes of another size), then a part of the other file, then a
        // third size: failed there.
        QCOMPARE(m_server->count(), 3);
        QCOMPARE(m_server->requests().at(1).header("Range"), QByteArray("bytes=0-"));
        QVERIFY(readAll(cached()) == (servedBytes() + QByteArray(1000, 'o')).left(partBytes));
        QVERIFY(!manager.isCompletion(m_url));
    }

    // Identifiers are drawn from a range that holds 0: deleting an address that has no
    // transfer must not take the record of the transfer numbered 0.
    void deletingAnAddressWithoutTransferKeepsOthers()
    {
        // One identifier takes three draws: 0 modulo (3 + 4) is 0. The source falls back to 1 when
        // the list runs out, since takeFirst() needs an entry.
        QList<quint32> draws {0, 3, 4};
        manager.setRandomSource([&draws] { return draws.isEmpty() ? 1u : draws.takeFirst(); });
        m_server->setReply("media/clip.mp4", replyFor("stall", m_file));
        auto first = track(m_url);
        QCOMPARE(manager.taskIdentifier(m_url), 0u);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        manager.deleteFile(m_server->baseUrl() + "media/none.mp4");
        QCOMPARE(manager.taskCount(), 1);
        // The transfer still reports to its blocks: a further call pauses it.
        track(m_url);
        QCOMPARE(first->states, QList<int>({DownloadStateStart, DownloadStateSuspended}));
    }

    void deleteAllRemovesTheFolder()
    {
        auto reports = track(m_url);
        QVERIFY(ended(reports));
        manager.deleteAllFile();
        // The folder itself goes, not just its files, so the download that follows also shows that
        // it is made again when needed.
        QVERIFY(!QDir(HSDownloadManager::cacheDirectory()).exists());
        auto again = track(m_url);
        QVERIFY(ended(again));
        QVERIFY(readAll(cached()) == servedBytes());
    }

    void drawnIdentifiersStayDistinct()
    {
        // Read in threes. A sum of 0 leaves the first draw as it is, so 5, 0, 0 gives 5 to the
        // first transfer. The second draws 5 again, finds it taken, and draws 7, 0, 0.
        QList<quint32> draws {5, 0, 0, 5, 0, 0, 7, 0, 0};
        manager.setRandomSource([&draws] { return draws.isEmpty() ? 1u : draws.takeFirst(); });
        m_server->setReply("media/clip.mp4", replyFor("stall", m_file));
        m_server->setReply("media/b.mp4", replyFor("stall", m_file));
        const QString b = m_server->baseUrl() + "media/b.mp4";
        auto one = track(m_url);
        auto two = track(b);
        QCOMPARE(manager.taskIdentifier(m_url), 5u);
        QCOMPARE(manager.taskIdentifier(b), 7u);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(HSDownloadManager::fileOf(b)), breakAt,
                                  testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        // Each transfer reported to its own blocks only.
        QCOMPARE(one->received.last(), breakAt);
        QCOMPARE(two->received.last(), breakAt);
        // r1 modulo (r2 mod 10000 + r3 mod 10000).
        manager.deleteAllFile();
        // The source refers to this list, so assigning to it feeds the next draws. 10007 and 20003
        // leave 7 and 3, and 12345 modulo 10 is 5. That number was the first transfer's, so it is
        // only free because everything was deleted just before.
        draws = {12345, 10007, 20003};
        track(m_url);
        QCOMPARE(manager.taskIdentifier(m_url), 12345u % (7u + 3u));
    }

    void corruptListReadsEmpty()
    {
        QDir().mkpath(HSDownloadManager::cacheDirectory());
        // A list broken off in the middle must count as having no entries, not stop the download.
        QVERIFY(writeFile(HSDownloadManager::totalLengthFile(), "<plist><dict><key>x"));
        QVERIFY(writeFile(cached(), servedBytes().left(1000)));
        QCOMPARE(manager.fileTotalLength(m_url), 0);
        QCOMPARE(manager.progress(m_url), 0.0);
        auto reports = track(m_url);
        QVERIFY(ended(reports));
        QCOMPARE(reports->states.last(), int(DownloadStateCompleted));
        // Rewritten whole.
        QCOMPARE(PropertyList::read(HSDownloadManager::totalLengthFile())
                     .toMap()
                     .value(HSDownloadManager::keyOf(m_url))
                     .toLongLong(),
                 servedSize);
    }

    void restartAfterKill()
    {
        // Both children get the home this process uses, so the second finds the bytes of the first
        // and cached() names the same file here.
        const QString home = qEnvironmentVariable("VELMORA_HOME");
        m_server->setReply("media/clip.mp4", replyFor("stall", m_file));
        QProcess *child = startChild({"hs", m_url}, home, m_server->baseUrl(), this);
        QVERIFY(child->waitForStarted());
        // The child's blocks cannot be seen from here, so the growing file is the sign of its
        // progress. This also needs the bytes to reach the file while the transfer is still open.
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        child->kill(); // SIGKILL: nothing of the child gets to clean up
        // Waiting this way keeps the event loop of this process running, where the server object
        // lives.
        QVERIFY(QTest::qWaitFor([child] { return child->state() == QProcess::NotRunning; },
                                testsupport::kWorkWaitMs));
        // Shows that the child was really killed midway and did not end by itself.
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);

        m_server->setReply("media/clip.mp4", LoopbackServer::fileReply(m_file));
        QProcess *again = startChild({"hs", m_url}, home, m_server->baseUrl(), this);
        QVERIFY(QTest::qWaitFor([again] { return again->state() == QProcess::NotRunning; },
                                testsupport::kWorkWaitMs));
        QCOMPARE(again->exitCode(), 0);
        // The second child knows the offset only from what is on disk, as no memory of the first
        // one is left.
        QCOMPARE(m_server->last().header("Range"), "bytes=" + QByteArray::number(breakAt) + '-');
        QVERIFY(readAll(cached()) == servedBytes());
    }
};

// The child of the restart test: downloads the address and ends 0 when it completes, 1 when it
// fails.
static int runChild(int argc, char **argv)
{
    // The application object comes before the manager is first used, since the transfer depends on
    // its event loop.
    QCoreApplication app(argc, argv);
    const QString url = QString::fromUtf8(argv[3]);
    // exit() acts only on a running event loop, so the final state has to arrive after exec() has
    // begun. A file that is already complete is reported inside the call, so this child is meant
    // for addresses with bytes still to fetch.
    HSDownloadManager::sharedInstance().download(
        url, [](qint64, qint64, double) {},
        [](DownloadState state) {
            if (state == DownloadStateCompleted)
                QCoreApplication::exit(0);
            else if (state == DownloadStateFailed)
                QCoreApplication::exit(1);
        });
    return app.exec();
}

int main(int argc, char **argv)
{
    // Four arguments are required because runChild() reads argv[3]. The branch comes before the
    // application object below, as a process may have only one and runChild() makes its own.
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    // Has to exist before the test object, whose construction already fetches the shared manager.
    QCoreApplication app(argc, argv);
    TestHSDownload test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hsdownload.moc"
