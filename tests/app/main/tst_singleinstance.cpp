/*
 * Exercises the guard that keeps one application per home, mostly with several instances on one
 * temporary home inside this process. The usual path is that claim() settles who holds the home,
 * the losing instance hands its addresses over, and a HandOver keeps the outcome. Where the
 * running side has to be slow, silent or dead, a lock file held or forged by the test and a Holder
 * socket take its place. Long waits run on the manual clock, which is shared by the whole process
 * and is therefore put back after each test.
 */
#include "WallTime.h"

#include "app/main/SingleInstance.h"
#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using platform::Clock;

namespace {

using Result = SingleInstance::HandOverResult;

// Keeps the outcome of one hand-over. The callback holds a pointer to this object, so it must stay
// in place until the outcome has come.
struct HandOver
{
    std::optional<Result> result;
    void start(SingleInstance &instance, const QList<QUrl> &urls)
    {
        instance.handOver(urls, [this](Result outcome) {
            // An outcome may be reported only once. QVERIFY leaves just the lambda here, so a
            // second report marks the test as failed and the first result stays.
            QVERIFY(!result.has_value());
            result = outcome;
        });
    }
};

// A pid that no process has any more.
qint64 deadPid()
{
    // Runs a short program to its end and returns the pid it had, or 0 when it could not be
    // started.
    QProcess process;
    process.start(QStringLiteral("true"));
    if (!process.waitForStarted())
        return 0;
    // Read before the wait, because QProcess gives 0 once the process has finished.
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// Writes the lock of the home as process `pid`, running the program named `program`, would
// have left it, in the lock's own format.
bool forgeLock(const QString &path, qint64 pid, const QString &program)
{
    // Takes a real lock to get its text, then writes that text back with the first two lines
    // replaced.
    QString info;
    {
        // The lock removes its file when this scope ends, so the text is read inside it and the
        // forged file is written only afterwards.
        QLockFile lock(path);
        if (!lock.tryLock(0))
            return false;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        info = QString::fromUtf8(file.readAll());
    }
    QStringList lines = info.split('\n');
    lines[0] = QString::number(pid);
    lines[1] = program;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(lines.join('\n').toUtf8()) > 0;
}

// A test's stand-in for the running application's socket, which answers once told to.
struct Holder
{
    QLocalServer server;
    // The server owns the socket, so this turns null rather than dangling once the socket is
    // deleted.
    QPointer<QLocalSocket> connection;
    QByteArray request;

    bool listen(const QString &name)
    {
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            // The request text is not cleared for a new connection, so the exact comparisons in
            // the tests also fail when the addresses are sent twice.
            connection = server.nextPendingConnection();
            QObject::connect(connection, &QLocalSocket::readyRead, &server,
                             [this] { request += connection->readAll(); });
        });
        return server.listen(name);
    }
    bool requestRead() const { return request.endsWith("\n\n"); }
    // Needs a connection, so call it only after requestRead() has returned true.
    void answer() { connection->write("ok\n"); }
    // As the system does for a process that dies: its connections and its socket close.
    void close()
    {
        // There is no connection when nothing ever connected, as in the row where the holder ends
        // before it listens.
        if (connection)
            connection->abort();
        server.close();
    }
};

} // namespace

// One application per home: a later start hands its addresses to the running one.
class TestSingleInstance : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home;

