#include "app/main/SingleInstance.h"
#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>

using platform::Clock;

namespace {

struct HandOver
{
    std::optional<bool> delivered;
    void start(SingleInstance &instance, const QList<QUrl> &urls)
    {
        instance.handOver(urls, [this](bool ok) {
            QVERIFY(!delivered.has_value());
            delivered = ok;
        });
    }
};

// A pid that no process has any more.
qint64 deadPid()
{
    QProcess process;
    process.start(QStringLiteral("true"));
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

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
        Clock::instance().setManual(false);
        home.reset();
    }

    void aSecondStartHandsItsAddressesOver_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        QTest::newRow("none: come to the front") << QList<QUrl> {};
        QTest::newRow("one") << QList<QUrl> {QUrl("wx4e8a1c6f2b9d3a70://pay/?ret=0")};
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
        QVERIFY(!handOver.delivered.has_value());
        QTRY_VERIFY(handOver.delivered.has_value());
        QVERIFY(*handOver.delivered);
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
        const QString deep = home->path() + level + level + level;
        SingleInstance deeper(deep);
        QVERIFY(deeper.serverName().toUtf8().size() < 108);
        QVERIFY(deeper.serverName() != SingleInstance(deep + "x").serverName());
        QCOMPARE(deeper.claim(), SingleInstance::Claim::Primary);
        SingleInstance second(deep);
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(second, {QUrl("wx1://pay/")});
        QTRY_VERIFY(handOver.delivered.value_or(false));
    }

    void whatADeadProcessLeftIsTakenOver()
    {
        const qint64 pid = deadPid();
        QVERIFY(pid > 0);
        SingleInstance probe(home->path());
        // The lock of a process that died, in the lock's own format, and its socket file.
        QString info;
        {
            QLockFile lock(probe.lockPath());
            QVERIFY(lock.tryLock(0));
            QFile file(probe.lockPath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            info = QString::fromUtf8(file.readAll());
        }
        QStringList lines = info.split('\n');
        lines[0] = QString::number(pid);
        QFile lockFile(probe.lockPath());
        QVERIFY(lockFile.open(QIODevice::WriteOnly));
        lockFile.write(lines.join('\n').toUtf8());
        lockFile.close();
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
        QTRY_VERIFY(handOver.delivered.value_or(false));
        QCOMPARE(received.size(), 1);
    }

    void aHolderThatIsStillStartingIsWaitedFor_data()
    {
        QTest::addColumn<bool>("listens");
        QTest::newRow("listens in time") << true;
        QTest::newRow("never listens") << false;
    }
    void aHolderThatIsStillStartingIsWaitedFor()
    {
        QFETCH(bool, listens);
        Clock::instance().setManual(true);
        SingleInstance second(home->path());
        // Another start holds the lock but has not opened its socket yet.
        QLockFile held(second.lockPath());
        QVERIFY(held.tryLock(0));
        QCOMPARE(second.claim(), SingleInstance::Claim::Taken);
        HandOver handOver;
        handOver.start(second, {QUrl("wx1://pay/")});
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            Clock::instance().advance(SingleInstance::retryMs);
        }
        QCoreApplication::processEvents();
        QVERIFY(!handOver.delivered.has_value());

        QLocalServer server;
        QByteArray request;
        if (listens) {
            QVERIFY(server.listen(second.serverName()));
            connect(&server, &QLocalServer::newConnection, this, [&] {
                QLocalSocket *socket = server.nextPendingConnection();
                connect(socket, &QLocalSocket::readyRead, this, [&, socket] {
                    request += socket->readAll();
                    if (request.endsWith("\n\n"))
                        socket->write("ok\n");
                });
            });
        }
        const QDeadlineTimer deadline(20000);
        while (!handOver.delivered.has_value() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            Clock::instance().advance(SingleInstance::retryMs);
        }
        QCOMPARE(handOver.delivered, std::optional<bool>(listens));
        if (listens)
            QCOMPARE(request, QByteArray("wx1://pay/\n\n"));
    }

    void strangersAreNotListenedTo()
    {
        SingleInstance first(home->path());
        QCOMPARE(first.claim(), SingleInstance::Claim::Primary);
        QSignalSpy received(&first, &SingleInstance::addressesReceived);
        // Too long a request is dropped; words that are not addresses are left out.
        QLocalSocket flood;
        flood.connectToServer(first.serverName());
        QVERIFY(flood.waitForConnected(5000));
        flood.write(QByteArray(100 * 1024, 'a'));
        QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
        QLocalSocket words;
        words.connectToServer(first.serverName());
        QVERIFY(words.waitForConnected(5000));
        words.write("not an address\n%%%\nwx1://pay/\n\n");
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.first().first().value<QList<QUrl>>(), QList<QUrl> {QUrl("wx1://pay/")});
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
