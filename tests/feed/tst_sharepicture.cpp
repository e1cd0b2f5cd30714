/*
 * Checks that SharePictureFetcher hands over a picture's bytes, or empty bytes when it cannot get
 * one, exactly once and never from inside fetch(). CannedServer answers loopback requests with
 * fixed bytes or stays silent, and Answer counts the calls of the callback and keeps the last
 * result. Most tests start a fetch, wait for one call and look again once the queue is idle, to
 * catch a second one. The timeout test replaces real time with the manual clock.
 */
#include "PngBytes.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "feed/SharePictureFetcher.h"
#include "platform/core/Clock.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// A loopback server that answers every request with one canned response, or never.
class CannedServer : public QObject
{
public:
    QByteArray response; // empty: keep the connection open without an answer
    int requests = 0;
    int open = 0; // connections the client has not closed yet

    CannedServer()
    {
        // Without a port argument the system picks a free one, which url() reads back, so parallel
        // runs do not collide.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        connect(&server, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                ++open;
                connect(socket, &QTcpSocket::disconnected, this, [this] { --open; });
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // The blank line ends the request's header; until it has come, nothing is
                    // counted or answered.
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    if (!response.isEmpty()) {
                        socket->write(response);
                        // Closes only after the bytes just written have gone out, so the client
                        // gets the whole response.
                        socket->disconnectFromHost();
                    }
                });
            }
        });
    }
    QString url(const QString &path = "/p.png") const
    {
        return QString("http://127.0.0.1:%1%2").arg(server.serverPort()).arg(path);
    }

    QTcpServer server;
};

// The length is taken from the body, so the fetcher can learn from the header that a picture is
// over its cap.
QByteArray http(const QByteArray &status, const QByteArray &body,
                const QByteArray &type = "image/png")
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray png(int w, int h)
{
    return testsupport::pngBytes({w, h}, Qt::red, QImage::Format_RGB32);
}

// The callback points at this object, which must stay in place until the fetcher has answered or
// is gone. The counter tells "no answer yet" from "answered with nothing", which both leave the
// picture empty.
struct Answer
{
    int calls = 0;
    QByteArray picture;
    SharePictureFetcher::Done done()
    {
        return [this](const QByteArray &p) {
            ++calls;
            picture = p;
        };
    }
};

} // namespace

class TestSharePicture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. Turning the manual clock off here also covers a timeout test that
    // failed before reaching its own last lines.
    void init()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(false);
    }

    void aPictureArrives()
    {
        CannedServer server;
        server.response = http("200 OK", png(40, 30));
        SharePictureFetcher fetcher;
        Answer answer;
        fetcher.fetch(server.url(), answer.done());
        QCOMPARE(answer.calls, 0); // never answered from inside fetch()
        QTRY_COMPARE(answer.calls, 1);
        QCOMPARE(QImage::fromData(answer.picture).size(), QSize(40, 30));
    }

    void failuresAnswerWithoutAPicture_data()
    {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<qint64>("cap");
        QTest::newRow("not found")
            << http("404 Not Found", "<div>no</div>", "text/html") << qint64(1 << 20);
        QTest::newRow("no picture")
            << http("200 OK", "<div>error page</div>", "text/html") << qint64(1 << 20);
        QTest::newRow("over the cap") << http("200 OK", png(400, 400)) << qint64(200);
        // With no Content-Length the size shows only while the body arrives, so the cap has to
        // hold during the transfer too.
        QByteArray noLength = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + png(400, 400);
        QTest::newRow("over the cap, no length") << noLength << qint64(200);
    }

    void failuresAnswerWithoutAPicture()
    {
        QFETCH(QByteArray, response);
        QFETCH(qint64, cap);
        CannedServer server;
        server.response = response;
        SharePictureFetcher fetcher;
        fetcher.setMaxBytes(cap);
        Answer answer;
        fetcher.fetch(server.url(), answer.done());
        QTRY_COMPARE(answer.calls, 1);
        QVERIFY(answer.picture.isEmpty());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(answer.calls, 1);
    }

    void onlyWebAddressesAreFetched_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("ftp") << "ftp://127.0.0.1/p.png";
        QTest::newRow("empty") << "";
        QTest::newRow("no host") << "http:///p.png";
        QTest::newRow("resource") << "qrc:/images/abc.svg";
    }

    void onlyWebAddressesAreFetched()
    {
        QFETCH(QString, address);
        SharePictureFetcher fetcher;
        Answer answer;
        fetcher.fetch(address, answer.done());
        // Even an address refused without a request is answered later, so a caller sees the same
        // order in both cases.
        QCOMPARE(answer.calls, 0);
        QTRY_COMPARE(answer.calls, 1);
        QVERIFY(answer.picture.isEmpty());
    }

    void aSilentServerTimesOut()
    {
        CannedServer server; // never answers
        platform::Clock::instance().setManual(true);
        SharePictureFetcher fetcher;
        fetcher.setTimeout(3000);
        Answer answer;
        fetcher.fetch(server.url(), answer.done());
        // The request has to be out before time is moved by hand; the clock then stands still
        // between the calls to advance().
        QTRY_COMPARE(server.requests, 1);
        platform::Clock::instance().advance(2999);
        QCOMPARE(answer.calls, 0);
        // 2999 + 1 reaches the 3000 ms limit, and the answer comes from within this call, without
        // a wait.
        platform::Clock::instance().advance(1);
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.picture.isEmpty());
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(answer.calls, 1);
        platform::Clock::instance().setManual(false);
        // The network library drops the connection on a thread of its own; a process that
        // ends before it did leaves the transfer's state behind.
        QTRY_COMPARE(server.open, 0);
    }

    void aDestroyedFetcherAnswersNothing()
    {
        CannedServer server;
        server.response = http("200 OK", png(10, 10));
        Answer answer;
        {
            // The inner scope destroys the fetcher with its request still open. The Answer lives
            // outside it, so a late callback would be counted.
            SharePictureFetcher fetcher;
            fetcher.fetch(server.url(), answer.done());
        }
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(answer.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestSharePicture)
#include "tst_sharepicture.moc"
