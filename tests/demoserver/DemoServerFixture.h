#pragma once

#include "ManagerCall.h"
#include "TestHome.h"
#include "app/AppKeys.h"

#include "common/QDV.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoContent.h"
#include "demoserver/DemoServer.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

// Named, not anonymous: the test classes capture these types, and an unnamed namespace
// would give them a linkage the classes do not have.
namespace demoservertest {

using Reply = testsupport::ManagerReply;
using testsupport::getCall;
using testsupport::postCall;
using testsupport::sendCall;

inline QByteArray fetch(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QDeadlineTimer deadline(testsupport::kWorkWaitMs);
    while (!reply->isFinished() && !deadline.hasExpired())
        QTest::qWait(5);
    const QByteArray data
        = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    delete reply;
    return data;
}

// A GET with a Range header, read until the reply ends or `stopAt` body bytes have come.
struct Part
{
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    bool failed = false;
};
inline Part fetchPart(const QString &url, const QByteArray &range, qint64 stopAt = -1)
{
    QNetworkAccessManager nam;
    QNetworkRequest request {QUrl(url)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    QNetworkReply *reply = nam.get(request);
    Part part;
    (void)QTest::qWaitFor(
        [&] {
            part.body += reply->readAll();
            return reply->isFinished() || (stopAt >= 0 && part.body.size() >= stopAt);
        },
        testsupport::kWorkWaitMs);
    part.body += reply->readAll();
    part.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    part.contentRange = reply->rawHeader("Content-Range");
    part.failed = reply->isFinished() && reply->error() != QNetworkReply::NoError;
    reply->abort();
    delete reply;
    return part;
}

inline QString writePng(const QString &name)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = platform::Paths::documents() + '/' + name;
    image.save(path, "PNG");
    return path;
}

// A POST of a raw body, as a platform's server sends its messages; the reply's body.
inline QByteArray postRaw(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    QNetworkAccessManager nam;
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = nam.post(request, body);
    (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, testsupport::kWorkWaitMs);
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}

using M = QDVNetworkManager;

// A demo server on a fresh data folder for each test, answered through the application's own
// network manager; the test classes of its areas derive from this.
struct DemoServerFixture
{
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<demo::DemoServer> server;
    QStringList printed;

    // A server of `Server`, the demo server or a test's own kind of it.
    template<class Server = demo::DemoServer> void start()
    {
        server = std::make_unique<Server>(data->path());
        server->setCodePrinter([this](const QString &line) { printed << line; });
        QVERIFY(server->listenOnLoopback(0));
        testsupport::useFreshHome(server->baseUrl());
        qputenv("VELMORA_CHAT_API", (server->baseUrl() + "chat/").toUtf8());
        qputenv("VELMORA_UPLOAD_TEST", server->baseUrl().toUtf8());
    }

    QString registerUser(const QString &phone, const QString &password, const QString &head = {})
    {
        const Reply code = postCall(&M::postCode, {{"phone_number", phone}});
        if (!code.success)
            return {};
        QVariantMap plain;
        if (!head.isEmpty())
            plain.insert("file", head);
        const Reply reg = postCall(&M::zhuce,
                                   {{"phone_number", phone},
                                    {"password", password},
                                    {"code", server->lastCode(phone)},
                                    {"nickname", "测试"}},
                                   plain);
        return reg.success ? reg.result.toMap().value("user_id").toString() : QString();
    }

    void startFresh()
    {
        data = std::make_unique<QTemporaryDir>();
        start();
    }

    void stop()
    {
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        server.reset();
        qunsetenv("VELMORA_CHAT_API");
        qunsetenv("VELMORA_UPLOAD_TEST");
    }
};

} // namespace demoservertest
