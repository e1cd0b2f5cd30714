/*
 * Runs the real request classes against a loopback HTTP server and compares the bytes that arrive,
 * as well as the result handed back to the caller. Most tests follow one path: choose the server's
 * default reply, start a call through QDVNetworkManager::share() with a recorder, let QTRY_COMPARE
 * spin the event loop until the callback has run, then inspect server->last() and the Outcome. The
 * reply has to be set before the call, because its code helps decide success or failure. The
 * server and home directory are renewed around each test, while environment variables and the
 * reply size limit are process-wide and have to be put back.
 */
#include "LoopbackServer.h"
#include "NetworkTestUtil.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "network/FormDataRequest.h"
#include "network/HttpRequest.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "network/requests/getBanner.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QImage>
#include <QtTest>

using testsupport::LoopbackServer;

namespace {

// Packs all parameters into one form entry: the map becomes JSON, jiami scrambles the text, and
// the result sits under the key "data". The receiving side reverses this, which is why tests can
// compare WireRequest::params with the original map.
QVariantMap dataField(const QVariantMap &params)
{
    return {{QStringLiteral("data"), QDV::jiami(QDV::dictionaryToJson(params))}};
}

// Returns the full path, so the result can go straight into a form as a file entry. Call it only
// from a running test, after init() has set up the fresh home. WriteOnly truncates, so a reused
// name such as v.amr holds just the new content, and the local QFile closes on return, before a
// request reads the file.
QString writeFile(const QString &name, const QByteArray &content)
{
    const QString dir = platform::Paths::documents() + "/TaviAmr";
    QDir().mkpath(dir);
    QFile file(dir + '/' + name);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

} // namespace

// The bytes the server receives, for the rules a port easily gets wrong.
class TestWireRules : public QObject
{
    Q_OBJECT
    LoopbackServer *server = nullptr;

private Q_SLOTS:
    // The server has to exist first because its base URL goes into the fresh home's setup. A new
    // server per test also means count() starts at zero, which the exact request counts below rely
    // on.
    void init()
    {
        server = new LoopbackServer(this);
        testsupport::useFreshHome(server->baseUrl());
    }
    // Runs after failed tests too. The size limit is static, so without this reset to 33554432
    // bytes the 64 KiB limit of the oversized reply test would carry over into later tests.
    void cleanup()
    {
        HttpRequest::setMaxReplyBytes(32 * 1024 * 1024);
        delete server;
        server = nullptr;
    }

