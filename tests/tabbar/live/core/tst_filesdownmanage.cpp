/*
 * Drives the download manager against a loopback server and checks what it leaves behind: partial
 * files and records under base/Temp, finished files, the finished list and the requests the server
 * saw. The manager is one shared object, so init() releases it, switches to a fresh home and only
 * then builds the next one. Tests watch it through a counting delegate and through a state word
 * derived from each file's flags, and some step a manual clock past its time-outs. Started with
 * --child, the same binary is a downloader that the restart test can kill.
 */
#include "DownloadFixture.h"
#include "LoopbackServer.h"
#include "TestHome.h"

#include "common/PropertyList.h"
#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Wav.h"
#include "platform/media/AudioPlayerFake.h"
#include "tabbar/live/core/CommonHelper.h"
#include "tabbar/live/core/DowLoadModel.h"
#include "tabbar/live/core/FilesDownManage.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QtTest>
#include <memory>

using testsupport::LoopbackServer;
using namespace downloadtest;

// Counts callbacks. The manager is handed a pointer to it, so init() clears the counts by
// assigning to the member, which keeps the same address.
struct Recorder : DownloadDelegate
{
    int updates = 0;
    int finished = 0;
    int allowed = 0;
    void updateCellProgress(FileDownloadRequest *) override { ++updates; }
    void finishedDownload(FileDownloadRequest *) override { ++finished; }
    void allowNextRequest() override { ++allowed; }
};

namespace {

const QString base = QStringLiteral("base");

// Gives the shared manager with its base set. After releaseShared() this builds a new one that
// loads the records on disk, which is how the tests act out a restart of the application within
// one process.
FilesDownManage *manager()
{
    return FilesDownManage::sharedFilesDownManageWithBasepath(base, {"sub"});
}

QString docs()
{
    return platform::Paths::documents();
}

// A download in progress keeps its bytes here under its own name, with its record beside it as the
// same name plus .plist.
QString tempOf(const QString &name)
{
    return docs() + "/base/Temp/" + name;
}

QString targetOf(const QString &name, const QString &sub = "sub")
{
    return docs() + "/base/" + sub + '/' + name;
}

// The list holds unfinished downloads, so null means finished, deleted or never added.
FileModelPtr fileNamed(const QString &name)
{
    for (const FileModelPtr &f : FilesDownManage::sharedFilesDownManage()->filelist()) {
        if (f->fileName == name)
            return f;
    }
    return nullptr;
}

// A request may have no file, hence the null check before its name is read.
FileDownloadRequest *requestOf(const QString &name)
{
    for (FileDownloadRequest *r : FilesDownManage::sharedFilesDownManage()->downinglist()) {
        if (r->file() && r->file()->fileName == name)
            return r;
    }
    return nullptr;
}

// "running", "waiting", "stopped", "failed" or "gone", from the flags.
QString stateOf(const QString &name)
{
    const FileModelPtr f = fileNamed(name);
    if (!f)
        return "gone";
    // Tested first, so a failed download reads as failed whatever its other two flags say.
    if (f->error)
        return "failed";
    if (f->isDownloading && !f->willDownloading)
        return "running";
    if (!f->isDownloading && f->willDownloading)
        return "waiting";
    if (!f->isDownloading && !f->willDownloading)
        return "stopped";
    // Reached only when both flags are set.
    return "new";
}

// The words come in the order of the names f1 to fn and not in the manager's order, so a download
// that has left the list shows up as gone in its own place.
QStringList states(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << stateOf(QString("f%1.mp4").arg(i));
    return out;
}

} // namespace

class TestFilesDownManage : public QObject
{
    Q_OBJECT
    std::unique_ptr<LoopbackServer> m_server;
    QTemporaryDir m_dir;
    QString m_file;
    QString m_other; // the served file's next version, as long
    Recorder m_recorder;

    // The base address is joined without a separator, so it must end with a slash.
    QString url(const QString &name) const { return m_server->baseUrl() + "media/" + name; }
    // A reply set for one path goes before the handler from init(). It counts from the next
    // request on, so a transfer that is already stalled stays stalled.
    void serve(const QString &name, const QString &mode)
    {
        m_server->setReply("media/" + name, replyFor(mode, m_file));
    }
    void add(const QString &name, const QString &sub = "sub")
    {
        manager()->downFileUrl(url(name), name, sub, QImage());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = std::make_unique<LoopbackServer>();
        m_file = m_dir.filePath("clip.mp4");
        QVERIFY(writeFile(m_file, servedBytes()));
        m_other = m_dir.filePath("clip-next.mp4");
        // The second file's date is set from the first one's, so m_file has to be written before
        // this.
        QVERIFY(writeOtherVersion(m_other, m_file));
        // The completion sound then needs no audio device, and the fake's counter tells how many
        // players were made.
        platform::AudioPlayerFake::install();
    }

    void init()
    {
        // The old manager goes before the home changes, so that it cannot write into the new one.
        FilesDownManage::releaseShared();
        testsupport::useFreshHome(m_server->baseUrl());
        m_server->clearRequests();
        m_server->clearReplies();
        // Any path without a reply of its own gets the whole file, ranges included.
        m_server->setHandler(
            [this](const wire::WireRequest &) { return LoopbackServer::fileReply(m_file); });
        m_recorder = Recorder();
        manager()->setDownloadDelegate(&m_recorder);
        manager()->setVCdelegate(&m_recorder);
    }

