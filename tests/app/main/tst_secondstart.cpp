#include "WallTime.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_TEST_LEAK_CHECKED 1
#endif
#endif

// The real application started twice on one home, as a user would from a shell.
class TestSecondStart : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QList<QProcess *> running;
    // A display of our own for the starts that go through the desktop's window system.
    QProcess *xserver = nullptr;
    QString display;

    QProcess *startApplication(const QStringList &arguments, const QString &platform = "offscreen")
    {
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMORA_HOME", home.path());
        // A closed loopback port: the application's calls fail at once and leave nothing.
        environment.insert("VELMORA_SERVER", "http://127.0.0.1:9/");
        environment.insert("QT_QPA_PLATFORM", platform);
        if (platform == "xcb") {
            environment.insert("DISPLAY", display);
            // No session bus, as on a bare desktop: the window system's side of Qt still
            // goes through the bus library, which keeps memory of its own until exit. The
            // address names a socket that is not there: with none at all the bus library
            // forks to start a bus, and a child forked from a sanitized process with threads
            // can hang before it runs anything, and the start with it.
            environment.insert("DBUS_SESSION_BUS_ADDRESS",
                               "unix:path=" + QDir(home.path()).filePath("no-bus"));
        }
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(VELMORA_BINARY), arguments);
        running << process;
        return process;
    }
    // Waits until the running application answers on its socket in the home.
    bool listening() const
    {
        const QString socket = QDir(home.path()).filePath("velmora.socket");
        QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired()) {
            QLocalSocket probe;
            probe.connectToServer(socket);
            if (probe.waitForConnected(1000))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    static void kill(QProcess *process)
    {
        process->kill();
        process->waitForFinished(10000);
    }
    // Holds a process still, as a machine too busy to run it would, and lets it go on.
    static bool hold(QProcess *process)
    {
        ::kill(pid_t(process->processId()), SIGSTOP);
        // The signal is only sent here: wait until the system shows the process stopped.
        QFile stat(QStringLiteral("/proc/%1/stat").arg(process->processId()));
        QDeadlineTimer deadline(testsupport::kWorkWaitMs);
        while (!deadline.hasExpired()) {
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            const QByteArray line = stat.readAll();
            stat.close();
            // pid (name) state ...
            if (line.mid(line.lastIndexOf(')') + 2, 1) == "T")
                return true;
            QTest::qWait(5);
        }
        return false;
    }
    static void resume(QProcess *process) { ::kill(pid_t(process->processId()), SIGCONT); }

    // Everything a process printed so far.
    QHash<QProcess *, QByteArray> said;
    const QByteArray &output(QProcess *process) { return said[process] += process->readAll(); }

    // The connections the system keeps at the running application's socket, taken or still
    // waiting to be: one more shows that a start has connected, even to an application that
    // is held still. The system lists them under the name the socket was first bound to,
    // which lies in the home too.
    int connectionsToTheSocket() const
    {
        QFile table(QStringLiteral("/proc/net/unix"));
        if (!table.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray inHome = ' ' + QFile::encodeName(home.path()) + '/';
        int count = 0;
        for (const QByteArray &line : table.readAll().split('\n')) {
            if (line.contains(inHome))
                ++count;
        }
        return count;
    }

    void stopAll()
    {
        for (QProcess *process : std::as_const(running)) {
            if (process->state() != QProcess::NotRunning)
                kill(process);
        }
        qDeleteAll(running);
        running.clear();
        said.clear();
    }

    // Starts a virtual X server on a free display; empty when there is none to start.
    QString startXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            return {};
        xserver = new QProcess(this);
        // The server picks a free display and writes its number on the descriptor given.
        xserver->start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!xserver->waitForStarted(testsupport::kWorkWaitMs))
            return {};
        QByteArray number;
        QDeadlineTimer deadline(30000);
        while (!number.contains('\n') && !deadline.hasExpired()) {
            if (xserver->state() == QProcess::NotRunning)
                return {};
            xserver->waitForReadyRead(1000);
            number += xserver->readAllStandardOutput();
        }
        return number.contains('\n') ? ':' + QString::fromLatin1(number.trimmed()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
#ifdef VELMORA_TEST_LEAK_CHECKED
        // The started processes inherit this; without the list, the memory that system
        // libraries keep to the end reads as a leak and ends them with status 1.
        QVERIFY2(qEnvironmentVariable("LSAN_OPTIONS").contains("suppressions="),
                 "LSAN_OPTIONS with the suppression list must reach the started processes");
#endif
    }

    void cleanupTestCase()
    {
        if (xserver) {
            xserver->terminate();
            if (!xserver->waitForFinished(10000))
                kill(xserver);
        }
    }

    void cleanup()
    {
        stopAll();
    }

    void aSecondStartHandsItsAddressToTheRunningOne()
    {
        QVERIFY(home.isValid());
        QProcess *first = startApplication({});
        QVERIFY(first->waitForStarted());
        QVERIFY(listening());

        QProcess *second = startApplication({"wx4e8a1c6f2b9d3a70://pay/?ret=0"});
        QVERIFY2(second->waitForFinished(120000), output(second).constData());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QVERIFY2(second->exitCode() == 0, output(second).constData());
        // The running one took the address: it went to the chat platform.
        QTRY_VERIFY_WITH_TIMEOUT(output(first).contains("微信支付"), testsupport::kWorkWaitMs);
        QCOMPARE(first->state(), QProcess::Running);
        // The second one made no window, no store and no defaults of its own.
        QVERIFY(!output(second).contains("微信支付"));
        // The runtime folder they were given is fit for use.
        for (QProcess *process : {first, second})
            QVERIFY2(!output(process).contains("wrong permissions on runtime directory"),
                     output(process).constData());

        // A running application that dies leaves its lock: the next start takes the home over.
        kill(first);
        QVERIFY(QFile::exists(QDir(home.path()).filePath("velmora.lock")));
        QProcess *third = startApplication({"wx4e8a1c6f2b9d3a70://pay/?ret=-2"});
        QVERIFY(third->waitForStarted());
        QVERIFY(listening());
        QProcess *fourth = startApplication({});
        QVERIFY2(fourth->waitForFinished(120000), output(fourth).constData());
        QVERIFY2(fourth->exitCode() == 0, output(fourth).constData());
        QCOMPARE(third->state(), QProcess::Running);
    }

    // A running application that answers late (held still here, as a machine busy with a
    // first start of the font and window system can hold it) is waited for; one that dies
    // meanwhile leaves the home to the waiting start, which opens the address itself.
    void aSecondStartWaitsForTheRunningOneWhileItLives_data()
    {
        QTest::addColumn<bool>("dies");
        QTest::newRow("answers late") << false;
        QTest::newRow("dies meanwhile") << true;
    }
    void aSecondStartWaitsForTheRunningOneWhileItLives()
    {
        QFETCH(bool, dies);
        QVERIFY(home.isValid());
        QProcess *first = startApplication({});
        QVERIFY(first->waitForStarted());
        QVERIFY(listening());
        QVERIFY(hold(first));
        const int before = connectionsToTheSocket();
        QVERIFY(before > 0);

        QProcess *second = startApplication({"wx4e8a1c6f2b9d3a70://pay/?ret=0"});
        QTRY_VERIFY2_WITH_TIMEOUT(connectionsToTheSocket() > before, output(second).constData(),
                                  60000);
        // Held for seconds, as a busy first start can be, the running one is still waited for.
        QVERIFY2(!second->waitForFinished(8000), output(second).constData());
        if (!dies) {
            resume(first);
            QVERIFY2(second->waitForFinished(120000), output(second).constData());
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QVERIFY2(second->exitCode() == 0, output(second).constData());
            QTRY_VERIFY_WITH_TIMEOUT(output(first).contains("微信支付"), testsupport::kWorkWaitMs);
            QVERIFY(!output(second).contains("微信支付"));
            return;
        }
        kill(first);
        QTRY_VERIFY2_WITH_TIMEOUT(output(second).contains("微信支付"), output(second).constData(),
                                  60000);
        QCOMPARE(second->state(), QProcess::Running);
        // It runs the application now: later starts hand over to it.
        QProcess *third = startApplication({});
        QVERIFY2(third->waitForFinished(120000), output(third).constData());
        QVERIFY2(third->exitCode() == 0, output(third).constData());
        QCOMPARE(second->state(), QProcess::Running);
    }

    // On the desktop's window system a second start exits cleanly, with an address or
    // without, under the leak checker too.
    void aSecondStartOnTheWindowSystemEndsWithZero_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("received");
        QTest::newRow("address") << QStringList {"wx4e8a1c6f2b9d3a70://pay/?ret=0"}
                                 << QByteArray("微信支付");
        QTest::newRow("plain") << QStringList {} << QByteArray();
    }
    void aSecondStartOnTheWindowSystemEndsWithZero()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, received);
        if (display.isEmpty())
            display = startXServer();
        if (display.isEmpty())
            QSKIP("no virtual X server (Xvfb) to start");
        QTemporaryDir ownHome;
        QVERIFY(ownHome.isValid());
        home.swap(ownHome);
        // The processes end before their home goes.
        auto restoreHome = qScopeGuard([&] {
            stopAll();
            home.swap(ownHome);
        });

        QProcess *first = startApplication({}, "xcb");
        QVERIFY(first->waitForStarted());
        QVERIFY(listening());
        QProcess *second = startApplication(arguments, "xcb");
        QVERIFY2(second->waitForFinished(120000), output(second).constData());
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QVERIFY2(second->exitCode() == 0, output(second).constData());
        if (!received.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(output(first).contains(received), testsupport::kWorkWaitMs);
        QCOMPARE(first->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
