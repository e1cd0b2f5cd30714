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

// Named, not anonymous: the test class below captures these types, and an unnamed
// namespace would give them a linkage the class does not have.
namespace demoservertest {

using Reply = testsupport::ManagerReply;
using testsupport::getCall;
using testsupport::postCall;
using testsupport::sendCall;

QByteArray fetch(const QString &url)
{
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(url)));
    QDeadlineTimer deadline(10000);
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
Part fetchPart(const QString &url, const QByteArray &range, qint64 stopAt = -1)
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
        20000);
    part.body += reply->readAll();
    part.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    part.contentRange = reply->rawHeader("Content-Range");
    part.failed = reply->isFinished() && reply->error() != QNetworkReply::NoError;
    reply->abort();
    delete reply;
    return part;
}

QString writePng(const QString &name)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = platform::Paths::documents() + '/' + name;
    image.save(path, "PNG");
    return path;
}

// A POST of a raw body, as a platform's server sends its messages; the reply's body.
QByteArray postRaw(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    QNetworkAccessManager nam;
    QNetworkRequest request {QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = nam.post(request, body);
    (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}

using M = QDVNetworkManager;

} // namespace demoservertest
using namespace demoservertest;

// The demo server answered through the application's own network manager.
class TestDemoServer : public QObject
{
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<demo::DemoServer> server;
    QStringList printed;

    void start()
    {
        server = std::make_unique<demo::DemoServer>(data->path());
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

private Q_SLOTS:
    void init()
    {
        data = std::make_unique<QTemporaryDir>();
        start();
    }
    void cleanup()
    {
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        server.reset();
        qunsetenv("VELMORA_CHAT_API");
        qunsetenv("VELMORA_UPLOAD_TEST");
    }

    void feedPagesUntilTheEnd()
    {
        QStringList ids;
        for (int page = 1; page <= 3; ++page) {
            const Reply r = getCall(&M::V5Index, QString("user_id=0&page=%1").arg(page));
            QVERIFY(r.success);
            const QVariantList rows = r.result.toList();
            QCOMPARE(rows.size(), demo::DemoServer::feedPageSize);
            for (const QVariant &row : rows) {
                const QVariantMap v = row.toMap();
                for (const char *key :
                     {"video", "title", "image", "demand_id", "headportrait", "nickname",
                      "collection_num", "comment_num", "click_like_num", "is_like", "is_collection",
                      "is_portrait", "duration", "dlabel", "label"})
                    QVERIFY2(v.contains(key), key);
                QVERIFY(v.value("video").toString().startsWith(server->baseUrl() + "media/"));
                ids << v.value("demand_id").toString();
            }
        }
        ids.removeDuplicates();
        QCOMPARE(ids.size(), 15);
        const Reply end = getCall(&M::V5Index, "user_id=0&page=4");
        QVERIFY(!end.success);
        QCOMPARE(end.result.toMap().value("code").toInt(), 9001);
    }

    // Picks of both kinds whose pages are on this server; banners open courses.
    void picksBannersAndReservations()
    {
        QSet<QString> types;
        for (int page = 1;; ++page) {
            const Reply r = getCall(&M::V3getIndex, QString("page=%1").arg(page));
            if (!r.success) {
                QCOMPARE(r.result.toMap().value("code").toInt(), 1702);
                QVERIFY(page > 1);
                break;
            }
            for (const QVariant &row : r.result.toList()) {
                const QVariantMap item = row.toMap();
                for (const char *key : {"image", "title", "label", "type", "style_id", "href"})
                    QVERIFY2(item.contains(key), key);
                QVERIFY(!item.contains("video"));
                types << item.value("type").toString();
                const QString href = item.value("href").toString();
                QVERIFY(href.startsWith(server->baseUrl()));
                QVERIFY(fetch(href).contains(item.value("title").toString().toUtf8()));
            }
        }
        QCOMPARE(types, (QSet<QString> {"1", "2"}));
        QVERIFY(fetch(server->baseUrl() + "Consultation/Page?id=999").isEmpty());

        const Reply banners = getCall(&M::V3getBanner, "");
        QVERIFY(banners.success);
        for (const QVariant &row : banners.result.toList()) {
            const QString id = row.toMap().value("demand_id").toString();
            QVERIFY(getCall(&M::V3getPre, QString("user_id=0&demand_id=%1").arg(id)).success);
        }

        // A guest has no reservations; a signed-in user two pages of them.
        const Reply guest = getCall(&M::V3yuyue, "user_id=0&page=1");
        QVERIFY(guest.success);
        QVERIFY(guest.result.toList().isEmpty());
        const QString id = registerUser("13800000011", "secret11");
        QVERIFY(!id.isEmpty());
        const Reply first = getCall(&M::V3yuyue, QString("user_id=%1&page=1").arg(id));
        const Reply second = getCall(&M::V3yuyue, QString("user_id=%1&page=2").arg(id));
        const Reply third = getCall(&M::V3yuyue, QString("user_id=%1&page=3").arg(id));
        QVERIFY(first.success && second.success && third.success);
        QVERIFY(!first.result.toList().isEmpty());
        QVERIFY(!second.result.toList().isEmpty());
        QVERIFY(third.result.toList().isEmpty());
        for (const char *key : {"image", "start_time", "title"})
            QVERIFY2(first.result.toList().first().toMap().contains(key), key);
    }

    void registrationSignInAndPushToken()
    {
        const QString head = writePng("head.png");
        const QString id = registerUser("13800000001", "secret1", head);
        QVERIFY(!id.isEmpty());
        QVERIFY(printed.last().contains("13800000001"));
        QVERIFY(printed.last().contains(server->lastCode("13800000001")));

        // A second registration of the same phone is refused at the code already.
        QVERIFY(!postCall(&M::postCode, {{"phone_number", "13800000001"}}).success);

        const Reply wrong
            = postCall(&M::phoneLog,
                       {{"phone_number", "13800000001"}, {"password", "nope00"}, {"is_ios", "1"}});
        QVERIFY(!wrong.success);
        QVERIFY(!wrong.result.toString().isEmpty());
        const Reply login
            = postCall(&M::phoneLog,
                       {{"phone_number", "13800000001"}, {"password", "secret1"}, {"is_ios", "1"}});
        QVERIFY(login.success);
        const QVariantMap info = login.result.toMap().value("info").toMap();
        QCOMPARE(info.value("user_id").toString(), id);

        const Reply token
            = postCall(&M::putToken, {{"user_id", id}, {"token", "1"}, {"is_ios", "1"}});
        QVERIFY(token.success);
        QCOMPARE(server->store().rowCount("tokens"), 1);

        // The head picture chosen at registration is served back.
        const Reply profile = postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}});
        QVERIFY(profile.success);
        const QString headUrl = profile.result.toMap().value("headportrait").toString();
        QVERIFY(headUrl.startsWith(server->baseUrl() + "uploads/"));
        QVERIFY(!QImage::fromData(fetch(headUrl)).isNull());
    }

    void wrongCodeDoesNotRegister()
    {
        QVERIFY(postCall(&M::postCode, {{"phone_number", "13800000002"}}).success);
        const QString code = server->lastCode("13800000002");
        const QString other = code == "000000" ? "111111" : "000000";
        const Reply r = postCall(&M::zhuce,
                                 {{"phone_number", "13800000002"},
                                  {"password", "secret2"},
                                  {"code", other},
                                  {"nickname", "x"}});
        QVERIFY(!r.success);
        QCOMPARE(server->store().rowCount("users"), 0);
    }

    void passwordReset()
    {
        const QString id = registerUser("13800000003", "first1");
        QVERIFY(postCall(&M::yanCode, {{"phone_number", "13800000003"}}).success);
        const Reply reset = postCall(&M::wangjiMima,
                                     {{"phone_number", "13800000003"},
                                      {"password", "second2"},
                                      {"code", server->lastCode("13800000003")}});
        QVERIFY(reset.success);
        QCOMPARE(reset.result.toMap().value("user_id").toString(), id);
        QVERIFY(!postCall(&M::phoneLog, {{"phone_number", "13800000003"}, {"password", "first1"}})
                     .success);
        QVERIFY(postCall(&M::phoneLog, {{"phone_number", "13800000003"}, {"password", "second2"}})
                    .success);
        // An unknown phone gets no code.
        QVERIFY(!postCall(&M::yanCode, {{"phone_number", "13899999999"}}).success);
    }

    void outsidePlatformSignIn()
    {
        const Reply union_ = getCall(&M::getUnionid, "access_token=t&openid=o1");
        QVERIFY(union_.success);
        const QString unionid = union_.result.toMap().value("unionid").toString();
        QVERIFY(!unionid.isEmpty());
        const QVariantMap params {
            {"three_name", "weixin"}, {"three_openid", unionid}, {"three_nickname", "微信用户"},
            {"token", "1"},           {"is_ios", "1"},           {"three_headpic", ""},
            {"three_sex", ""}};
        const Reply first = postCall(&M::otherLog, params);
        QVERIFY(first.success);
        QCOMPARE(first.result.toMap().value("code").toInt(), 3002);
        const Reply again = postCall(&M::otherLog, params);
        QVERIFY(again.success);
        QCOMPARE(again.result.toMap().value("code").toInt(), 3003);
        QCOMPARE(again.result.toMap().value("info").toMap().value("user_id"),
                 first.result.toMap().value("info").toMap().value("user_id"));
    }

    void likesAndCollectionsShowInTheFeed()
    {
        const QString id = registerUser("13800000004", "secret4");
        const QVariantMap v2 {{"user_id", id}, {"demand_id", "2"}};
        QVERIFY(postCall(&M::V5zan, v2).success);
        // A repeat like fails and counts nothing.
        const Reply again = postCall(&M::V5zan, v2);
        QVERIFY(!again.success);
        QCOMPARE(again.result.toString(), QString("已经赞过了"));
        QVERIFY(postCall(&M::V5postCollect, v2).success);
        QVERIFY(postCall(&M::V5postCollect, {{"user_id", id}, {"demand_id", "7"}}).success);
        // A guest cannot collect.
        QVERIFY(!postCall(&M::V5postCollect, {{"user_id", "0"}, {"demand_id", "3"}}).success);

        const QVariantMap row = getCall(&M::V5Index, QString("user_id=%1&page=1").arg(id))
                                    .result.toList()
                                    .at(1)
                                    .toMap();
        QCOMPARE(row.value("demand_id").toString(), QString("2"));
        QCOMPARE(row.value("is_like").toString(), QString("1"));
        QCOMPARE(row.value("is_collection").toString(), QString("1"));
        QCOMPARE(row.value("click_like_num").toString(), QString("59"));
        QCOMPARE(row.value("collection_num").toString(), QString("21"));

        const Reply list = getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id));
        QVERIFY(list.success);
        QCOMPARE(list.result.toList().size(), 2);
        QVERIFY(!list.result.toList().at(0).toMap().value("time").toString().isEmpty());

        QVERIFY(postCall(&M::V5delCollect, {{"user_id", id}, {"collection_id", "7"}}).success);
        QVERIFY(postCall(&M::V5postNoCollect, v2).success);
        const Reply empty = getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id));
        QVERIFY(!empty.success);

        const Reply detail = getCall(&M::V5zhibo, QString("user_id=%1&demand_id=2").arg(id));
        QVERIFY(detail.success);
        QCOMPARE(detail.result.toMap().value("is_collection").toString(), QString("0"));
        QCOMPARE(detail.result.toMap().value("is_like").toString(), QString("1"));
    }

    void commentsPageAndGrow()
    {
        // Video 3 starts with 14 comments: a full page, then the last page.
        const Reply first = getCall(&M::V5pingX, "user_id=0&demand_id=3&page=1");
        QVERIFY(first.success);
        QCOMPARE(first.result.toMap().value("code").toInt(), 1203);
        const QVariantList rows = first.result.toMap().value("info").toList();
        QCOMPARE(rows.size(), 10);
        for (const char *key :
             {"user_id", "headportrait", "cname", "comment_id", "content", "type", "voice"})
            QVERIFY2(rows.at(0).toMap().contains(key), key);
        bool voice = false;
        for (const QVariant &row : rows)
            voice = voice || row.toMap().value("type").toString() == "2";
        QVERIFY(voice);
        const Reply second = getCall(&M::V5pingX, "user_id=0&demand_id=3&page=2");
        QCOMPARE(second.result.toMap().value("code").toInt(), 1202);
        QCOMPARE(second.result.toMap().value("info").toList().size(), 4);
        QVERIFY(!getCall(&M::V5pingX, "user_id=0&demand_id=3&page=3").success);

        const Reply sent = postCall(&M::V5resume,
                                    {{"user_id", "0"},
                                     {"demand_id", "3"},
                                     {"content", "第一条*n0X86第二行"},
                                     {"nickname", "梦游者42"}});
        QVERIFY(sent.success);
        const QVariantList last = getCall(&M::V5pingX, "user_id=0&demand_id=3&page=2")
                                      .result.toMap()
                                      .value("info")
                                      .toList();
        QCOMPARE(last.size(), 5);
        QCOMPARE(last.last().toMap().value("cname").toString(), QString("梦游者42"));
        QCOMPARE(last.last().toMap().value("content").toString(), QString("第一条*n0X86第二行"));

        // A video without comments fails its first page.
        QVERIFY(!getCall(&M::V5pingX, "user_id=0&demand_id=7&page=1").success);
    }

    void profileEditsAndFeedback()
    {
        const QString id = registerUser("13800000005", "secret5");
        const Reply name = postCall(
            &M::V5postEdit,
            {{"user_id", id}, {"type", "nickname"}, {"nickname", "新名字"}, {"label", ""}});
        QVERIFY(name.success);
        QCOMPARE(name.result.toMap().value("code").toInt(), 8002);
        const Reply sign = postCall(
            &M::V5postEdit,
            {{"user_id", id}, {"type", "label"}, {"nickname", ""}, {"label", "我的签名"}});
        QCOMPARE(sign.result.toMap().value("code").toInt(), 8004);
        const Reply head
            = postCall(&M::V5postEdit,
                       {{"user_id", id}, {"type", "headportrait"}, {"nickname", ""}, {"label", ""}},
                       {{"file", writePng("h2.png")}});
        QVERIFY(head.success);
        const QVariantMap profile
            = postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}}).result.toMap();
        QCOMPARE(profile.value("nickname").toString(), QString("新名字"));
        QCOMPARE(profile.value("label").toString(), QString("我的签名"));
        QVERIFY(!QImage::fromData(fetch(profile.value("headportrait").toString())).isNull());
        // No profile for a guest.
        QVERIFY(!postCall(&M::V3postCenter, {{"user_id", "0"}, {"current_id", "0"}}).success);

        QVERIFY(postCall(&M::V5fan, {{"user_id", id}, {"content", "希望多些猫的视频"}}).success);
        QCOMPARE(server->store().rowCount("feedback"), 1);
    }

    // A stored host application makes the user a featured host in his profile and in the
    // mine tab's edit replies; nobody else is flagged.
    void anApplicationMakesAFeaturedHost()
    {
        const QString id = registerUser("13800000006", "secret6");
        const QString other = registerUser("13800000007", "secret7");
        auto isV = [](const QString &user) {
            return postCall(&M::V3postCenter, {{"user_id", user}, {"current_id", user}})
                .result.toMap()
                .value("is_v");
        };
        QCOMPARE(isV(id), QVariant("0"));
        const Reply applied = postCall(&M::V3postGuest,
                                       {{"user_id", id},
                                        {"telphone", "13800000006"},
                                        {"weixin", "wx"},
                                        {"career_info", "主播"},
                                        {"skilful_info", "唱歌"},
                                        {"information", "你好"}});
        QVERIFY(applied.success);
        QCOMPARE(isV(id), QVariant("1"));
        QCOMPARE(isV(other), QVariant("0"));
        const Reply name = postCall(&M::V3xinxiFile,
                                    {{"user_id", id}, {"type", "nickname"}, {"nickname", "主播"}});
        QVERIFY(name.success);
        QCOMPARE(name.result.toMap().value("is_v"), QVariant("1"));
        const Reply head = postCall(
            &M::V3xinxiFile, {{"user_id", other}, {"type", "headportrait"}, {"nickname", ""}},
            {{"file", writePng("h3.png")}});
        QVERIFY(head.success);
        QCOMPARE(head.result.toMap().value("is_v"), QVariant("0"));
        // A guest's application flags nobody.
        postCall(&M::V3postGuest, {{"user_id", "0"}, {"telphone", "13800000008"}});
        QCOMPARE(server->hostFlag(0), QString("0"));
        QCOMPARE(server->guestApplications().size(), 2);
    }

    // Banners, courses and activities show their own pictures, never a programme's cover, so
    // a screen never shows a programme's picture under another title.
    void coursesAndActivitiesHaveTheirOwnPictures()
    {
        QSet<QString> covers;
        for (const demo::DemoCatalog::Video &v : demo::DemoCatalog::videos())
            covers << server->baseUrl() + "media/" + demo::DemoContent::coverFile(v.id);

        const Reply banners = getCall(&M::V3getBanner, "");
        QVERIFY(banners.success);
        QSet<QString> coursePictures;
        for (const QVariant &row : banners.result.toList()) {
            const QString banner = row.toMap().value("image").toString();
            const QString id = row.toMap().value("demand_id").toString();
            const Reply course = getCall(&M::V3getPre, QString("user_id=0&demand_id=%1").arg(id));
            QVERIFY(course.success);
            const QString picture = course.result.toMap().value("image").toString();
            // The banner shows the course it opens.
            QCOMPARE(banner, picture);
            QVERIFY2(!covers.contains(picture), qPrintable(picture));
            coursePictures << picture;
        }
        QCOMPARE(coursePictures.size(), int(banners.result.toList().size()));

        QSet<QString> activityPictures;
        for (const QString &id : {QString(), QStringLiteral("2")}) {
            const Reply activity
                = getCall(&M::V3ActiveList, QString("user_id=&activity_id=%1").arg(id));
            QVERIFY(activity.success);
            for (const char *key : {"image", "describe_image"}) {
                const QString picture = activity.result.toMap().value(key).toString();
                QVERIFY2(picture.startsWith(server->baseUrl() + "media/"), qPrintable(picture));
                QVERIFY2(!covers.contains(picture), qPrintable(picture));
                QVERIFY2(!coursePictures.contains(picture), qPrintable(picture));
                activityPictures << picture;
            }
        }
        // Each activity has a header and a description picture of its own.
        QCOMPARE(activityPictures.size(), 4);
    }

    void everythingSurvivesARestart()
    {
        const QString id = registerUser("13800000006", "secret6");
        QVERIFY(postCall(&M::V5postCollect, {{"user_id", id}, {"demand_id", "5"}}).success);
        QVERIFY(postCall(
                    &M::V5resume,
                    {{"user_id", id}, {"demand_id", "5"}, {"content", "还在吗"}, {"nickname", "n"}})
                    .success);
        QVERIFY(postCall(&M::V5fan, {{"user_id", id}, {"content", "反馈"}}).success);
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        server.reset();
        start();
        QVERIFY(postCall(&M::phoneLog, {{"phone_number", "13800000006"}, {"password", "secret6"}})
                    .success);
        QCOMPARE(
            getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id)).result.toList().size(),
            1);
        QCOMPARE(server->store().rowCount("comments"), 1);
        QCOMPARE(server->store().rowCount("feedback"), 1);
    }

    void everyCallGetsItsSuccessCode()
    {
        const QString id = registerUser("13800000007", "secret7");
        QVERIFY(!id.isEmpty());
        const QString voice = platform::Paths::documents() + "/q.amr";
        QFile file(voice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!AMR\n");
        file.close();
        const QVariantMap u {{"user_id", id}};
        const QVariantMap ud {{"user_id", id}, {"demand_id", "4"}};
        const QString q = QString("user_id=%1&demand_id=4&page=1").arg(id);
        struct Case
        {
            const char *name;
            std::function<Reply()> call;
        };
        const QList<Case> cases = {
            {"V3getBanner",
             [] {
                 return getCall(&M::V3getBanner, "");
             }},
            {"V3getIndex",
             [] {
                 return getCall(&M::V3getIndex, "page=1");
             }},
            {"V3getPre",
             [&] {
                 return getCall(&M::V3getPre, q);
             }},
            {"V3postEnroll",
             [&] {
                 return postCall(&M::V3postEnroll, ud);
             }},
            {"V3postDown",
             [&] {
                 return postCall(&M::V3postDown, ud);
             }},
            {"V3getQuestionList",
             [&] {
                 return getCall(&M::V3getQuestionList, q);
             }},
            {"V3postQuestion",
             [&] {
                 return postCall(&M::V3postQuestion,
                                 {{"user_id", id},
                                  {"demand_id", "4"},
                                  {"type", "2"},
                                  {"content", ""},
                                  {"return_id", ""},
                                  {"return_user_id", ""},
                                  {"voice_time", "3"}},
                                 {{"voice", voice}});
             }},
            {"V3postAddCollect",
             [&] {
                 return postCall(&M::V3postAddCollect,
                                 {{"user_id", id}, {"style_id", "4"}, {"type", "1"}});
             }},
            {"V3postDelCollect",
             [&] {
                 return postCall(&M::V3postDelCollect,
                                 {{"user_id", id}, {"style_id", "4"}, {"type", "1"}});
             }},
            {"V3postZan",
             [&] {
                 return postCall(&M::V3postZan, {{"user_id", id}, {"comment_id", "401"}});
             }},
            {"V3postGuest",
             [&] {
                 return postCall(&M::V3postGuest, u);
             }},
            {"V3xinxiFile",
             [&] {
                 return postCall(&M::V3xinxiFile,
                                 {{"user_id", id}, {"type", "nickname"}, {"nickname", "abc"}});
             }},
            {"V3getCollect",
             [&] {
                 return getCall(&M::V3getCollect, q);
             }},
            {"V3LiveDetail",
             [&] {
                 return getCall(&M::V3LiveDetail, q);
             }},
            {"V3Jiaming",
             [&] {
                 return getCall(&M::V3Jiaming, q);
             }},
            {"V3JBList",
             [&] {
                 return getCall(&M::V3JBList, "page=1&demand_id=4");
             }},
            {"V3ActiveList",
             [&] {
                 return getCall(&M::V3ActiveList, QString("user_id=%1&activity_id=1").arg(id));
             }},
            {"V3ActiveX",
             [&] {
                 return getCall(&M::V3ActiveX, q);
             }},
            {"V3recommonMine",
             [&] {
                 return getCall(&M::V3recommonMine, q);
             }},
            {"V3sendcomment",
             [&] {
                 return getCall(&M::V3sendcomment, q);
             }},
            {"V3postDelComment",
             [&] {
                 return postCall(&M::V3postDelComment, {{"user_id", id}, {"comment_id", "1"}});
             }},
            {"V3yuyue",
             [&] {
                 return getCall(&M::V3yuyue, q);
             }},
            {"getMoney",
             [&] {
                 return postCall(&M::getMoney, u);
             }},
            {"getTixian",
             [&] {
                 return postCall(&M::getTixian, {{"user_id", id}, {"page", 1}});
             }},
            {"getShouru",
             [&] {
                 return postCall(&M::getShouru, {{"user_id", id}, {"page", 1}});
             }},
            // The wallet's calls in the order a user makes them: each step needs the one
            // before (a code that was sent, a proved phone, a bound account, a password).
            {"getPhoneCode",
             [&] {
                 return postCall(&M::getPhoneCode, {{"phone_number", "13800000007"}});
             }},
            {"yanzhengshouji",
             [&] {
                 return postCall(&M::yanzhengshouji,
                                 {{"user_id", id},
                                  {"phone_number", "13800000007"},
                                  {"code", server->lastCode("13800000007")}});
             }},
            {"bindAlipay",
             [&] {
                 return postCall(&M::bindAlipay,
                                 {{"user_id", id},
                                  {"zhifubao", "payee@example.cn"},
                                  {"zhifubao_xingming", "王五"}});
             }},
            {"getZhifuList",
             [&] {
                 return postCall(&M::getZhifuList, u);
             }},
            {"setPWD",
             [&] {
                 return postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}});
             }},
            {"yanzhengPwd",
             [&] {
                 return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}});
             }},
            {"forgetCode",
             [&] {
                 return postCall(&M::forgetCode, {{"phone_number", "13800000007"}});
             }},
            {"forgetAlipayCode",
             [&] {
                 return postCall(&M::forgetAlipayCode,
                                 {{"user_id", id},
                                  {"zhifubao", "payee@example.cn"},
                                  {"zhifubao_xingming", "王五"},
                                  {"phone_number", "13800000007"},
                                  {"code", server->lastCode("13800000007")}});
             }},
            {"tixianMoney",
             [&] {
                 return postCall(&M::tixianMoney,
                                 {{"user_id", id},
                                  {"wool", "1000"},
                                  {"zhifubao_xingming", "王五"},
                                  {"zhifubao", "payee@example.cn"}});
             }},
            {"V3postYang",
             [&] {
                 return postCall(&M::V3postYang, u);
             }},
            {"V3Weixin",
             [&] {
                 return postCall(&M::V3Weixin, QVariantMap {{"user_id", id}, {"rmb", "3000"}});
             }},
            {"V3Alipay",
             [&] {
                 return postCall(&M::V3Alipay, QVariantMap {{"user_id", id}, {"rmb", "30"}});
             }},
            {"tuisong",
             [&] {
                 return postCall(&M::tuisong, u);
             }},
            {"tupianFiles",
             [&] {
                 return sendCall(&M::tupianFiles,
                                 QVariantMap {{"images", QStringList {writePng("a.png")}}});
             }},
        };
        for (const Case &c : cases) {
            const Reply r = c.call();
            QVERIFY2(r.calls == 1 && r.success, c.name);
        }
    }

    // The wallet takes a step only when the one before it was made: a code that was sent,
    // a proved phone, a bound account, the right password; a withdrawal must lie between the
    // minimum and the balance, and lowers the balance.
    void walletRefusesWhatWasNotEarned()
    {
        const QString id = registerUser("13800000008", "secret8");
        const QString phone = "13800000008";
        const QVariantMap u {{"user_id", id}};
        const QVariantMap account {
            {"user_id", id}, {"zhifubao", "13912345678"}, {"zhifubao_xingming", "李四"}};

        // No accounts: another code, with the password flag.
        Reply list = postCall(&M::getZhifuList, u);
        QVERIFY(!list.success);
        QCOMPARE(list.result, QVariant("0"));
        // Binding before any phone was proved, and a phone check with a code never sent.
        QVERIFY(!postCall(&M::bindAlipay, account).success);
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", "000000"}})
                     .success);
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString code = server->lastCode(phone);
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", "x" + code}})
                     .success);
        QVERIFY(
            postCall(&M::yanzhengshouji, {{"user_id", id}, {"phone_number", phone}, {"code", code}})
                .success);
        // A code is used once.
        QVERIFY(!postCall(&M::yanzhengshouji,
                          {{"user_id", id}, {"phone_number", phone}, {"code", code}})
                     .success);
        QVERIFY(postCall(&M::bindAlipay, account).success);
        QVERIFY(!postCall(&M::bindAlipay, account).success);

        list = postCall(&M::getZhifuList, u);
        QVERIFY(list.success);
        const QVariantMap reply = list.result.toMap();
        QCOMPARE(reply.value("code").toInt(), 3603);
        QCOMPARE(reply.value("is_zhifumima").toString(), QString("0"));
        const QVariantMap row = reply.value("info").toList().value(0).toMap();
        QCOMPARE(row.value("zhifubao").toString(), QString("13912345678"));
        QCOMPARE(row.value("zhifubao_xingming").toString(), QString("李四"));
        QCOMPARE(row.value("zhifu_telphone").toString(), phone);

        // The password: six digits, checked only when right, changed only after a proved
        // identity.
        QVERIFY(!postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}}).success);
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "12345a"}}).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(!postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success);
        QVERIFY(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}}).success);
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "654321"}}).success);
        QCOMPARE(postCall(&M::getZhifuList, u).result.toMap().value("is_zhifumima").toString(),
                 QString("1"));
        QVERIFY(postCall(&M::forgetCode, {{"phone_number", phone}}).success);
        QVariantMap identity = account;
        identity.insert("phone_number", phone);
        identity.insert("code", server->lastCode(phone));
        identity.insert("zhifubao_xingming", "别人");
        QVERIFY(!postCall(&M::forgetAlipayCode, identity).success);
        identity.insert("zhifubao_xingming", "李四");
        QVERIFY(postCall(&M::forgetAlipayCode, identity).success);
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "654321"}}).success);
        QVERIFY(postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success);

        // Withdrawals: the demo grant is the balance.
        const qint64 grant = demo::DemoStore::demoGrant;
        QCOMPARE(server->store().wallet(id.toLongLong()).balance, grant);
        QVariantMap money = account;
        // Each try is made on a fresh password check: the withdrawal alone proves nothing.
        const auto prove = [&] {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "654321"}}).success;
        };
        for (const QString &wool : {QString("999"), QString::number(grant + 1), QString("12.9"),
                                    QString("-1000"), QString(""), QString(25, '9')}) {
            money.insert("wool", wool);
            QVERIFY(prove());
            QVERIFY2(!postCall(&M::tixianMoney, money).success, qPrintable(wool));
        }
        money.insert("wool", "1000");
        money.insert("zhifubao", "someone@else.cn");
        QVERIFY(prove());
        QVERIFY(!postCall(&M::tixianMoney, money).success);
        money.insert("zhifubao", "13912345678");
        QVERIFY(prove());
        QVERIFY(postCall(&M::tixianMoney, money).success);
        QCOMPARE(server->store().wallet(id.toLongLong()).balance, grant - 1000);
        QCOMPARE(server->store().withdrawalCount(id.toLongLong()), 1);

        // Codes are printed, passwords never.
        QCOMPARE(printed.filter(phone).size(), 3);
        QVERIFY(printed.filter("123456").isEmpty() && printed.filter("654321").isEmpty());
    }

    // The wire names the user and proves nothing, so each step that moves money or binds an
    // account needs the proof made just before it, and uses it up: a password check (or a new
    // password) for one withdrawal or one further binding, a proved phone for a first one.
    void walletAsksForProof()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString id = registerUser("13800000010", "secret10");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        const QString phone = "13800000010";
        const QVariantMap first {
            {"user_id", id}, {"zhifubao", "13912345670"}, {"zhifubao_xingming", "李四"}};
        const QVariantMap second {
            {"user_id", id}, {"zhifubao", "second@example.cn"}, {"zhifubao_xingming", "李四"}};
        const auto accounts = [&] {
            return server->store().accounts(user).size();
        };
        const auto provePhone = [&] {
            return postCall(&M::getPhoneCode, {{"phone_number", phone}}).success
                && postCall(&M::yanzhengshouji,
                            {{"user_id", id},
                             {"phone_number", phone},
                             {"code", server->lastCode(phone)}})
                       .success;
        };
        const auto check = [&](const QString &password) {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", password}}).success;
        };
        QVariantMap money = first;
        money.insert("wool", "1000");
        const auto withdraw = [&] {
            return postCall(&M::tixianMoney, money).success;
        };
        const qint64 grant = demo::DemoStore::demoGrant;

        // A phone proof binds one account; the second binding on it fails.
        QVERIFY(provePhone());
        QVERIFY(postCall(&M::bindAlipay, first).success);
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);
        // A proof that has waited too long proves nothing.
        QVERIFY(provePhone());
        clock += demo::DemoServer::proofWindowSecs + 1;
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);

        // The first password needs none; it then allows one withdrawal, and only one.
        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        QVERIFY(withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 1000);
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 1000);
        QCOMPARE(server->store().withdrawalCount(user), 1);
        // A check allows one withdrawal within the window.
        QVERIFY(check("123456"));
        QVERIFY(withdraw());
        QVERIFY(!withdraw());
        QVERIFY(check("123456"));
        clock += demo::DemoServer::proofWindowSecs + 1;
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 2000);
        QCOMPARE(server->store().withdrawalCount(user), 2);

        // With a password, a further account needs it confirmed, not a phone; the proof is
        // used up by the binding, so no withdrawal follows on it.
        QVERIFY(provePhone());
        QVERIFY(!postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 1);
        QVERIFY(check("123456"));
        // An account that cannot be bound (bound already) leaves the proof for another.
        QVERIFY(!postCall(&M::bindAlipay, first).success);
        QVERIFY(postCall(&M::bindAlipay, second).success);
        QCOMPARE(accounts(), 2);
        QVERIFY(!withdraw());
        QCOMPARE(server->store().wallet(user).balance, grant - 2000);
    }

    // Wrong codes void a code after five tries; wrong withdrawal passwords close the check
    // for fifteen minutes, the right one included, and a re-sent password counts as a try.
    void walletLimitsGuesses()
    {
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString id = registerUser("13800000011", "secret11");
        QVERIFY(!id.isEmpty());
        const QString phone = "13800000011";
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString code = server->lastCode(phone);
        const QString wrong = code == "000000" ? "000001" : "000000";
        const auto phoneCheck = [&](const QString &typed) {
            return postCall(&M::yanzhengshouji,
                            {{"user_id", id}, {"phone_number", phone}, {"code", typed}})
                .success;
        };
        for (int i = 0; i < demo::DemoStore::maxCodeTries - 1; ++i)
            QVERIFY(!phoneCheck(wrong));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString fresh = server->lastCode(phone);
        // A new code starts its own count.
        for (int i = 0; i < demo::DemoStore::maxCodeTries - 1; ++i)
            QVERIFY(!phoneCheck(fresh == "000000" ? "000001" : "000000"));
        QVERIFY(phoneCheck(fresh));
        QVERIFY(postCall(&M::getPhoneCode, {{"phone_number", phone}}).success);
        const QString last = server->lastCode(phone);
        for (int i = 0; i < demo::DemoStore::maxCodeTries; ++i)
            QVERIFY(!phoneCheck(last == "000000" ? "000001" : "000000"));
        QVERIFY2(!phoneCheck(last), "the right code after five wrong ones");

        QVERIFY(postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        const auto check = [&](const QString &password) {
            return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", password}}).success;
        };
        for (int i = 0; i < demo::DemoServer::maxPasswordTries - 1; ++i)
            QVERIFY(!check("000000"));
        // A wrong password re-sent as the new one is a wrong try too: the fifth.
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "111111"}}).success);
        QVERIFY2(!check("123456"), "the right password while the check is closed");
        QVERIFY(!postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}}).success);
        clock += demo::DemoServer::passwordLockSecs - 1;
        QVERIFY(!check("123456"));
        clock += 2;
        QVERIFY(check("123456"));
        // A right password clears the count.
        for (int i = 0; i < demo::DemoServer::maxPasswordTries - 1; ++i)
            QVERIFY(!check("000000"));
        QVERIFY(check("123456"));
        QVERIFY(!check("000000"));
        QVERIFY(check("123456"));
    }

    void walletBalanceAndHistories()
    {
        const QString id = registerUser("13800000009", "secret9");
        QVERIFY(!id.isEmpty());
        const qint64 user = id.toLongLong();
        const QVariantMap u {{"user_id", id}};

        // The balance: wool in `info`, the yuan beside it, 100 wool to the yuan.
        Reply balance = postCall(&M::V3postYang, u);
        QVERIFY(balance.success);
        QVariantMap whole = balance.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3302);
        QCOMPARE(whole.value("info").toMap().value("wool"), QVariant("8000"));
        QCOMPARE(whole.value("info").toMap().value("is_v"), QVariant("0"));
        QCOMPARE(whole.value("is_wool"), QVariant("80"));
        QVERIFY(!whole.value("info").toMap().contains("is_wool"));
        for (int i = 0; i < 11; ++i)
            QVERIFY(server->store().withdraw(user, 650, "13912345678", "李四"));
        whole = postCall(&M::V3postYang, u).result.toMap();
        QCOMPARE(whole.value("info").toMap().value("wool"), QVariant("850"));
        QCOMPARE(whole.value("is_wool"), QVariant("8.5"));
        // The host flag is the profile's: set once the user's host application is stored.
        QVERIFY(postCall(&M::V3postGuest, {{"user_id", id}, {"telphone", "13800000009"}}).success);
        whole = postCall(&M::V3postYang, u).result.toMap();
        QCOMPARE(whole.value("info").toMap().value("is_v"), QVariant("1"));
        QCOMPARE(postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}})
                     .result.toMap()
                     .value("is_v"),
                 QVariant("1"));

        // Withdrawals, ten a page, with the total in yuan on every page.
        Reply first = postCall(&M::getTixian, {{"user_id", id}, {"page", 1}});
        QVERIFY(first.success);
        whole = first.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3503);
        QCOMPARE(whole.value("info").toList().size(), 10);
        QCOMPARE(whole.value("his_rmb"), QVariant("71.5"));
        const QVariantMap row = whole.value("info").toList().first().toMap();
        QCOMPARE(row.value("rmb"), QVariant("6.5"));
        QVERIFY(!row.value("title").toString().isEmpty());
        QVERIFY(!row.value("time").toString().isEmpty());
        whole = postCall(&M::getTixian, {{"user_id", id}, {"page", 2}}).result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3504);
        QCOMPARE(whole.value("info").toList().size(), 1);

        // The ledger: eleven withdrawals out and the grant in, newest first.
        whole = postCall(&M::getShouru, {{"user_id", id}, {"page", 1}}).result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3403);
        QCOMPARE(whole.value("info").toList().size(), 10);
        QCOMPARE(whole.value("info").toList().first().toMap().value("type"), QVariant("1"));
        Reply second = postCall(&M::getShouru, {{"user_id", id}, {"page", 2}});
        QVERIFY(second.success);
        whole = second.result.toMap();
        QCOMPARE(whole.value("code").toInt(), 3404);
        const QVariantList rest = whole.value("info").toList();
        QCOMPARE(rest.size(), 2);
        const QVariantMap grant = rest.last().toMap();
        QCOMPARE(grant.value("type"), QVariant("0"));
        QCOMPARE(grant.value("rmb"), QVariant("80"));
        QVERIFY(!grant.value("time_start").toString().isEmpty());

        // Pages outside the list, a page past 32 bits, and a guest: empty pages.
        for (const QVariant &page :
             {QVariant(0), QVariant(-1), QVariant(qint64(1) << 40), QVariant(3), QVariant("x")}) {
            const Reply past = postCall(&M::getShouru, {{"user_id", id}, {"page", page}});
            QVERIFY2(past.success, qPrintable(page.toString()));
            QVERIFY(past.result.toMap().value("info").toList().isEmpty());
        }
        whole = postCall(&M::getTixian, {{"user_id", "0"}, {"page", 1}}).result.toMap();
        QVERIFY(whole.value("info").toList().isEmpty());
        QCOMPARE(whole.value("his_rmb"), QVariant("0"));

        // A wallet survives a restart with its ledger.
        server.reset();
        start();
        whole = postCall(&M::getShouru, {{"user_id", id}, {"page", 2}}).result.toMap();
        QCOMPARE(whole.value("info").toList().size(), 2);
    }

    void paymentOrders_data()
    {
        QTest::addColumn<QString>("rmb");
        QTest::addColumn<bool>("taken");
        QTest::newRow("whole") << "30" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("negative") << "-1" << false;
        QTest::newRow("fraction") << "29.9" << false;
        QTest::newRow("letters") << "abc" << false;
        QTest::newRow("missing") << QString() << false;
    }

    // Both order calls store the order for the activity's own price; nothing is booked
    // until the platform's payment notification settles the order.
    void paymentOrders()
    {
        QFETCH(QString, rmb);
        QFETCH(bool, taken);
        const QString id = registerUser("13800000008", "secret8");
        QVERIFY(!id.isEmpty());
        QVariantMap order {{"user_id", id},      {"describe", "支付宝支付30元"},
                           {"type", "1"},        {"type_style", "activity"},
                           {"activity_id", "2"}, {"telphone", "13800000008"},
                           {"guest_id", ""},     {"demand_id", ""}};
        if (!rmb.isNull())
            order.insert("rmb", rmb);
        const Reply platform = postCall(&M::V3Alipay, order);
        QCOMPARE(platform.success, taken);
        order.insert("describe", "微信支付30元");
        if (!rmb.isNull())
            order.insert("rmb", rmb + "00");
        const Reply chat = postCall(&M::V3Weixin, order);
        QCOMPARE(chat.success, taken);
        QCOMPARE(server->store().rowCount("orders"), taken ? 2 : 0);
        const auto mine = [&] {
            return getCall(&M::V3ActiveX, QString("user_id=%1&page=1").arg(id)).result.toList();
        };
        QVERIFY(mine().isEmpty());
        if (!taken)
            return;
        const QVariantMap info = platform.result.toMap();
        const QString platformOrder = info.value("order_id").toString();
        QVERIFY(platformOrder.startsWith("VM"));
        QCOMPARE(info.value("describe").toString(), QStringLiteral("支付宝支付30元"));
        // Activity 2 costs 20 yuan, whatever the client named.
        QCOMPARE(info.value("rmb").toString(), QStringLiteral("20"));
        const QVariantMap whole = chat.result.toMap();
        QVERIFY(!whole.value("order_id").toString().isEmpty());
        const QVariantMap pay = whole.value("info").toMap();
        QCOMPARE(pay.value("appid").toString(), QString(AppKeys::wxAppId));
        for (const char *key : {"partnerid", "prepayid", "noncestr", "timestamp", "sign"})
            QVERIFY2(!pay.value(key).toString().isEmpty(), key);

        // The payment platform's notification: only a paid one, for the order's amount, once.
        const QString notify = server->baseUrl() + "ZhiFuBao/notify_url";
        const auto note = [&](const QString &fee, const QString &status) {
            return postRaw(notify,
                           QString("out_trade_no=%1&total_fee=%2&trade_status=%3")
                               .arg(platformOrder, fee, status)
                               .toUtf8(),
                           "application/x-www-form-urlencoded");
        };
        QCOMPARE(note("30", "TRADE_SUCCESS"), QByteArray("fail"));
        QCOMPARE(note("20", "WAIT_BUYER_PAY"), QByteArray("fail"));
        QVERIFY(mine().isEmpty());
        QCOMPARE(note("20", "TRADE_SUCCESS"), QByteArray("success"));
        QCOMPARE(note("20", "TRADE_SUCCESS"), QByteArray("fail"));
        const QVariantList booked = mine();
        QCOMPARE(booked.size(), 1);
        QCOMPARE(booked.first().toMap().value("id").toString(), QStringLiteral("2"));
        QCOMPARE(booked.first().toMap().value("title").toString(), QStringLiteral("城市夜跑"));
        QCOMPARE(booked.first().toMap().value("activity_id").toString(), QStringLiteral("2"));

        // The chat platform: the payer's confirmation of the prepay order makes its host
        // notify this server at the order's own address, which settles the order once.
        const std::optional<qint64> chatOrder
            = demo::DemoServer::orderOf(whole.value("order_id").toString());
        QVERIFY(chatOrder);
        QVERIFY(!server->store().order(*chatOrder)->paid);
        const QByteArray confirm
            = "<xml><prepay_id>" + pay.value("prepayid").toByteArray() + "</prepay_id></xml>";
        const QString confirmUrl = server->baseUrl() + "pay/confirm";
        QVERIFY(postRaw(confirmUrl, confirm, "text/xml").contains("SUCCESS"));
        QTRY_VERIFY(server->store().order(*chatOrder)->paid);
        QCOMPARE(server->store().order(*chatOrder)->rmb, 2000);
        QVERIFY(postRaw(confirmUrl, confirm, "text/xml").contains("FAIL"));
        // A notification not signed with the merchant key settles nothing.
        QVERIFY(postRaw(server->baseUrl() + "WeiXin/notify_url",
                        "<xml><return_code>SUCCESS</return_code><result_code>SUCCESS</result_code>"
                        "<out_trade_no>"
                            + whole.value("order_id").toByteArray()
                            + "</out_trade_no><total_fee>2000</total_fee><sign>X</sign></xml>",
                        "text/xml")
                    .contains("FAIL"));
    }

    // Orders of a guest, or of an activity the server does not know, are refused.
    void paymentOrdersNeedAUserAndAnActivity()
    {
        const QString id = registerUser("13800000012", "secret12");
        QVERIFY(!id.isEmpty());
        QVariantMap order {{"user_id", "0"}, {"describe", "支付宝支付20元"}, {"rmb", "20"},
                           {"type", "1"},    {"type_style", "activity"},     {"activity_id", "2"}};
        QVERIFY(!postCall(&M::V3Alipay, order).success);
        order.insert("user_id", id);
        order.insert("activity_id", "999");
        QVERIFY(!postCall(&M::V3Alipay, order).success);
        order.insert("activity_id", "");
        QVERIFY(!postCall(&M::V3Weixin, order).success);
        QCOMPARE(server->store().rowCount("orders"), 0);
    }

    void servesTheMediaItNames()
    {
        // A first start on an empty data folder makes its media before it listens, so no
        // reply ever names a file that is not there yet.
        server.reset();
        data = std::make_unique<QTemporaryDir>();
        server = std::make_unique<demo::DemoServer>(data->path());
        server->setCodePrinter([](const QString &) {});
        QSignalSpy ready(server.get(), &demo::DemoServer::ready);
        server->listenOnLoopbackWhenReady(0);
        QCOMPARE(server->port(), quint16(0));
        QVERIFY(ready.wait(120000));
        QCOMPARE(ready.first().first().toBool(), true);
        QVERIFY(server->port() != 0);
        QVERIFY2(server->content().failures().isEmpty(),
                 qPrintable(server->content().failures().join(", ")));
        testsupport::useFreshHome(server->baseUrl());

        QSet<QString> pictures;
        QSet<QString> videos;
        QSet<QString> voices;
        for (int page = 1;; ++page) {
            const Reply feed = getCall(&M::V5Index, QString("user_id=0&page=%1").arg(page));
            if (!feed.success)
                break;
            for (const QVariant &row : feed.result.toList()) {
                const QVariantMap v = row.toMap();
                pictures << v.value("image").toString() << v.value("headportrait").toString();
                videos << v.value("video").toString();
                for (int commentPage = 1; commentPage <= 2; ++commentPage) {
                    const Reply comments = getCall(&M::V5pingX,
                                                   QString("user_id=0&demand_id=%1&page=%2")
                                                       .arg(v.value("demand_id").toString())
                                                       .arg(commentPage));
                    for (const QVariant &c : comments.result.toMap().value("info").toList()) {
                        pictures << c.toMap().value("headportrait").toString();
                        if (!c.toMap().value("voice").toString().isEmpty())
                            voices << c.toMap().value("voice").toString();
                    }
                }
            }
        }
        // The course and activity pictures are there as well.
        for (const QVariant &row : getCall(&M::V3getBanner, "").result.toList()) {
            const QString id = row.toMap().value("demand_id").toString();
            pictures << getCall(&M::V3getPre, QString("user_id=0&demand_id=%1").arg(id))
                            .result.toMap()
                            .value("image")
                            .toString();
        }
        for (const QString &id : {QString(), QStringLiteral("2")}) {
            const QVariantMap activity
                = getCall(&M::V3ActiveList, QString("user_id=&activity_id=%1").arg(id))
                      .result.toMap();
            pictures << activity.value("image").toString()
                     << activity.value("describe_image").toString();
        }
        QCOMPARE(videos.size(),
                 demo::DemoCatalog::landscapeClips + demo::DemoCatalog::portraitClips);
        QVERIFY(!voices.isEmpty());
        for (const QString &url : std::as_const(pictures))
            QVERIFY2(!QImage::fromData(fetch(url)).isNull(), qPrintable(url));
        for (const QString &url : std::as_const(videos))
            QVERIFY2(fetch(url).mid(4, 4) == "ftyp", qPrintable(url));
        for (const QString &url : std::as_const(voices))
            QVERIFY2(fetch(url).startsWith("#!AMR\n"), qPrintable(url));
        // Nothing outside the media folder is served.
        QVERIFY(fetch(server->baseUrl() + "media/..%2Fdemo.db").isEmpty());

        // The downloads' sample: a few megabytes, with ranges, and the same file served by
        // a server that ignores Range, stops half way or drops the connection half way.
        QFile sampleFile(server->content().mediaDir() + "/sample.mp4");
        QVERIFY(sampleFile.open(QIODevice::ReadOnly));
        const QByteArray sample = sampleFile.readAll();
        QVERIFY2(sample.size() > 2 * 1024 * 1024, QByteArray::number(sample.size()));
        const qint64 half = sample.size() / 2;
        const QString base = server->baseUrl();
        const Part whole = fetchPart(base + "media/sample.mp4", {});
        QCOMPARE(whole.status, 200);
        QVERIFY(whole.body == sample);
        const Part rest = fetchPart(base + "media/sample.mp4", "bytes=1000-");
        QCOMPARE(rest.status, 206);
        QVERIFY(rest.body == sample.mid(1000));
        QCOMPARE(rest.contentRange,
                 "bytes 1000-" + QByteArray::number(sample.size() - 1) + '/'
                     + QByteArray::number(sample.size()));
        const Part past = fetchPart(base + "media/sample.mp4",
                                    "bytes=" + QByteArray::number(sample.size()) + '-');
        QCOMPARE(past.status, 416);
        const Part noRange = fetchPart(base + "download/norange/sample.mp4", "bytes=1000-");
        QCOMPARE(noRange.status, 200);
        QVERIFY(noRange.body == sample);
        const Part cut = fetchPart(base + "download/cut/sample.mp4", "bytes=10-");
        QCOMPARE(cut.status, 206);
        QVERIFY(cut.failed);
        QVERIFY(cut.body == sample.mid(10, half));
        const Part stalled = fetchPart(base + "download/stall/sample.mp4", {}, half);
        QCOMPARE(stalled.status, 200);
        QVERIFY(!stalled.failed);
        QVERIFY(stalled.body == sample.left(half));
        QCOMPARE(fetchPart(base + "download/other/sample.mp4", {}).status, 404);
        // The test download of the live tab and the detail screen is the sample too.
        const Part test = fetchPart(base + "media/test.mp4", "bytes=1000-");
        QCOMPARE(test.status, 206);
        QVERIFY(test.body == sample.mid(1000));

        // The media are kept: a later start on the same folder listens without making them.
        const QString clip = server->content().mediaDir() + "/video-1.mp4";
        const QDateTime made = QFileInfo(clip).lastModified();
        server.reset();
        server = std::make_unique<demo::DemoServer>(data->path());
        server->setCodePrinter([](const QString &) {});
        QSignalSpy again(server.get(), &demo::DemoServer::ready);
        server->listenOnLoopbackWhenReady(0);
        QVERIFY(again.wait(20000));
        QCOMPARE(again.first().first().toBool(), true);
        QCOMPARE(QFileInfo(clip).lastModified(), made);
    }
};

QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