    // Runs after a failed test too, so neither a running download nor a manual clock is carried
    // into the next one.
    void cleanup()
    {
        FilesDownManage::releaseShared();
        platform::Clock::instance().setManual(false);
    }

    void serverBehaviours_data() { behaviourRows(); }
    // Each row goes through the same steps: lay down the stored bytes, start or resume the
    // download, wait for it to settle, then check the requests and the files. A row that fails but
    // can resume is given a normal answer and must then complete from the bytes it kept.
    void serverBehaviours()
    {
        const auto [mode, stored, garbage, recorded, validator, requests, completes, resumes]
            = Behaviour::fetch();
        const QByteArray before = storedBytes(stored, garbage);
        // With nothing stored no file is made at all, so those rows also cover a missing partial
        // file.
        if (stored > 0) {
            CommonHelper::getTempFolderPathWithBasepath(base);
            QVERIFY(writeFile(tempOf("a.mp4"), before));
        }
        serve("a.mp4", mode);
        if (recorded > 0 || !validator.isEmpty()) {
            // A download of an earlier run, with the size and version its record names.
            PropertyList::Dict record;
            record.insert("filename", "a.mp4");
            record.insert("fileurl", url("a.mp4"));
            record.insert("time", "01-01 00:00:00");
            record.insert("basepath", base);
            record.insert("tarpath", "sub");
            record.insert("filesize", QString::number(recorded));
            record.insert("validator", QString::fromLatin1(validator));
            QVERIFY(PropertyList::write(tempOf("a.mp4.plist"), QVariant::fromValue(record)));
            // Records are read when a manager is given its base, so the present one is released
            // and the next call loads the record just written.
            FilesDownManage::releaseShared();
            manager()->setDownloadDelegate(&m_recorder);
            // A download read from disk does not start by itself; it waits for resumeRequest().
            QCOMPARE(stateOf("a.mp4"), QString("stopped"));
            manager()->resumeRequest(requestOf("a.mp4"));
        } else {
            // There is no record here, so the manager finds the partial file by its name alone and
            // continues from its size.
            add("a.mp4");
            QCOMPARE(m_recorder.allowed, 1);
        }
        // Waiting for the end of "running", and not for success, lets the rows that fail end the
        // wait as well.
        QVERIFY(QTest::qWaitFor([] { return stateOf("a.mp4") != "running"; },
                                testsupport::kWorkWaitMs));
        QCOMPARE(m_server->count(), requests);
        const wire::WireRequest first = m_server->requests().first();
        // The range is open and begins at the stored size: bytes=1000- for 1000 bytes, and
        // bytes=0- for none.
        QCOMPARE(first.header("Range"), "bytes=" + QByteArray::number(stored) + '-');
        // Without a recorded version the validator is empty and the header must be absent or empty
        // too.
        QCOMPARE(first.header("If-Range"), validator);
        if (completes) {
            QCOMPARE(stateOf("a.mp4"), QString("gone"));
            QCOMPARE(m_recorder.finished, 1);
            QVERIFY(readAll(targetOf("a.mp4")) == servedBytes());
            QVERIFY(!QFile::exists(tempOf("a.mp4")));
            QVERIFY(!QFile::exists(tempOf("a.mp4.plist")));
            QCOMPARE(manager()->finishedlist().size(), 1);
            QVERIFY(manager()->downinglist().isEmpty());
            const QVariantList finished
                = PropertyList::read(docs() + "/base/finishPlist.plist").toList();
            // A finished download is listed in three places: the manager's list, this file and the
            // database. The path in the file is relative to the documents folder.
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().toMap().value("filepath").toString(),
                     QString("/base/sub/a.mp4"));
            QCOMPARE(finished.first().toMap().value("filename").toString(), QString("a.mp4"));
            QCOMPARE(DowLoadModel::searchWithWhere({}, {}, 0, 0).size(), 1);
            QCOMPARE(DowLoadModel::searchSingleWithWhere()->programId, QString("a.mp4"));
            const FileModelPtr done = manager()->finishedlist().first();
            // The full size is 1536 * 1024 + 333 = 1573197, also where the last answer carried no
            // more than the rest of the file.
            QCOMPARE(done->fileSize, QString::number(servedSize));
            // The version now recorded comes from this download's answer and has replaced the old
            // one.
            QVERIFY(!done->validator.isEmpty() && done->validator.toLatin1() != oldValidator);
            return;
        }
        QCOMPARE(stateOf("a.mp4"), QString("failed"));
        QCOMPARE(m_recorder.finished, 0);
        QVERIFY(!QFile::exists(targetOf("a.mp4")));
        const QByteArray kept = readAll(tempOf("a.mp4"));
        // A cut transfer keeps the 300000 bytes that arrived. In the other failing rows the stored
        // bytes stay as they were, so no error page and no part from the wrong offset has been
        // written into them.
        QVERIFY(mode == "cut" ? kept == servedBytes().left(breakAt) : kept == before);
        if (!resumes)
            return;
        serve("a.mp4", "file");
        manager()->resumeRequest(requestOf("a.mp4"));
        QVERIFY(
            QTest::qWaitFor([] { return stateOf("a.mp4") == "gone"; }, testsupport::kWorkWaitMs));
        // The new request continues from what the failure kept.
        QCOMPARE(m_server->last().header("Range"),
                 "bytes=" + QByteArray::number(kept.size()) + '-');
        QVERIFY(readAll(targetOf("a.mp4")) == servedBytes());
    }

    // Whatever the server answers the resume with, the partial data is never followed by
    // another version's.
    void anotherVersionIsNeverSpliced_data() { versionRows(); }
    void anotherVersionIsNeverSpliced()
    {
        const VersionCase row = VersionCase::fetch();
        // The first download breaks off after 300000 bytes, which leaves a partial file of the
        // first version and a record that names it.
        m_server->setReply("media/a.mp4", row.cutReply(m_file));
        add("a.mp4");
        QVERIFY(
            QTest::qWaitFor([] { return stateOf("a.mp4") == "failed"; }, testsupport::kWorkWaitMs));
        QVERIFY(readAll(tempOf("a.mp4")) == servedBytes().left(breakAt));
        if (row.wholeStored) {
            // All of it arrived in a run that ended before the file was put in its place.
            QVERIFY(writeFile(tempOf("a.mp4"), servedBytes()));
        }
        m_server->setReply("media/a.mp4", row.reply(row.newVersion ? m_other : m_file));
        manager()->resumeRequest(requestOf("a.mp4"));
        // A resume that fails ends this wait at once, and the next line then reports the state it
        // ended in.
        QVERIFY(QTest::qWaitFor([] { return stateOf("a.mp4") != "running"; },
                                testsupport::kWorkWaitMs));
        QCOMPARE(stateOf("a.mp4"), QString("gone"));
        row.verifyFile(readAll(targetOf("a.mp4")));
        // The checks inside verifyFile() return from that function alone, so a failure there has
        // to be looked for here.
        if (QTest::currentTestFailed())
            return;
        row.verifyRequests(m_server->requests());
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!QFile::exists(tempOf("a.mp4")));
        QCOMPARE(manager()->finishedlist().size(), 1);
        const FileModelPtr done = manager()->finishedlist().first();
        QCOMPARE(done->fileSize, QString::number(servedSize));
        QCOMPARE(done->fileReceivedSize, QString::number(servedSize));
        // The version kept is the one the file now holds.
        const QByteArray firstVersion = m_server->requests().at(1).header("If-Range");
        // The resume's If-Range names the first version. The kept validator equals it exactly when
        // the server still had that version.
        QCOMPARE(done->validator.toLatin1() == firstVersion, !row.newVersion);
        QVERIFY(!done->validator.isEmpty());
    }

    void stallIsTriedTwiceMore()
    {
        // Must come before the download is added, so that its time-out runs on the manual clock
        // from the start.
        platform::Clock::instance().setManual(true);
        serve("a.mp4", "stall");
        add("a.mp4");
        for (int attempt = 1; attempt <= 3; ++attempt) {
            // The clock may move only once this try's bytes are on disk. Each reply stalls after
            // 300000 bytes and each try continues the last, so the sizes are 300000, 600000 and
            // 900000.
            QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("a.mp4")), attempt * breakAt,
                                      testsupport::kWorkWaitMs);
            QCOMPARE(m_server->count(), attempt);
            QCOMPARE(stateOf("a.mp4"), QString("running"));
            // One millisecond short of the limit the try must still be running; the next step of 1
            // ends it. The first two ends lead to a new request and the third to failure.
            platform::Clock::instance().advance(FilesDownManage::timeOutSeconds * 1000 - 1);
            QCOMPARE(stateOf("a.mp4"), QString("running"));
            platform::Clock::instance().advance(1);
        }
        QCOMPARE(stateOf("a.mp4"), QString("failed"));
        QCOMPARE(m_server->count(), 3);
        // The third request starts after the two parts already held, at byte 600000.
        QCOMPARE(m_server->last().header("Range"),
                 "bytes=" + QByteArray::number(2 * breakAt) + '-');
        QCOMPARE(sizeOf(tempOf("a.mp4")), 3 * breakAt);
        // Bytes of all tries counted once.
        QCOMPARE(fileNamed("a.mp4")->fileReceivedSize, QString::number(3 * breakAt));
    }

    void sevenAtTheLimit()
    {
        // The limit is read when a manager is built, so the one from init() is released before the
        // setting is removed.
        FilesDownManage::releaseShared();
        platform::UserDefaults::standard().removeObjectForKey("kMaxRequestCount");
        manager()->setDownloadDelegate(&m_recorder);
        // Without a setting the manager writes the default back, as the text "5".
        QCOMPARE(platform::UserDefaults::standard().stringForKey("kMaxRequestCount"), "5");
        QCOMPARE(manager()->maxcount(), 5);
        LoopbackServer::Reply held = replyFor("file", m_file);
        // This reply is held until release() is called, so the test decides when f1 finishes while
        // the others stall and keep their places.
        held.hold = true;
        m_server->setReply("media/f1.mp4", held);
        for (int i = 2; i <= 7; ++i)
            serve(QString("f%1.mp4").arg(i), "stall");
        for (int i = 1; i <= 7; ++i)
            add(QString("f%1.mp4").arg(i));
        // Counts the waiting downloads along with the running ones.
        QCOMPARE(manager()->count(), 7);
        QCOMPARE(states(7),
                 QStringList({"running", "running", "running", "running", "running", "waiting",
                              "waiting"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count(), 5, testsupport::kWorkWaitMs);
        QCOMPARE(m_server->maxOpenConnections(), 5);
        // A waiting download has its request object already, but it has not been started.
        QVERIFY(!requestOf("f6.mp4")->isExecuting());
        // One finishes: the first waiting one starts.
        m_server->release();
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("f1.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        // f1 has left the list and reads as gone, so the comparison begins at f2. The free place
        // goes to f6, and f7 still waits.
        QCOMPARE(states(7).mid(1),
                 QStringList({"running", "running", "running", "running", "running", "waiting"}));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count(), 6, testsupport::kWorkWaitMs);
        QCOMPARE(m_server->last().path, QString("media/f6.mp4"));
        QCOMPARE(manager()->count(), 6);
    }

    // Above six at once the network stack holds the further requests back until a connection
    // is free: they wait without a clock and never fail by themselves.
    void limitAboveTheConnectionsOfAHost()
    {
        FilesDownManage::releaseShared();
        platform::UserDefaults::standard().setObject(QStringLiteral("8"), "kMaxRequestCount");
        manager()->setDownloadDelegate(&m_recorder);
        platform::Clock::instance().setManual(true);
        const QByteArray body(60, 'b');
        LoopbackServer::Reply slow = LoopbackServer::raw(body, "video/mp4");
        // The body goes out in the pieces the test sends: five of 10 bytes in the loop and one
        // after it make up the 60.
        slow.trickle = true;
        for (int i = 1; i <= 6; ++i)
            m_server->setReply(QString("media/f%1.mp4").arg(i), slow);
        for (int i = 1; i <= 8; ++i)
            add(QString("f%1.mp4").arg(i));
        // The limit of 8 lets all of them count as running, although the server sees only six
        // requests.
        QCOMPARE(states(8), QStringList(8, "running"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->tricklingCount(), 6, testsupport::kWorkWaitMs);
        QCOMPARE(m_server->count(), 6);
        // Longer than all three tries of a waiting request would last, the six kept busy.
        for (int step = 1; step <= 5; ++step) {
            // Each step stops 1000 ms short of the time-out and is followed by new bytes, which
            // start the time-out again for the six busy downloads.
            platform::Clock::instance().advance(FilesDownManage::timeOutSeconds * 1000 - 1000);
            m_server->trickle(body.left(10));
            // Each file must have grown before the clock moves again, or the next step could pass
            // the time-out of one whose bytes are still on their way.
            for (int i = 1; i <= 6; ++i)
                QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf(QString("f%1.mp4").arg(i))), step * 10,
                                          testsupport::kWorkWaitMs);
        }
        QCOMPARE(states(8), QStringList(8, "running"));
        // No try has been used up, so the time spent waiting for a connection was not counted
        // against these two.
        QCOMPARE(requestOf("f7.mp4")->retryCount(), 0);
        QCOMPARE(requestOf("f8.mp4")->retryCount(), 0);
        QCOMPARE(m_server->count(), 6);
        // The sixth piece completes the six bodies and frees their connections. f7 and f8 then get
        // the whole file from the handler in init().
        m_server->trickle(body.left(10));
        QTRY_COMPARE_WITH_TIMEOUT(manager()->finishedlist().size(), 8, testsupport::kWorkWaitMs);
        QCOMPARE(m_server->count(), 8);
        QVERIFY(readAll(targetOf("f8.mp4")) == servedBytes());
        QVERIFY(readAll(targetOf("f1.mp4")) == body);
    }

    // A list that reads the manager while told of the downloads of a new base.
    void delegateCallsBackDuringABaseSwitch()
    {
        // Asks the manager for its list from inside the callback, so the list has to be readable
        // while the switch is still going on.
        struct Reader : DownloadDelegate
        {
            QList<int> seen;
            void updateCellProgress(FileDownloadRequest *) override
            {
                seen.append(int(FilesDownManage::sharedFilesDownManage()->filelist().size()));
            }
        } reader;
        PropertyList::Dict record;
        record.insert("filename", "o.mp4");
        record.insert("fileurl", url("o.mp4"));
        record.insert("time", "01-01 00:00:00");
        record.insert("basepath", "other");
        record.insert("tarpath", "sub");
        // The record is in place before the switch, so that the switch has a download to load and
        // to tell the delegate about.
        QVERIFY(PropertyList::write(CommonHelper::getTempFolderPathWithBasepath("other")
                                        + "/o.mp4.plist",
                                    QVariant::fromValue(record)));
        manager()->setDownloadDelegate(&reader);
        FilesDownManage *switched
            = FilesDownManage::sharedFilesDownManageWithBasepath("other", {"sub"});
        // Changing the base keeps the same shared object, so pointers to the manager stay valid.
        QCOMPARE(switched, FilesDownManage::sharedFilesDownManage());
        QVERIFY(!reader.seen.isEmpty());
        QCOMPARE(reader.seen.last(), 1);
        QCOMPARE(switched->filelist().first()->fileName, QString("o.mp4"));
        // The reader lives on this function's stack while the manager lasts until cleanup(), so
        // the pointer is taken away first.
        switched->setDownloadDelegate(nullptr);
    }

    // A scheduling step writes a waiting download's record (and encodes its picture) only when
    // something in it changed.
    void unchangedRecordsAreNotWrittenAgain()
    {
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        for (int i = 1; i <= 6; ++i) {
            serve(QString("f%1.mp4").arg(i), "stall");
            manager()->downFileUrl(url(QString("f%1.mp4").arg(i)), QString("f%1.mp4").arg(i), "sub",
                                   picture);
        }
        // The first five downloads stall and fill the default limit, so the sixth stays waiting
        // and its record is handled by each startLoad().
        QCOMPARE(stateOf("f6.mp4"), QString("waiting"));
        // The step after adding records the size held so far, which was not known before.
        manager()->startLoad();
        const QString record = tempOf("f6.mp4.plist");
        QCOMPARE(PropertyList::read(record).toMap().value("filename").toString(),
                 QString("f6.mp4"));
        // A marker that is not a property list: if startLoad() wrote the record again, the marker
        // would be gone.
        QVERIFY(writeFile(record, "untouched"));
        manager()->startLoad();
        manager()->startLoad();
        QCOMPARE(readAll(record), QByteArray("untouched"));
        // The pointer is shared with the manager, so this changes its own file entry. The next
        // step must notice it and write the record whole, picture included.
        fileNamed("f6.mp4")->fileReceivedSize = "77";
        manager()->startLoad();
        const QVariantMap written = PropertyList::read(record).toMap();
        QCOMPARE(written.value("filerecievesize").toString(), QString("77"));
        QCOMPARE(QImage::fromData(written.value("fileimage").toByteArray()).pixelColor(0, 0),
                 QColor(Qt::blue));
    }

    void resumeAtTheLimit()
    {
        for (int i = 1; i <= 6; ++i) {
            serve(QString("f%1.mp4").arg(i), "stall");
            add(QString("f%1.mp4").arg(i));
        }
        // f6 was waiting and held no place, so stopping it leaves the five running downloads
        // alone.
        manager()->stopRequest(requestOf("f6.mp4"));
        QCOMPARE(states(6),
                 QStringList({"running", "running", "running", "running", "running", "stopped"}));
        // Kept as a pointer so that the later check looks at the very request that was running
        // before.
        FileDownloadRequest *fifth = requestOf("f5.mp4");
        QVERIFY(fifth->isExecuting());
        manager()->resumeRequest(requestOf("f6.mp4"));
        // The resumed download starts at once and takes the place of the last running one. f5 goes
        // back to waiting and not to stopped, so it can start again when a place is free.
        QCOMPARE(states(6),
                 QStringList({"running", "running", "running", "running", "waiting", "running"}));
        QVERIFY(!fifth->isExecuting());
        QVERIFY(requestOf("f6.mp4")->isExecuting());
    }

    void stopPromotesTheFirstWaiting()
    {
        for (int i = 1; i <= 7; ++i) {
            serve(QString("f%1.mp4").arg(i), "stall");
            add(QString("f%1.mp4").arg(i));
        }
        FileDownloadRequest *second = requestOf("f2.mp4");
        manager()->stopRequest(second);
        QVERIFY(!second->isExecuting());
        // Of the two waiting downloads the earlier one, f6, takes the free place. f2 stays in the
        // list as stopped and is not queued again.
        QCOMPARE(states(7),
                 QStringList({"running", "stopped", "running", "running", "running", "running",
                              "waiting"}));
        QVERIFY(requestOf("f6.mp4")->isExecuting());
    }

    void badLimits_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::newRow("abc") << "abc";
        QTest::newRow("0") << "0";
        QTest::newRow("-3") << "-3";
    }
    void badLimits()
    {
        QFETCH(QString, limit);
        // Set before the manager is rebuilt, because that is when the limit is read.
        platform::UserDefaults::standard().setObject(limit, "kMaxRequestCount");
        FilesDownManage::releaseShared();
        manager();
        for (int i = 1; i <= 7; ++i) {
            serve(QString("f%1.mp4").arg(i), "stall");
            add(QString("f%1.mp4").arg(i));
        }
        // Text that is not a number, zero and a negative number all act as the default of 5.
        QCOMPARE(states(7),
                 QStringList({"running", "running", "running", "running", "running", "waiting",
                              "waiting"}));
        // The unusable setting is left as it was and not replaced by the default.
        QCOMPARE(platform::UserDefaults::standard().stringForKey("kMaxRequestCount"), limit);
    }

    void restartListsStopped()
    {
        serve("f1.mp4", "stall");
        serve("f2.mp4", "stall");
        manager()->downFileUrl(url("f1.mp4"), "f1.mp4", "one", QImage());
        // Records keep times in whole seconds, so the clock is moved two seconds ahead to give f2
        // a later time than f1. The list then has a definite order after the restart.
        platform::Clock::instance().setManual(
            true, platform::Clock::instance().currentMSecsSinceEpoch() + 2000);
        QImage picture(8, 8, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        manager()->downFileUrl(url("f2.mp4"), "f2.mp4", "two", picture);
        // Both partial files must be complete up to the stall before the manager is released,
        // because their exact sizes are checked after the restart.
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("f1.mp4")), breakAt, testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("f2.mp4")), breakAt, testsupport::kWorkWaitMs);
        // Each record names its own sub-folder, whatever was added last.
        QCOMPARE(PropertyList::read(tempOf("f1.mp4.plist")).toMap().value("tarpath").toString(),
                 QString("one"));
        QCOMPARE(PropertyList::read(tempOf("f2.mp4.plist")).toMap().value("tarpath").toString(),
                 QString("two"));

        // From here on the next manager knows no more than what is on disk.
        FilesDownManage::releaseShared();
        serve("f1.mp4", "file");
        const QList<FileModelPtr> files = manager()->filelist();
        QCOMPARE(files.size(), 2);
        QCOMPARE(files.at(0)->fileName, QString("f1.mp4"));
        QCOMPARE(states(2), QStringList({"stopped", "stopped"}));
        // The received size is that of the partial file, 300000, while the full size of 1573197
        // comes from the record.
        QCOMPARE(files.at(0)->fileReceivedSize, QString::number(breakAt));
        QCOMPARE(files.at(0)->fileSize, QString::number(servedSize));
        QCOMPARE(files.at(0)->targetPath, targetOf("f1.mp4", "one"));
        QCOMPARE(files.at(1)->targetPath, targetOf("f2.mp4", "two"));
        QCOMPARE(files.at(1)->fileimage.pixelColor(0, 0), QColor(Qt::red));
        manager()->setDownloadDelegate(&m_recorder);
        manager()->resumeRequest(requestOf("f1.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("f1.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        QCOMPARE(m_server->last().header("Range"), "bytes=" + QByteArray::number(breakAt) + '-');
        QVERIFY(readAll(targetOf("f1.mp4", "one")) == servedBytes());
        // A resumed answer's smaller length left the full size.
        QCOMPARE(manager()->finishedlist().last()->fileSize, QString::number(servedSize));
        QCOMPARE(PropertyList::read(docs() + "/base/finishPlist.plist")
                     .toList()
                     .first()
                     .toMap()
                     .value("filepath")
                     .toString(),
                 QString("/base/one/f1.mp4"));

        // The finished list is read back at the next start.
        FilesDownManage::releaseShared();
        QCOMPARE(manager()->finishedlist().size(), 1);
        QCOMPARE(manager()->finishedlist().first()->targetPath, targetOf("f1.mp4", "one"));
    }

    void restartAfterKill()
    {
        // useFreshHome() has put the home into the environment, and the child is given the same
        // one so that the test can read its files.
        const QString home = qEnvironmentVariable("VELMORA_HOME");
        serve("a.mp4", "stall");
        // The child is then the only process with a manager working in this home.
        FilesDownManage::releaseShared();
        QProcess *child
            = startChild({"files", url("a.mp4"), "a.mp4"}, home, m_server->baseUrl(), this);
        QVERIFY(child->waitForStarted());
        // The child's progress is seen through its partial file, the one sign of it that this
        // process can read.
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("a.mp4")), breakAt, testsupport::kWorkWaitMs);
        // The child gets no chance to tidy up, so what the next one finds is what had been written
        // while the download was running.
        child->kill();
        QVERIFY(QTest::qWaitFor([child] { return child->state() == QProcess::NotRunning; },
                                testsupport::kWorkWaitMs));
        QCOMPARE(child->exitStatus(), QProcess::CrashExit);

        serve("a.mp4", "file");
        // The arguments are the same as before. This time the child finds an unfinished download
        // in its list and resumes it instead of adding one.
        QProcess *again
            = startChild({"files", url("a.mp4"), "a.mp4"}, home, m_server->baseUrl(), this);
        QVERIFY(QTest::qWaitFor([again] { return again->state() == QProcess::NotRunning; },
                                testsupport::kWorkWaitMs));
        // The child ends with 0 from its finished callback and with 1 when the download fails.
        QCOMPARE(again->exitCode(), 0);
        QCOMPARE(m_server->last().header("Range"), "bytes=" + QByteArray::number(breakAt) + '-');
        QVERIFY(readAll(targetOf("a.mp4")) == servedBytes());
        QCOMPARE(DowLoadModel::searchSingleWithWhere()->programId, QString("a.mp4"));
    }

    void deletingStopsAndRemoves()
    {
        serve("a.mp4", "stall");
        add("a.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("a.mp4")), breakAt, testsupport::kWorkWaitMs);
        FileDownloadRequest *request = requestOf("a.mp4");
        // The transfer is still open at this point, so deleting has to stop it and remove both the
        // partial file and its record.
        manager()->deleteRequest(request);
        QVERIFY(manager()->filelist().isEmpty());
        QVERIFY(manager()->downinglist().isEmpty());
        QCOMPARE(manager()->count(), 0);
        QVERIFY(!QFile::exists(tempOf("a.mp4")));
        QVERIFY(!QFile::exists(tempOf("a.mp4.plist")));
        // The same name again starts from nothing, and nothing of the old transfer writes in.
        serve("a.mp4", "file");
        add("a.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("a.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        // A range from 0 shows that no bytes of the deleted download were picked up.
        QCOMPARE(m_server->last().header("Range"), QByteArray("bytes=0-"));
        QVERIFY(readAll(targetOf("a.mp4")) == servedBytes());
    }

    void addingWhatExistsDoesNothing()
    {
        QVERIFY(writeFile(CommonHelper::getTargetPathWithBasepath(base, "sub") + "/done.mp4", "x"));
        add("done.mp4");
        QVERIFY(manager()->filelist().isEmpty());
        // The delegate is not called either, so a refused add gives no go-ahead for a next
        // request.
        QCOMPARE(m_recorder.allowed, 0);
        // The manager is already loaded and does not list this record, so the refusal has to come
        // from finding the file on disk.
        QVERIFY(writeFile(CommonHelper::getTempFolderPathWithBasepath(base) + "/rec.mp4.plist",
                          PropertyList::toXml(QVariantMap {{"filename", "rec.mp4"}})));
        add("rec.mp4");
        QVERIFY(manager()->filelist().isEmpty());
        QCOMPARE(m_server->count(), 0);
    }

    void sameEndingDifferentAddresses()
    {
        // Both addresses end in clip.mp4 and differ only in the folder before it. The two
        // downloads must stay separate, each with its own running request.
        serve("x/clip.mp4", "stall");
        serve("y/clip.mp4", "stall");
        manager()->downFileUrl(url("x/clip.mp4"), "x.mp4", "sub", QImage());
        manager()->downFileUrl(url("y/clip.mp4"), "y.mp4", "sub", QImage());
        QCOMPARE(manager()->downinglist().size(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->count(), 2, testsupport::kWorkWaitMs);
        QVERIFY(requestOf("x.mp4")->isExecuting() && requestOf("y.mp4")->isExecuting());
    }

    void unsafeNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("sub");
        QTest::newRow("slash") << "a/b.mp4"
                               << "sub";
        QTest::newRow("dot dot") << "../../escape.mp4"
                                 << "sub";
        QTest::newRow("only dots") << ".."
                                   << "sub";
        QTest::newRow("empty") << ""
                               << "sub";
        // The name is harmless in these last two rows; it is the sub-folder that would lead out of
        // the base.
        QTest::newRow("sub climbs") << "a.mp4"
                                    << "../../escape";
        QTest::newRow("sub absolute") << "a.mp4"
                                      << "/tmp/escape";
    }
    void unsafeNamesRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, sub);
        add(name, sub);
        QVERIFY(manager()->filelist().isEmpty());
        QCOMPARE(m_server->count(), 0);
        // Nothing was made outside the manager's folders.
        QDirIterator it(platform::Paths::home(), QDir::AllEntries | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        // Walks the whole home, so a folder made before the refusal would be found as well as a
        // file.
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!path.contains("escape"), qPrintable(path));
        }
        QVERIFY(!QFile::exists("/tmp/escape"));
    }

    void damagedRecordsReadAndRewritten()
    {
        const QString temp = CommonHelper::getTempFolderPathWithBasepath(base);
        // The record breaks off inside a tag, so it yields no values. The 500 bytes beside it are
        // still good for a size.
        QVERIFY(writeFile(temp + "/a.mp4.plist", "<plist><dict><key>filename</key><stri"));
        QVERIFY(writeFile(temp + "/a.mp4", servedBytes().left(500)));
        PropertyList::Dict broken;
        broken.insert("filename", "b.mp4");
        broken.insert("fileurl", url("b.mp4"));
        broken.insert("time", "01-01 00:00:00");
        // A sub-folder that climbs out of the base is dropped on loading; the path below then lies
        // directly in the base.
        broken.insert("tarpath", "../../escape");
        // Bytes that do not decode as a picture: the download is kept without one, and the
        // rewritten record leaves the key out.
        broken.insert("fileimage", QByteArray("\x89PNG not really"));
        QVERIFY(PropertyList::write(temp + "/b.mp4.plist", QVariant::fromValue(broken)));
        QVERIFY(writeFile(docs() + "/base/finishPlist.plist", "\x01\x02garbage"));

        FilesDownManage::releaseShared();
        QVERIFY(manager()->finishedlist().isEmpty());
        QCOMPARE(manager()->filelist().size(), 2);
        const FileModelPtr a = fileNamed("a.mp4");
        QVERIFY(a);
        QVERIFY(a->fileURL.isEmpty());
        // The size is taken from the partial file, since the record could not supply one.
        QCOMPARE(a->fileReceivedSize, QString("500"));
        const FileModelPtr b = fileNamed("b.mp4");
        QVERIFY(b->fileimage.isNull());
        // With an empty sub targetOf() gives "/base//b.mp4" after the documents folder, and the
        // comparison is exact, so both slashes are expected.
        QCOMPARE(b->targetPath, targetOf("b.mp4", ""));
        // Rewritten whole from what could be read.
        const QVariantMap recordA = PropertyList::read(temp + "/a.mp4.plist").toMap();
        QCOMPARE(recordA.value("filename").toString(), QString("a.mp4"));
        const QVariantMap recordB = PropertyList::read(temp + "/b.mp4.plist").toMap();
        QCOMPARE(recordB.value("fileurl").toString(), url("b.mp4"));
        QVERIFY(!recordB.contains("fileimage"));
        QCOMPARE(recordB.value("tarpath").toString(), QString(""));
        // The unreadable finished list counts as empty and is replaced on loading by a file that
        // can be read.
        QVERIFY(PropertyList::read(docs() + "/base/finishPlist.plist").isValid());
    }

    void plainInstanceKeepsNothing()
    {
        FilesDownManage::releaseShared();
        // Asked for without a base, the manager has no folders to work in, so it accepts no
        // download and saves no list.
        FilesDownManage *plain = FilesDownManage::sharedFilesDownManage();
        QVERIFY(plain->filelist().isEmpty() && plain->finishedlist().isEmpty()
                && plain->downinglist().isEmpty());
        QVERIFY(plain->basepath().isEmpty());
        plain->downFileUrl(url("a.mp4"), "a.mp4", "sub", QImage());
        QVERIFY(plain->filelist().isEmpty());
        plain->saveFinishedFile();
        QVERIFY(!QFile::exists(docs() + "/finishPlist.plist"));
        // Given a base later, it loads that base.
        QCOMPARE(manager(), plain);
        // It is the same object as before, now with its base and target folders set.
        QCOMPARE(plain->basepath(), base);
        QCOMPARE(plain->targetPathArray(), QStringList {"sub"});
    }

    void sounds_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<int>("players");
        QTest::addColumn<float>("volume");
        // No player is made in this row and the next, so the test returns before it looks at the
        // volume.
        QTest::newRow("missing") << QVariant() << 0 << 1.0f;
        QTest::newRow("NO") << QVariant("NO") << 0 << 1.0f;
        QTest::newRow("YES") << QVariant("YES") << 1 << 1.0f;
        // Here and in the next row a player is made but its volume is 0; of these settings YES is
        // the one that can be heard.
        QTest::newRow("true plays silently") << QVariant("true") << 1 << 0.0f;
        QTest::newRow("1 plays silently") << QVariant("1") << 1 << 0.0f;
    }
    void sounds()
    {
        QFETCH(QVariant, setting);
        QFETCH(int, players);
        QFETCH(float, volume);
        // The first row leaves the key unset and does not store an empty value.
        if (setting.isValid())
            platform::UserDefaults::standard().setObject(setting, "kAudioAlertSetting");
        // The counter runs on across the tests of this process, so the difference is what counts.
        const int before = platform::AudioPlayerFake::createdCount();
        add("a.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("a.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        QCOMPARE(platform::AudioPlayerFake::createdCount() - before, players);
        if (!players)
            return;
        auto *sound = qobject_cast<platform::AudioPlayerFake *>(manager()->downloadCompleteSound());
        QVERIFY(sound);
        QVERIFY(sound->isPlaying());
        QCOMPARE(sound->volume(), volume);
        platform::Wav::Layout layout;
        QVERIFY(platform::Wav::readHeader(sound->data(), layout));
        QVERIFY(layout.dataSize > 0);
        // Made once, then kept.
        add("b.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("b.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        // The second download plays through the same player object; the pointer comparison proves
        // that no new one was made.
        QCOMPARE(manager()->downloadCompleteSound(), sound);
        manager()->playButtonSound();
        QVERIFY(manager()->buttonSound());
    }

    void redownloadAnswer()
    {
        serve("a.mp4", "stall");
        add("a.mp4");
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(tempOf("a.mp4")), breakAt, testsupport::kWorkWaitMs);
        // The reply is changed first, because the answer below sends a new request at once.
        serve("a.mp4", "file");
        // Button 1 means download again: the 300000 bytes held are dropped and the new request
        // starts from byte 0.
        manager()->alertView(nullptr, 1);
        // add() gave the first go-ahead and the answer gives the second.
        QCOMPARE(m_recorder.allowed, 2);
        QTRY_COMPARE_WITH_TIMEOUT(stateOf("a.mp4"), QString("gone"), testsupport::kWorkWaitMs);
        QCOMPARE(m_server->last().header("Range"), QByteArray("bytes=0-"));
        QVERIFY(readAll(targetOf("a.mp4")) == servedBytes());
        // Button 0 starts no download, but the delegate is still told that the next request may
        // go.
        manager()->alertView(nullptr, 0);
        QCOMPARE(m_recorder.allowed, 3);
    }

    void timesSortWithinTheYear()
    {
        auto at = [](const QString &time) {
            auto f = std::make_shared<FileModel>();
            f->time = time;
            return f;
        };
        // The order comes from the time alone, earliest first; the entries have no other field
        // set.
        const QList<FileModelPtr> sorted = FilesDownManage::sortbyTime(
            {at("12-01 08:00:00"), at("01-05 08:00:00"), at("02-29 08:00:00")});
        QCOMPARE(sorted.at(0)->time, QString("01-05 08:00:00"));
        QCOMPARE(sorted.at(1)->time, QString("02-29 08:00:00"));
        QCOMPARE(sorted.at(2)->time, QString("12-01 08:00:00"));
    }
};