private Q_SLOTS:
    void init() { home = std::make_unique<QTemporaryDir>(); }
    void cleanup()
    {
        // Done here rather than in the tests, because a failed check returns early and would leave
        // the manual clock on for the next test.
        Clock::instance().setManual(false);
        home.reset();
    }

    void aSecondStartHandsItsAddressesOver_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("none: come to the front") << QList<QUrl> {};
        QTest::newRow("one") << QList<QUrl> {QUrl("wx4e8a1c6f2b9d3a70://pay/?ret=0")};
        // Addresses travel one to a line, so the encoded new line must not split its address in
        // two.
        QTest::newRow("several, with non-ASCII and a new line")
            << QList<QUrl> {QUrl("tencent1://qzapp/分享?x=1"), QUrl("wb1://response?a=%0A&b")};
    }
    void aSecondStartHandsItsAddressesOver()
    {
        QFETCH(QList<QUrl>, urls);
        SingleInstance first(home->path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Primary);
        QVERIFY(QFile::exists(first.lockPath()));
        QSignalSpy received(&first, &SingleInstance::addressesReceived);

        SingleInstance second(home->path());
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(second, urls);
        // Reported later, never inside the call.
        QVERIFY(!handOver.result.has_value());
        QTRY_VERIFY(handOver.result.has_value());
        QCOMPARE(*handOver.result, Result::Delivered);
        // One signal carries the whole list in order, and an empty list is signalled too.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(), urls);
    }

    void theLockAndSocketLieInTheHome()
    {
        SingleInstance instance(home->path());
        QCOMPARE(instance.serverName(), QDir(home->path()).filePath("velmora.socket"));
        QCOMPARE(instance.lockPath(), QDir(home->path()).filePath("velmora.lock"));
        // A home too deep for a socket path still gets one name of its own.
        const QString level = '/' + QString(40, QChar(u'深'));
        // Each level takes 1 + 40 * 3 = 121 bytes in UTF-8, so the three add 363 bytes to the
        // path.
        const QString deep = home->path() + level + level + level;
        SingleInstance deeper(deep);
        // A Linux socket address has room for 108 bytes, the closing zero included, which leaves
        // 107 for the name.
        QVERIFY(deeper.serverName().toUtf8().size() < 108);
        // The two homes differ only in their last character, so a name made by cutting the path
        // short would be the same for both.
        QVERIFY(deeper.serverName() != SingleInstance(deep + "x").serverName());
        // The test does not create the deep folders, so the home does not exist before the
        // instances use it.
        QCOMPARE(deeper.claim(), SingleInstance::Claim::Primary);
        SingleInstance second(deep);
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(second, {QUrl("wx1://pay/")});
        QTRY_COMPARE(handOver.result, std::optional(Result::Delivered));
    }

    void whatADeadProcessLeftIsTakenOver()
    {
        const qint64 pid = deadPid();
        QVERIFY(pid > 0);
        // Only asked for its paths; it never claims the home.
        SingleInstance probe(home->path());
        // The lock of a process that died, and its socket file.
        QVERIFY(forgeLock(probe.lockPath(), pid,
                          QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
        // An ordinary file does for the dead socket, since binding a local socket fails on any
        // path that already exists.
        QFile socketFile(probe.serverName());
        QVERIFY(socketFile.open(QIODevice::WriteOnly));
        socketFile.close();

        SingleInstance next(home->path());
        QCOMPARE(next.claim(), SingleInstance::Claim::Primary);
        QSignalSpy received(&next, &SingleInstance::addressesReceived);
        SingleInstance later(home->path());
        QCOMPARE(later.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(later, {QUrl("wx1://pay/")});
        // Delivery shows that the takeover gave the home a working socket and not only a new lock.
        QTRY_COMPARE(handOver.result, std::optional(Result::Delivered));
        QCOMPARE(received.size(), 1);
    }

    // The holder lives (it is this process), so it is waited for, however slow, up to the
    // limit; giving up says why.
    void aLivingHolderIsWaitedFor_data()
    {
        // Both times are in milliseconds of the manual clock, counted from the start of the
        // hand-over.
        QTest::addColumn<int>("listenAtMs"); // -1: never
        QTest::addColumn<int>("answerAtMs"); // -1: never
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<QString>("why");
        constexpr int limit = SingleInstance::handOverMs;
        QTest::newRow("still starting: listens late, answers at once")
            << 1000 << 1000 << true << QString();
        QTest::newRow("busy: takes the request, answers late") << 0 << 30000 << true << QString();
        QTest::newRow("answers just before the limit") << 0 << limit - 1000 << true << QString();
        // The message names the holder and why it was given up.
        const QString holder
            = QStringLiteral("velmora: the running application \\(process \\d+\\) ");
        const QString waited = QString::number(limit / 1000) + " s";
        QTest::newRow("never listens")
            << -1 << -1 << false
            << holder + "did not take the connection in " + waited + ": its socket is not there";
        QTest::newRow("never answers")
            << 0 << -1 << false << holder + "took the request but did not answer in " + waited;
    }
    void aLivingHolderIsWaitedFor()
    {
        QFETCH(int, listenAtMs);
        QFETCH(int, answerAtMs);
        QFETCH(bool, delivered);
        QFETCH(QString, why);
        Clock::instance().setManual(true);
        SingleInstance second(home->path());
        // Held through a bare QLockFile, so the home has a living holder but no socket until the
        // loop below opens one.
        QLockFile held(second.lockPath());
        QVERIFY(held.tryLock(0));
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        // Set before the hand-over starts. QtTest also fails the test when the expected warning
        // does not come.
        if (!why.isEmpty())
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression('^' + why + '$'));
        HandOver handOver;
        handOver.start(second, {QUrl("wx1://pay/")});

        Holder holder;
        bool answered = false;
        int elapsed = 0;
        // This deadline runs in real time and only ends a loop that got stuck; the limit under
        // test is measured in elapsed.
        const QDeadlineTimer deadline(60000);
        while (!handOver.result.has_value() && !deadline.hasExpired()) {
            // Socket traffic takes real time, so pending events get their turn before the clock
            // moves on.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Compared for equality, so a listening time has to be a multiple of retryMs. The
            // clock moves in the same pass, so the socket is opened once.
            if (elapsed == listenAtMs)
                QVERIFY(holder.listen(second.serverName()));
            if (answerAtMs >= 0 && elapsed >= answerAtMs && holder.requestRead() && !answered) {
                holder.answer();
                answered = true;
            }
            // The clock stands still once the answer is written. In the row that answers 1000 ms
            // before the limit, the limit could otherwise pass while the answer is on its way.
            // Without an answer it runs just far enough past the limit for the hand-over to be
            // given up.
            if (!answered && elapsed <= SingleInstance::handOverMs + SingleInstance::retryMs) {
                Clock::instance().advance(SingleInstance::retryMs);
                elapsed += SingleInstance::retryMs;
            }
        }
        QVERIFY(handOver.result.has_value());
        QCOMPARE(*handOver.result, delivered ? Result::Delivered : Result::Failed);
        if (delivered) {
            QCOMPARE(holder.request, QByteArray("wx1://pay/\n\n"));
        } else {
            // Not before the limit.
            QVERIFY2(elapsed >= SingleInstance::handOverMs, qPrintable(QString::number(elapsed)));
        }
    }

    // When the holder ends while a later start waits for it, that start takes the home over
    // as after a crash, and later starts hand over to it.
    void whenTheHolderEndsTheWaitingStartTakesOver_data()
    {
        QTest::addColumn<bool>("listens");
        QTest::newRow("before it listens") << false;
        QTest::newRow("while its answer is awaited") << true;
    }
    void whenTheHolderEndsTheWaitingStartTakesOver()
    {
        QFETCH(bool, listens);
        Clock::instance().setManual(true);
        // The holder: a process of its own, whose lock lies in the home.
        const QString sleep = QStandardPaths::findExecutable("sleep");
        QVERIFY(!sleep.isEmpty());
        QProcess holderProcess;
        holderProcess.start(sleep, {"600"});
        QVERIFY(holderProcess.waitForStarted());
        // Ends the sleeping process also when a check returns early; after a normal run it is
        // already gone and this does nothing.
        auto stopHolder = qScopeGuard([&] {
            holderProcess.kill();
            holderProcess.waitForFinished();
        });
        SingleInstance second(home->path());
        // QLockFile compares the recorded name with the program the pid really runs. Links are
        // resolved first because sleep may be a link to a program of another name, and the lock
        // would then count as stale.
        QVERIFY(forgeLock(second.lockPath(), holderProcess.processId(),
                          QFileInfo(sleep).canonicalFilePath().section('/', -1)));
        Holder holder;
        if (listens)
            QVERIFY(holder.listen(second.serverName()));
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(second, {QUrl("wx1://pay/")});
        // Events first, then the clock, so that each retry sees what the socket did before it.
        const auto step = [] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Clock::instance().advance(SingleInstance::retryMs);
        };
        // A while of waiting, longer than a living holder was once given.
        for (int elapsed = 0; elapsed < 10000; elapsed += SingleInstance::retryMs)
            step();
        QVERIFY(!handOver.result.has_value());
        if (listens)
            QCOMPARE(holder.request, QByteArray("wx1://pay/\n\n"));

        holderProcess.kill();
        // The wait also collects the ended process; until then its pid still exists and the lock
        // would look held.
        QVERIFY(holderProcess.waitForFinished());
        // Closed after the process is gone, so when the waiting start loses its connection it
        // finds a lock whose owner is dead.
        holder.close();
        const QDeadlineTimer deadline(testsupport::kWorkWaitMs);
        while (!handOver.result.has_value() && !deadline.hasExpired())
            step();
        QCOMPARE(handOver.result, std::optional(Result::TookOver));
        qint64 pid = 0;
        QString host;
        QString program;
        // The lock file itself must now name this process instead of the one that ended.
        QVERIFY(QLockFile(second.lockPath()).getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());

        // Back to real time, since nothing advances the clock during the hand-over below.
        Clock::instance().setManual(false);
        QSignalSpy received(&second, &SingleInstance::addressesReceived);
        SingleInstance later(home->path());
        QCOMPARE(later.claim(), SingleInstance::Claim::Taken);
        HandOver laterHandOver;
        laterHandOver.start(later, {QUrl("wx1://pay/?later")});
        // Delivery shows that the instance which took over now listens as well.
        QTRY_COMPARE(laterHandOver.result, std::optional(Result::Delivered));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(),
                 QList<QUrl> {QUrl("wx1://pay/?later")});
    }

    void strangersAreNotListenedTo()
    {
        SingleInstance first(home->path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Primary);
        QSignalSpy received(&first, &SingleInstance::addressesReceived);
        // Too long a request is dropped; words that are not addresses are left out.
        QLocalSocket flood;
        flood.connectToServer(first.serverName());
        QVERIFY(flood.waitForConnected(testsupport::kWorkWaitMs));
        // There is no empty line in these 100 KiB, so the request never completes and the server
        // side has to end the connection.
        flood.write(QByteArray(100 * 1024, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QLocalSocket words;
        words.connectToServer(first.serverName());
        QVERIFY(words.waitForConnected(testsupport::kWorkWaitMs));
        // Unusable lines are left out one by one, and the request still delivers its third line.
        words.write("not an address\n%%%\nwx1://pay/\n\n");
        // A single signal in all also shows that the flood was not passed on.
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(), QList<QUrl> {QUrl("wx1://pay/")});
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