    void urlEncodedBodyEscapesEverythingButUnreservedCharacters()
    {
        server->setDefaultReply(LoopbackServer::envelope(1901));
        auto outcome = std::make_shared<Outcome>();
        QVariantMap form;
        // Mixes reserved characters, the unreserved "-", "." and "_", and one three-byte UTF-8
        // character. The tilde and the asterisk matter most, since common encoders leave one or
        // the other alone.
        form.insert("data", QString::fromUtf8("a+b/c=d~e f-g.h_i*中"));
        form.insert("n", 42);
        form.insert("x", 1.5);
        QDVNetworkManager::share()->V5fan(form, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(outcome->success);
        QCOMPARE(server->count(), 1);
        const wire::WireRequest r = server->last();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        // QVariantMap iterates in key order, which fixes the sequence data, n, x. The space
        // becomes %20 rather than "+", "~" becomes %7E, and the Chinese character becomes its
        // UTF-8 bytes %E4%B8%AD.
        QCOMPARE(r.body, QByteArray("data=a%2Bb%2Fc%3Dd%7Ee%20f-g.h_i%2A%E4%B8%AD&n=42&x=1.5"));
    }

    void scrambledPayloadTravelsEscapedAndDecodesOnTheServer()
    {
        server->setDefaultReply(LoopbackServer::envelope(1306));
        auto outcome = std::make_shared<Outcome>();
        const QVariantMap params {{"user_id", "7"}, {"demand_id", QString::fromUtf8("视频?&=+")}};
        QDVNetworkManager::share()->V5postCollect(dataField(params), recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        const wire::WireRequest r = server->last();
        QCOMPARE(r.path, QString("Collection/Up"));
        // Equality here covers the whole chain: JSON, scrambling, percent escaping, and the server
        // undoing all three. The "?&=+" in the value would split or alter the form if any step
        // missed it.
        QCOMPARE(r.params, params);
        // A scrambled payload ends in "=" padding or holds "+" and "/" often enough that a
        // body built without escaping would lose them; every such byte is escaped here.
        const QByteArray value = r.body.mid(5);
        // The body is a single entry, so mid(5) drops "data=" and leaves just the escaped value.
        QVERIFY(!value.contains('+') && !value.contains('/') && !value.contains('='));
    }

    // In the first row "d=>" encodes to "ZD0+" and ">>?" to "Pj4/", giving both special
    // characters. The second row is 17 bytes long, two more than a multiple of three, so it ends
    // in one "=".
    void getQueryGoesIntoTheAddressUnescaped_data()
    {
        QTest::addColumn<QString>("query");
        // Chosen so their Base64 holds "+", "/" and "=" padding.
        QTest::newRow("plus and slash") << QString::fromUtf8("user_id=>>>?&page=1");
        QTest::newRow("padding") << QString("user_id=0&page=12");
        QTest::newRow("chinese") << QString::fromUtf8("user_id=用户&page=3");
    }
    void getQueryGoesIntoTheAddressUnescaped()
    {
        QFETCH(QString, query);
        server->setDefaultReply(LoopbackServer::envelope(9002, {}, QVariantList()));
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5Index(query, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        const QByteArray base64 = QDV::base64Encode(query).toLatin1();
        // The target is compared as raw bytes, so a "+" turned into %2B or a padding "=" turned
        // into %3D fails here. The next check shows that the server still decodes the query from
        // that form.
        QCOMPARE(server->last().target, "/HomePage/Information/?data=" + base64);
        QCOMPARE(server->last().query, query);
    }

    // Two calls share each path but differ in whether a slash stands before the question mark. The
    // calls have no callbacks, so the test waits for four arrivals instead.
    void slashBeforeTheQueryIsFixedPerClass()
    {
        server->setDefaultReply(LoopbackServer::envelope(0));
        auto *m = QDVNetworkManager::share();
        m->V5collectXX("user_id=1&page=1");
        m->V3getCollect("user_id=1&page=1");
        m->V5zhibo("user_id=1&demand_id=2");
        m->V3LiveDetail("user_id=1&demand_id=2");
        QVERIFY(server->waitForCount(4));
        QStringList targets;
        for (const auto &r : server->requests())
            targets << QString::fromLatin1(r.target.left(r.target.indexOf("data=")));
        // The four requests can arrive in any order, so the list is sorted before comparing. "/"
        // sorts before "?", which puts the form with the slash first in each pair.
        targets.sort();
        QCOMPARE(
            targets,
            QStringList({"/LiveDetails/Information/?", "/LiveDetails/Information?",
                         "/PersonalCollection/Information/?", "/PersonalCollection/Information?"}));
    }

    // One call passes text and the other a null string, and both give the same address without any
    // query. The two targets are identical, so arrival order does not matter.
    void bannerAddressIgnoresItsArgument()
    {
        server->setDefaultReply(LoopbackServer::envelope(7001, {}, QVariantList()));
        QDVNetworkManager::share()->V3getBanner("anything=1");
        QDVNetworkManager::share()->V3getBanner(QString());
        QVERIFY(server->waitForCount(2));
        QCOMPARE(server->requests().at(0).target, QByteArray("/Banner/Information"));
        QCOMPARE(server->requests().at(1).target, QByteArray("/Banner/Information"));
    }

    // This call does not use the "data=" wrapper or Base64: the caller's text follows the question
    // mark as it is, including "+", "/" and the second "=" in "openid=o=1".
    void chatPlatformQueryIsSentUnchanged()
    {
        qputenv("VELMORA_CHAT_API", (server->baseUrl() + "chat/").toUtf8());
        server->setDefaultReply(LoopbackServer::json(QVariantMap {{"unionid", "u1"}}));
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->getUnionid("access_token=a+b/c&openid=o=1", recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        // Cleared before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the variable set for later tests.
        qunsetenv("VELMORA_CHAT_API");
        QCOMPARE(server->last().target,
                 QByteArray("/chat/sns/userinfo?access_token=a+b/c&openid=o=1"));
        QVERIFY(outcome->success);
        QCOMPARE(outcome->result.toMap().value("unionid").toString(), QString("u1"));
    }

    // Without their own variables the chat and upload calls go to the server VELMORA_SERVER
    // names, whatever its port.
    void chatAndUploadFollowTheServerAddress()
    {
        // Both variables override the server address, so they are removed first to make the calls
        // fall back to it.
        qunsetenv("VELMORA_CHAT_API");
        qunsetenv("VELMORA_UPLOAD_TEST");
        // If the test server happened to listen on 8848, a call with that port fixed in it would
        // pass unnoticed.
        QVERIFY(!server->baseUrl().contains(":8848/"));
        server->setDefaultReply(LoopbackServer::json(QVariantMap {{"unionid", "u1"}}));
        auto chat = std::make_shared<Outcome>();
        QDVNetworkManager::share()->getUnionid("openid=o", recorder(chat));
        QTRY_COMPARE(chat->calls, 1);
        QCOMPARE(server->last().target, QByteArray("/chat/sns/userinfo?openid=o"));

        server->setDefaultReply(LoopbackServer::envelope(5005, {}, QVariantMap {{"ok", 1}}));
        QVariantMap form;
        form.insert("voice", writeFile("v.amr", "#!AMR\n"));
        auto upload = std::make_shared<Outcome>();
        QDVNetworkManager::share()->tupianFiles(form, recorder(upload));
        QTRY_COMPARE(upload->calls, 1);
        QCOMPARE(server->last().path, QString("index.php/Test/index"));
        // One chat request and one upload arrived here, with no extra request for either.
        QCOMPARE(server->count(), 2);
    }

    void oneRequestPerCallAndNoHead()
    {
        server->setDefaultReply(LoopbackServer::envelope(9002, {}, QVariantList()));
        auto a = std::make_shared<Outcome>();
        auto b = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5Index("user_id=0&page=1", recorder(a));
        QDVNetworkManager::share()->V5fan(dataField({{"content", "x"}}), recorder(b));
        // The two calls run independently and may finish in either order, so the sum is awaited.
        // Success is not checked, since both receive the same 9002 reply.
        QTRY_COMPARE(a->calls + b->calls, 2);
        // The callbacks alone do not show that nothing else is pending. Waiting for the queue to
        // drain gives an additional request, such as a HEAD probe, time to show up in the count.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(server->count(), 2);
        QStringList methods;
        for (const auto &r : server->requests())
            methods << QString::fromLatin1(r.method);
        methods.sort();
        QCOMPARE(methods, QStringList({"GET", "POST"}));
        QVERIFY(!server->last().header("User-Agent").isEmpty());
        QVERIFY(server->last().header("Accept-Encoding").contains("gzip"));
    }

    // The body's code decides the outcome, not the HTTP status: 404 with code 1901 is a success,
    // and 503 with code 1 fails with its own message "busy". A body that is not JSON is passed on
    // as text. An empty payload means the result text is not compared.
    void errorStatusIsAReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("payload");
        QTest::newRow("500 html page") << 500 << QByteArray("<html><div>oops</div></html>") << false
                                       << QString("<html><div>oops</div></html>");
        QTest::newRow("404 with a success code")
            << 404 << QByteArray("{\"code\":1901}") << true << QString();
        QTest::newRow("503 with a failing code")
            << 503 << QByteArray("{\"code\":1,\"message\":\"busy\"}") << false << QString("busy");
    }
    void errorStatusIsAReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, payload);
        server->setDefaultReply(LoopbackServer::raw(body, "text/html", status));
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5fan(dataField({{"content", "x"}}), recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QCOMPARE(outcome->success, success);
        // timeoutText() is what callers get when the transport itself fails, so an error page that
        // did arrive must not be reported with it.
        QVERIFY(outcome->result.toString() != ReplyRule::timeoutText());
        if (!payload.isEmpty())
            QCOMPARE(outcome->result.toString(), payload);
    }

    void replyCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString chinese = QString::fromUtf8("验证码错误");
        QTest::newRow("no charset is UTF-8")
            << QByteArray("application/json")
            << ("{\"code\":1,\"message\":\"" + chinese.toUtf8() + "\"}") << chinese;
        QTest::newRow("text/html without charset is UTF-8")
            << QByteArray("text/html") << ("{\"code\":1,\"message\":\"" + chinese.toUtf8() + "\"}")
            << chinese;
        // The byte E9 is "é" in Latin-1 but an incomplete sequence in UTF-8, so this row fails if
        // the charset in the header is ignored.
        QTest::newRow("named latin-1 is kept")
            << QByteArray("application/json; charset=ISO-8859-1")
            << QByteArray("{\"code\":1,\"message\":\"caf\xe9\"}") << QString::fromUtf8("café");
        // The length is passed explicitly because the ASCII characters have zero high bytes, and a
        // plain C string would end after the first brace. The text has 24 UTF-16 units, so 48
        // bytes are sent. utf16() yields host byte order, which matches the label on little-endian
        // machines.
        QTest::newRow("quoted utf-16le")
            << QByteArray("application/json; charset=\"utf-16le\"")
            << QByteArray(reinterpret_cast<const char *>(
                              QString::fromUtf8("{\"code\":1,\"message\":\"中\"}").utf16()),
                          QString::fromUtf8("{\"code\":1,\"message\":\"中\"}").size() * 2)
            << QString::fromUtf8("中");
    }
    void replyCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server->setDefaultReply(LoopbackServer::raw(body, contentType));
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->phoneLog(dataField({{"phone_number", "1"}}), recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(!outcome->success);
        // For a failing code the callback receives the reply's message, which makes it a direct
        // view of how the body was decoded.
        QCOMPARE(outcome->result.toString(), message);
    }

    // The reply must be inflated before it is parsed as JSON. On success the result is a map here,
    // so the text is read from its "message" entry.
    void gzipReplyIsDecompressed()
    {
        LoopbackServer::Reply reply = LoopbackServer::envelope(2202, QString::fromUtf8("成功"));
        reply.gzip = true;
        server->setDefaultReply(reply);
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->putToken(dataField({{"user_id", "1"}}), recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(outcome->success);
        QCOMPARE(outcome->result.toMap().value("message").toString(), QString::fromUtf8("成功"));
    }

    void oversizedReplyIsATransportFailure()
    {
        // The limit is 65536 bytes and the first reply has 204800, so the call must end as a
        // transport failure even though the server answered.
        HttpRequest::setMaxReplyBytes(64 * 1024);
        const int before = logRecords();
        server->setDefaultReply(LoopbackServer::raw(QByteArray(200 * 1024, 'x'), "text/plain"));
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5fan(dataField({{"content", "x"}}), recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(!outcome->success);
        QCOMPARE(outcome->result.toString(), ReplyRule::timeoutText());
        // Exactly one log record is added per failed call, measured as a difference because
        // earlier records may exist.
        QCOMPARE(logRecords(), before + 1);

        // Without a Content-Length the limit holds while reading.
        server->setDefaultReply(LoopbackServer::raw(QByteArray(200 * 1024, 'x'), "text/plain"));
        // 307200 identical bytes compress to far less than 65536, so a limit applied only to the
        // received bytes would let this reply through.
        LoopbackServer::Reply gz = LoopbackServer::raw(QByteArray(300 * 1024, 'y'), "text/plain");
        gz.gzip = true; // small on the wire, large once inflated
        server->setDefaultReply(gz);
        auto second = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5fan(dataField({{"content", "y"}}), recorder(second));
        QTRY_COMPARE(second->calls, 1);
        QCOMPARE(second->result.toString(), ReplyRule::timeoutText());
    }

    void multipartBodyHasFieldsThenFiles()
    {
        server->setDefaultReply(LoopbackServer::envelope(4004, {}, QVariantMap {{"user_id", "9"}}));
        // The picture is encoded in memory first, so the same bytes can be written to disk and
        // later compared with the received part.
        const QByteArray png = [] {
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        }();
        const QString path = writeFile("head.png", png);
        QVariantMap form = dataField({{"phone_number", "13800000000"}, {"nickname", "n"}});
        form.insert("file", path);
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->zhuce(form, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(outcome->success);
        QCOMPARE(outcome->result.toMap().value("user_id").toString(), QString("9"));

        const wire::WireRequest r = server->last();
        QVERIFY(r.isMultipart);
        QVERIFY(!r.malformedBody);
        const QByteArray type = r.header("Content-Type");
        QVERIFY(type.startsWith("multipart/form-data; charset=utf-8; boundary="));
        const QByteArray boundary = wire::WireRequest::boundaryOf(type);
        // The first delimiter opens the body with no line break before it, and the last carries
        // two extra dashes and a final line break. Strict multipart parsers depend on both.
        QVERIFY(r.body.startsWith("--" + boundary + "\r\n"));
        QVERIFY(r.body.endsWith("\r\n--" + boundary + "--\r\n"));
        // indexOf gives -1 for a missing name, which could satisfy this comparison, so the size
        // checks on fields and files below are needed with it.
        QVERIFY(r.body.indexOf("name=\"data\"") < r.body.indexOf("name=\"file\""));
        QCOMPARE(r.fields.size(), 1);
        QCOMPARE(r.params.value("phone_number").toString(), QString("13800000000"));
        QCOMPARE(r.files.size(), 1);
        QCOMPARE(r.files.at(0).name, QString("file"));
        // The form held a full path, but only its last component is sent as the file name.
        QCOMPARE(r.files.at(0).fileName, QString("head.png"));
        QCOMPARE(r.files.at(0).contentType, QByteArray("image/png"));
        QCOMPARE(r.files.at(0).content, png);
    }

    // An empty path counts as no file: the key disappears and the body falls back to the
    // URL-encoded form with just "data". A path that is set but cannot be read is handled
    // differently, as the next test shows.
    void emptyFileKeyIsDropped()
    {
        server->setDefaultReply(LoopbackServer::envelope(8002));
        QVariantMap form = dataField({{"type", "nickname"}});
        form.insert("file", QString());
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V5postEdit(form, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        const wire::WireRequest r = server->last();
        QVERIFY(!r.isMultipart);
        QCOMPARE(r.fields.size(), 1);
        QCOMPARE(r.fields.at(0).first, QString("data"));
    }

    // "DIR" is a marker, because Qt Test calls this function before init() and the documents
    // folder of the fresh home is not known yet. The test body replaces it.
    void missingOrUnreadableFileFailsBeforeSending_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QString("/nonexistent/velmora/head.png");
        QTest::newRow("a folder") << QString("DIR");
    }
    void missingOrUnreadableFileFailsBeforeSending()
    {
        QFETCH(QString, path);
        if (path == "DIR")
            path = platform::Paths::documents();
        server->setDefaultReply(LoopbackServer::envelope(2606));
        const int before = logRecords();
        QVariantMap form = dataField({{"type", "headportrait"}});
        form.insert("file", path);
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V3xinxiFile(form, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        QVERIFY(!outcome->success);
        QCOMPARE(outcome->result.toString(), ReplyRule::timeoutText());
        QCOMPARE(logRecords(), before + 1);
        // The failure is reported without any network traffic, so the queue must be idle before a
        // count of zero proves that nothing was sent late.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(server->count(), 0);
    }

    // Unlike V3xinxiFile, this call leaves out a missing file and still sends the rest. The same
    // form is used twice, first with a path that does not exist and then with a real file, so only
    // the path changes between the two results.
    void questionAttachesOnlyFilesThatExist()
    {
        server->setDefaultReply(LoopbackServer::envelope(1407));
        const QString voice = writeFile("q.mp3", "ID3voice");
        QVariantMap form = dataField({{"type", "2"}});
        form.insert("voice", QString("/nonexistent/q.mp3"));
        auto first = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V3postQuestion(form, recorder(first));
        QTRY_COMPARE(first->calls, 1);
        QVERIFY(!server->last().isMultipart);
        QCOMPARE(server->last().fields.size(), 1);

        form.insert("voice", voice);
        auto second = std::make_shared<Outcome>();
        QDVNetworkManager::share()->V3postQuestion(form, recorder(second));
        QTRY_COMPARE(second->calls, 1);
        QVERIFY(second->success);
        QCOMPARE(server->last().files.size(), 1);
        QCOMPARE(server->last().files.at(0).name, QString("voice"));
        QCOMPARE(server->last().files.at(0).contentType, QByteArray("audio/mpeg"));
    }

    // Only the "images" and "voice" entries are sent; "data" and "other" are left out, so the
    // request has no plain fields at all. Each path in the list becomes its own part.
    void uploadTestSendsFilePartsOnly()
    {
        qputenv("VELMORA_UPLOAD_TEST", server->baseUrl().toUtf8());
        server->setDefaultReply(LoopbackServer::envelope(5005, {}, QVariantMap {{"ok", 1}}));
        const QString a = writeFile("a.jpg", "AAAA");
        const QString b = writeFile("b.unknownext", "BBBB");
        const QString v = writeFile("v.amr", "#!AMR\n");
        QVariantMap form = dataField({{"x", "1"}});
        form.insert("images", QStringList {a, b});
        form.insert("voice", v);
        form.insert("other", "ignored");
        auto outcome = std::make_shared<Outcome>();
        QDVNetworkManager::share()->tupianFiles(form, recorder(outcome));
        QTRY_COMPARE(outcome->calls, 1);
        qunsetenv("VELMORA_UPLOAD_TEST");
        QVERIFY(outcome->success);
        const wire::WireRequest r = server->last();
        QCOMPARE(r.path, QString("index.php/Test/index"));
        QVERIFY(r.fields.isEmpty());
        QCOMPARE(r.files.size(), 3);
        // A list entry gets "[]" appended and repeats that name for each file, while the single
        // path under "voice" keeps its name unchanged.
        QCOMPARE(r.files.at(0).name, QString("images[]"));
        QCOMPARE(r.files.at(0).fileName, QString("a.jpg"));
        // The content is just "AAAA", so the type comes from the file extension and not from the
        // bytes. An unknown extension falls back to application/octet-stream.
        QCOMPARE(r.files.at(0).contentType, QByteArray("image/jpeg"));
        QCOMPARE(r.files.at(1).name, QString("images[]"));
        QCOMPARE(r.files.at(1).contentType, QByteArray("application/octet-stream"));
        QCOMPARE(r.files.at(2).name, QString("voice"));
        QCOMPARE(r.files.at(2).content, QByteArray("#!AMR\n"));
    }
};

// Creates a QCoreApplication, which supplies the event loop the network code needs without
// requiring a display. QImage works without a GUI application. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestWireRules)
#include "tst_wirerules.moc"