// The child of the restart test: downloads with the queued manager; a download that was
// stopped by the end of the last process is resumed. Ends 0 when it finishes, 1 on failure.
struct ChildDelegate : DownloadDelegate
{
    // The exit code becomes the result of app.exec() in runChild(), and the parent reads it from
    // there.
    void finishedDownload(FileDownloadRequest *) override { QCoreApplication::exit(0); }
    void updateCellProgress(FileDownloadRequest *request) override
    {
        // This callback also comes for ordinary progress, so the error flag has to be looked at
        // before giving up.
        if (request->file() && request->file()->error)
            QCoreApplication::exit(1);
    }
};

static int runChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    platform::AudioPlayerFake::install();
    ChildDelegate delegate;
    FilesDownManage *m = FilesDownManage::sharedFilesDownManageWithBasepath(base, {"sub"});
    m->setDownloadDelegate(&delegate);
    // startChild() puts --child first, so the role is argument 2, the address 3 and the file name
    // 4.
    const QString name = QString::fromUtf8(argv[4]);
    // An empty list means a first run. Otherwise the records of the killed process have been
    // loaded, and adding the same name again would be refused, so the download is resumed.
    if (m->filelist().isEmpty()) {
        m->downFileUrl(QString::fromUtf8(argv[3]), name, "sub", QImage());
    } else {
        for (FileDownloadRequest *r : m->downinglist()) {
            if (r->file() && r->file()->fileName == name) {
                m->resumeRequest(r);
                break;
            }
        }
    }
    const int code = app.exec();
    // The manager is released while app still exists, because its Qt objects should not outlive
    // the application object.
    FilesDownManage::releaseShared();
    return code;
}

int main(int argc, char **argv)
{
    // Decided before QtTest sees the arguments, since it would not know --child. At least five are
    // needed because runChild() reads argv[4].
    if (argc >= 5 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestFilesDownManage test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int code = QTest::qExec(&test, argc, argv);
    FilesDownManage::releaseShared();
    return code;
}

#include "tst_filesdownmanage.moc"
