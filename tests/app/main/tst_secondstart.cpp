#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// The real application started twice on one home, as a user would from a shell.
class TestSecondStart : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QList<QProcess *> running;

    QProcess *startApplication(const QStringList &arguments)
    {
        auto *process = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("VELMORA_HOME", home.path());
        // A closed loopback port: the application's calls fail at once and leave nothing.
        environment.insert("VELMORA_SERVER", "http://127.0.0.1:9/");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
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

private Q_SLOTS:
    void cleanup()
    {
        for (QProcess *process : std::as_const(running)) {
            if (process->state() != QProcess::NotRunning)
                kill(process);
        }
        qDeleteAll(running);
        running.clear();
    }

    void aSecondStartHandsItsAddressToTheRunningOne()
    {
        QVERIFY(home.isValid());
        QProcess *first = startApplication({});
        QVERIFY(first->waitForStarted());
        QVERIFY(listening());

        QProcess *second = startApplication({"wx4e8a1c6f2b9d3a70://pay/?ret=0"});
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        // The running one took the address: it went to the chat platform.
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += first->readAll()).contains("微信支付"), 30000);
        QCOMPARE(first->state(), QProcess::Running);
        // The second one made no window, no store and no defaults of its own.
        QVERIFY(!second->readAll().contains("微信支付"));

        // A running application that dies leaves its lock: the next start takes the home over.
        kill(first);
        QVERIFY(QFile::exists(QDir(home.path()).filePath("velmora.lock")));
        QProcess *third = startApplication({"wx4e8a1c6f2b9d3a70://pay/?ret=-2"});
        QVERIFY(third->waitForStarted());
        QVERIFY(listening());
        QProcess *fourth = startApplication({});
        QVERIFY(fourth->waitForFinished(60000));
        QCOMPARE(fourth->exitCode(), 0);
        QCOMPARE(third->state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestSecondStart)
#include "tst_secondstart.moc"
