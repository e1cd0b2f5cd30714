/*
 * Runs the demo server in the test's own process and calls it as the application does, through
 * QDVNetworkManager, then checks the replies, the files served and the rows stored. Each test gets
 * a fresh server from init() and loses it in cleanup(), so phone numbers and row counts in one
 * test do not touch another. Most tests register a user first and pass his id to later calls. A
 * few go below the calls: one holds picture decoding with semaphores, one moves the server's
 * clock, one opens the store's folder directly, and one restarts the server on the same data.
 */
#include "DemoServerFixture.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <sys/stat.h>

using namespace demoservertest;

namespace {

// A demo server whose head pictures, where it reads them, wait until the test lets them go.
class HeldPictures : public demo::DemoServer
{
public:
    using DemoServer::DemoServer;
    // Pictures still waiting in prepare() would block for good, for instance after a failed check,
    // so plenty of permits are released first. The wait for the decodings must happen here and not
    // in the base destructor: by then the semaphores would be gone while a worker thread still
    // used them.
    ~HeldPictures() override
    {
        let.release(1000);
        waitForDecodings();
    }
    // Released by each picture that waits; released by the test to let one go.
    mutable QSemaphore held;
    // The test releases one permit for one picture; prepare() takes it before the decoding starts.
    mutable QSemaphore let;
    // A picture was read on the server's event loop, where waiting would hold every call.
    mutable std::atomic<bool> readOnLoop {false};

protected:
    // Stands in front of the server's own preparation of a request. Away from the server's thread
    // it reports the picture in held, then blocks on let until the test releases a permit. On the
    // server's thread it just sets readOnLoop, because the test runs on that thread too and
    // blocking there would leave nobody to release the permit.
    void prepare(wire::WireRequest &request) const override
    {
        // Requests without a "file" part, such as registration without a picture or a feed page,
        // go straight on.
        if (request.file("file")) {
            if (QThread::currentThread() == thread()) {
                readOnLoop = true;
            } else {
                // The arrival is reported before the wait starts; the other way round the test
                // would wait for a picture that waits for the test.
                held.release();
                let.acquire();
            }
        }
        DemoServer::prepare(request);
    }
};

// A picture of `size` in `format`, written where the application keeps its own; its path.
QString writePicture(const QSize &size, const QByteArray &format)
{
    // One bit a pixel where the format has it, so that many pixels take few bytes.
    QImage picture(size, format == "PNG" ? QImage::Format_Mono : QImage::Format_RGB32);
    // In a one-bit picture the fill value is the bit itself, so 1 sets every pixel alike. A
    // picture of 5600 by 5600 then takes 3920000 bytes in memory, and far fewer as a PNG file,
    // since equal rows compress well.
    if (format == "PNG")
        picture.fill(1);
    else
        picture.fill(Qt::darkCyan);
    const QString path = platform::Paths::documents() + "/picture." + format.toLower();
    // An empty path means that the picture could not be written, so callers check it before they
    // send it.
    return picture.save(path, format.constData()) ? path : QString();
}

} // namespace

// The demo server's account, feed and tab-bar calls, answered through the application's own
// network manager.
class TestDemoServer
    : public QObject
    , public DemoServerFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so a row never meets
    // the users or files of the row before.
    void init() { startFresh(); }
    // Runs after a failed test as well, so a check that returns early still leaves no server
    // behind.
    void cleanup() { stop(); }

    void feedPagesUntilTheEnd()
    {
        // Ids from three pages are put together; if a programme came back on a second page,
        // removing duplicates would leave too few.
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
        // The page after the last is a failure with its own code, not a success with an empty
        // list. Loops that walk the feed until a call fails depend on this.
        const Reply end = getCall(&M::V5Index, "user_id=0&page=4");
        QVERIFY(!end.success);
        QCOMPARE(end.result.toMap().value("code").toInt(), 9001);
    }

    // Picks of both kinds whose pages are on this server; banners open courses.
    void picksBannersAndReservations()
    {
        QSet<QString> types;
        // The loop has no upper bound: it ends at the first page that fails. That page must carry
        // the code for the end of the list and must not be page 1, or the checks on the items
        // would have been skipped without notice.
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
                // The types are gathered over all the pages, so the comparison after the loop
                // demands both kinds and allows no third.
                types << item.value("type").toString();
                const QString href = item.value("href").toString();
                QVERIFY(href.startsWith(server->baseUrl()));
                // The pick's page must show the pick's own title, so a link to some other page of
                // the server is not enough.
                QVERIFY(fetch(href).contains(item.value("title").toString().toUtf8()));
            }
        }
        QCOMPARE(types, (QSet<QString> {"1", "2"}));
        // An id that no pick has gives no page body, so the pages fetched above are not one answer
        // given to any id.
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
        // Unlike the feed, this list ends with a success and an empty list: pages 1 and 2 hold
        // rows, page 3 holds none, and all three calls succeed.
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
        // The picture goes along with the registration itself; the profile read at the end of the
        // test shows that it was kept.
        const QString head = writePng("head.png");
        const QString id = registerUser("13800000001", "secret1", head);
        QVERIFY(!id.isEmpty());
        // The code printed, used up by the registration.
        QVERIFY(QRegularExpression("13800000001: [0-9]{6}$").match(printed.last()).hasMatch());
        // The registration consumes its code, so the server has none left for this phone and the
        // same code cannot serve twice.
        QVERIFY(server->lastCode("13800000001").isEmpty());

        // A second registration of the same phone is refused at the code already.
        QVERIFY(!postCall(&M::postCode, {{"phone_number", "13800000001"}}).success);

        // A refused sign-in answers with a plain text in place of the usual map, and that text
        // must not be empty.
        const Reply wrong
            = postCall(&M::phoneLog,
                       {{"phone_number", "13800000001"}, {"password", "nope00"}, {"is_ios", "1"}});
        QVERIFY(!wrong.success);
        QVERIFY(!wrong.result.toString().isEmpty());
        // A successful sign-in carries the user in "info", and his id must be the one that the
        // registration gave.
        const Reply login
            = postCall(&M::phoneLog,
                       {{"phone_number", "13800000001"}, {"password", "secret1"}, {"is_ios", "1"}});
        QVERIFY(login.success);
        const QVariantMap info = login.result.toMap().value("info").toMap();
        QCOMPARE(info.value("user_id").toString(), id);

        const Reply token
            = postCall(&M::putToken, {{"user_id", id}, {"token", "1"}, {"is_ios", "1"}});
        QVERIFY(token.success);
        // The row count is read from the store itself, which shows that the token was kept and not
        // merely acknowledged.
        QCOMPARE(server->store().rowCount("tokens"), 1);

        // The head picture chosen at registration is served back.
        const Reply profile = postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}});
        QVERIFY(profile.success);
        const QString headUrl = profile.result.toMap().value("headportrait").toString();
        // The address must lie under this server's uploads, and the bytes fetched from it must
        // decode as an image.
        QVERIFY(headUrl.startsWith(server->baseUrl() + "uploads/"));
        QVERIFY(!QImage::fromData(fetch(headUrl)).isNull());
    }

    void wrongCodeDoesNotRegister()
    {
        QVERIFY(postCall(&M::postCode, {{"phone_number", "13800000002"}}).success);
        const QString code = server->lastCode("13800000002");
        // The wrong code is picked so that it surely differs: "000000" normally, but "111111" when
        // the real code happens to be "000000". A fixed value could now and then match the real
        // code and register the user.
        const QString other = code == "000000" ? "111111" : "000000";
        const Reply r = postCall(&M::zhuce,
                                 {{"phone_number", "13800000002"},
                                  {"password", "secret2"},
                                  {"code", other},
                                  {"nickname", "x"}});
        QVERIFY(!r.success);
        // No row may be left behind by the refused registration.
        QCOMPARE(server->store().rowCount("users"), 0);
    }

    void passwordReset()
    {
        const QString id = registerUser("13800000003", "first1");
        // The reset asks for its code with yanCode, which serves registered phones; postCode
        // serves new ones and refuses a phone that has an account.
        QVERIFY(postCall(&M::yanCode, {{"phone_number", "13800000003"}}).success);
        const Reply reset = postCall(&M::wangjiMima,
                                     {{"phone_number", "13800000003"},
                                      {"password", "second2"},
                                      {"code", server->lastCode("13800000003")}});
        QVERIFY(reset.success);
        // The reset changes the password of the existing user and gives back his id, so no second
        // account appears. After it the old password must fail and the new one work.
        QCOMPARE(reset.result.toMap().value("user_id").toString(), id);
        QVERIFY(!postCall(&M::phoneLog, {{"phone_number", "13800000003"}, {"password", "first1"}})
                     .success);
        QVERIFY(postCall(&M::phoneLog, {{"phone_number", "13800000003"}, {"password", "second2"}})
                    .success);
        // An unknown phone gets no code.
        QVERIFY(!postCall(&M::yanCode, {{"phone_number", "13899999999"}}).success);
    }

    // Wrong sign-in passwords close sign-in for a while, the right password included, as
    // wrong withdrawal passwords close the wallet's check; a right one clears the count, and
    // a password reset by code opens it at once.
    void signInLocksAfterWrongPasswords()
    {
        // The server asks this lambda for the time, and the lambda reads the local variable by
        // reference. Adding to the variable moves the server's time at once, so the test passes
        // the whole lock period without waiting for it.
        qint64 clock = QDateTime::currentSecsSinceEpoch();
        server->setWalletClock([&clock] { return clock; });
        const QString phone = "13800000004";
        QVERIFY(!registerUser(phone, "secret4").isEmpty());
        const auto signIn = [&](const QString &password) {
            return postCall(&M::phoneLog, {{"phone_number", phone}, {"password", password}});
        };
        // One try fewer than the limit must leave sign-in open: with a limit of five, four wrong
        // passwords are followed by a right one that still works.
        for (int i = 0; i < demo::DemoServer::maxPasswordTries - 1; ++i)
            QVERIFY(!signIn("wrong4").success);
        QVERIFY(signIn("secret4").success);
        // Now the full number of wrong tries in a row, which closes sign-in for this phone.
        for (int i = 0; i < demo::DemoServer::maxPasswordTries; ++i)
            QVERIFY(!signIn("wrong4").success);
        // The password is right, so the text matters: it must tell of too many tries and not of a
        // wrong password.
        const Reply locked = signIn("secret4");
        QVERIFY2(!locked.success, "the right password after five wrong ones");
        QCOMPARE(locked.result.toString(), QStringLiteral("密码错误次数过多，请稍后再试"));
        // Checks both sides of the boundary. If the lock began at 1000 and lasted 600 seconds,
        // sign-in would still be refused at 1599 and work at 1600. The refused tries in between
        // must not prolong the lock, or the last sign-in would fail.
        clock += demo::DemoServer::passwordLockSecs - 1;
        QVERIFY(!signIn("secret4").success);
        clock += 1;
        QVERIFY(signIn("secret4").success);

        // Sign-in is closed again and the clock is left alone from here, so the success below can
        // come from the password reset and not from time passing.
        for (int i = 0; i < demo::DemoServer::maxPasswordTries; ++i)
            QVERIFY(!signIn("wrong4").success);
        QVERIFY(postCall(&M::yanCode, {{"phone_number", phone}}).success);
        QVERIFY(postCall(&M::wangjiMima,
                         {{"phone_number", phone},
                          {"password", "again4"},
                          {"code", server->lastCode(phone)}})
                    .success);
        QVERIFY(signIn("again4").success);
    }

    void outsidePlatformSignIn()
    {
        // The name ends in an underscore because union is a keyword of C++.
        const Reply union_ = getCall(&M::getUnionid, "access_token=t&openid=o1");
        QVERIFY(union_.success);
        const QString unionid = union_.result.toMap().value("unionid").toString();
        QVERIFY(!unionid.isEmpty());
        // The same parameters are sent twice. The first call creates the user and answers 3002;
        // the second finds him by his outside id and answers 3003 with the same user_id, so
        // signing in again makes no second account.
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
        // The like, the collection and its removal take the same two parameters, so one map serves
        // all of them.
        const QVariantMap v2 {{"user_id", id}, {"demand_id", "2"}};
        QVERIFY(postCall(&M::V5zan, v2).success);
        // A repeat like fails and counts nothing.
        const Reply again = postCall(&M::V5zan, v2);
        QVERIFY(!again.success);
        QCOMPARE(again.result.toString(), QString("已经赞过了"));
        QVERIFY(postCall(&M::V5postCollect, v2).success);
        // A second collected programme gives the list two rows, and is later removed by another
        // call than the first.
        QVERIFY(postCall(&M::V5postCollect, {{"user_id", id}, {"demand_id", "7"}}).success);
        // A guest cannot collect.
        QVERIFY(!postCall(&M::V5postCollect, {{"user_id", "0"}, {"demand_id", "3"}}).success);

        // The feed's first page begins with programme 1, so index 1 is programme 2; the id is
        // checked first so that a changed order is not mistaken for a wrong count.
        const QVariantMap row = getCall(&M::V5Index, QString("user_id=%1&page=1").arg(id))
                                    .result.toList()
                                    .at(1)
                                    .toMap();
        QCOMPARE(row.value("demand_id").toString(), QString("2"));
        QCOMPARE(row.value("is_like").toString(), QString("1"));
        QCOMPARE(row.value("is_collection").toString(), QString("1"));
        // Programme 2 starts with 58 likes, so one like makes 59; if the refused repeat had
        // counted, this would be 60.
        QCOMPARE(row.value("click_like_num").toString(), QString("59"));
        // The collection likewise adds one to a starting count of 20.
        QCOMPARE(row.value("collection_num").toString(), QString("21"));

        const Reply list = getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id));
        QVERIFY(list.success);
        QCOMPARE(list.result.toList().size(), 2);
        QVERIFY(!list.result.toList().at(0).toMap().value("time").toString().isEmpty());

        // There are two ways to drop a collection: V5delCollect takes the programme's number as
        // collection_id, V5postNoCollect takes it as demand_id. Both must work for the list to end
        // up empty.
        QVERIFY(postCall(&M::V5delCollect, {{"user_id", id}, {"collection_id", "7"}}).success);
        QVERIFY(postCall(&M::V5postNoCollect, v2).success);
        // A collection list with nothing in it is answered as a failure, unlike the empty list of
        // reservations.
        const Reply empty = getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id));
        QVERIFY(!empty.success);

        // The like and the collection are kept apart: removing the collection sets its flag back
        // to "0" while the like stays "1".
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
        // At least one comment of the first page must be a voice comment, which is marked by type
        // "2".
        bool voice = false;
        for (const QVariant &row : rows)
            voice = voice || row.toMap().value("type").toString() == "2";
        QVERIFY(voice);
        const Reply second = getCall(&M::V5pingX, "user_id=0&demand_id=3&page=2");
        QCOMPARE(second.result.toMap().value("code").toInt(), 1202);
        QCOMPARE(second.result.toMap().value("info").toList().size(), 4);
        QVERIFY(!getCall(&M::V5pingX, "user_id=0&demand_id=3&page=3").success);

        // A guest, user_id 0, may comment under a nickname that he sends along. The content holds
        // the marker *n0X86 between its two lines, and the server must hand it back unchanged, not
        // turned into a line break.
        const Reply sent = postCall(&M::V5resume,
                                    {{"user_id", "0"},
                                     {"demand_id", "3"},
                                     {"content", "第一条*n0X86第二行"},
                                     {"nickname", "梦游者42"}});
        QVERIFY(sent.success);
        // New comments go to the end: the fifteenth lands on page 2, which grows from 4 rows to 5,
        // and is its last row.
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
        // The type parameter selects what is edited, and the reply's code differs for each kind:
        // 8002 for the nickname, 8004 for the label.
        const Reply name = postCall(
            &M::V5postEdit,
            {{"user_id", id}, {"type", "nickname"}, {"nickname", "新名字"}, {"label", ""}});
        QVERIFY(name.success);
        QCOMPARE(name.result.toMap().value("code").toInt(), 8002);
        // The nickname is sent empty here. The profile read below must still show the new one, so
        // fields other than the selected one are left alone.
        const Reply sign = postCall(
            &M::V5postEdit,
            {{"user_id", id}, {"type", "label"}, {"nickname", ""}, {"label", "我的签名"}});
        QCOMPARE(sign.result.toMap().value("code").toInt(), 8004);
        const Reply head
            = postCall(&M::V5postEdit,
                       {{"user_id", id}, {"type", "headportrait"}, {"nickname", ""}, {"label", ""}},
                       {{"file", writePng("h2.png")}});
        QVERIFY(head.success);
        // The profile is read once, after the three edits, so it also shows that a later edit does
        // not undo an earlier one.
        const QVariantMap profile
            = postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}}).result.toMap();
        QCOMPARE(profile.value("nickname").toString(), QString("新名字"));
        QCOMPARE(profile.value("label").toString(), QString("我的签名"));
        QVERIFY(!QImage::fromData(fetch(profile.value("headportrait").toString())).isNull());
        // No profile for a guest.
        QVERIFY(!postCall(&M::V3postCenter, {{"user_id", "0"}, {"current_id", "0"}}).success);

        QVERIFY(postCall(&M::V5fan, {{"user_id", id}, {"content", "希望多些猫的视频"}}).success);
        // Feedback has no call that reads it back, so the check goes to the store's own table.
        QCOMPARE(server->store().rowCount("feedback"), 1);
    }

    void headPicturesAreBounded_data()
    {
        // Each row gives a picture's size, its file format and whether the server must take it.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the editor's crop") << QSize(800, 800) << QByteArray("JPEG") << true;
        QTest::newRow("the largest the mine tab sends")
            << QSize(2048, 1536) << QByteArray("JPEG") << true;
        QTest::newRow("the largest side both ways")
            << QSize(2048, 2048) << QByteArray("PNG") << true;
        // One pixel over the largest side of 2048 is enough for a refusal. With the other side at
        // 8 the picture has just 16392 pixels, so it is the side that is limited and not the area.
        QTest::newRow("a side too wide") << QSize(2049, 8) << QByteArray("PNG") << false;
        QTest::newRow("a side too high") << QSize(8, 2049) << QByteArray("PNG") << false;
        // 5600 by 5600 is 31360000 pixels, about 125 MB once decoded at four bytes a pixel, though
        // the file is small.
        QTest::newRow("few bytes, many pixels") << QSize(5600, 5600) << QByteArray("PNG") << false;
    }

    // A head picture of at most the application's largest side is taken, at registration and
    // from either editor, and served back as PNG of its size; a larger one is refused with an
    // error that says so, and nothing of it is stored: its pixels could cost seconds and
    // hundreds of megabytes, however few its bytes.
    void headPicturesAreBounded()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(bool, taken);
        const QString picture = writePicture(size, format);
        QVERIFY(!picture.isEmpty());
        // The files are all under one megabyte, so a refusal below cannot be put down to the
        // number of bytes sent.
        QVERIFY(QFileInfo(picture).size() < 1024 * 1024);
        // The registration itself succeeds even with a picture that is too large; the user then
        // has an empty head picture address.
        const QString id = registerUser("13800000012", "secret12", picture);
        QVERIFY(!id.isEmpty());
        // Asks the server for the profile at each use, because the address is needed both after
        // the registration and after the edits.
        const auto head = [&] {
            return postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}})
                .result.toMap()
                .value("headportrait")
                .toString();
        };
        // The format is given as PNG, so other bytes do not decode and the size comes out as 0 by
        // 0. A JPEG that was sent must therefore have been stored again as PNG.
        const auto served = [&] {
            const QImage image = QImage::fromData(fetch(head()), "PNG");
            return image.size();
        };
        if (taken)
            QCOMPARE(served(), size);
        else
            QVERIFY(head().isEmpty());

        // The text is built from the server's own limit, so the check follows when the limit is
        // changed.
        const QString refusal
            = QStringLiteral("头像图片过大，边长最多%1像素").arg(demo::DemoServer::maxPictureSide);
        // The same picture goes through both editors, since each has its own call and its own form
        // of answer.
        const Reply centre
            = postCall(&M::V5postEdit,
                       {{"user_id", id}, {"type", "headportrait"}, {"nickname", ""}, {"label", ""}},
                       {{"file", picture}});
        const Reply tab = postCall(&M::V3xinxiFile,
                                   {{"user_id", id}, {"type", "headportrait"}, {"nickname", ""}},
                                   {{"file", picture}});
        // The user centre's editor reads every answer's code; the mine tab's tells success.
        QCOMPARE(centre.result.toMap().value("code").toInt(), taken ? 8006 : 8005);
        QCOMPARE(tab.success, taken);
        if (taken) {
            QVERIFY(tab.result.toMap()
                        .value("headportrait")
                        .toString()
                        .startsWith(server->baseUrl() + "uploads/"));
            QCOMPARE(served(), size);
        } else {
            // The refusal's text sits in different places: under "message" in the user centre's
            // reply, and as the whole result in the mine tab's.
            QCOMPARE(centre.result.toMap().value("message").toString(), refusal);
            QCOMPARE(tab.result.toString(), refusal);
            QVERIFY(head().isEmpty());
            // Covers the registration and both edits together: none of the three refused pictures
            // may have left a file.
            QVERIFY(QDir(data->path() + "/uploads").isEmpty());
        }
    }

    // A head picture is read and stored again away from the server's event loop: while one
    // is, the feed is answered, and the picture after, in its turn.
    void pictureHoldsNoOtherCall()
    {
        // The plain server from init() is replaced by one that can hold pictures, so it must be
        // stopped first.
        stop();
        start<HeldPictures>();
        auto *pictures = static_cast<HeldPictures *>(server.get());
        const QString id = registerUser("13800000013", "secret13");
        QVERIFY(!id.isEmpty());
        // The callback may still run after this function has returned early on a failed check. It
        // holds its own share of the reply, so it does not write to a local variable that is gone.
        auto answered = std::make_shared<Reply>();
        // The request is built by hand because postCall() returns a finished reply, while this one
        // must stay open. The picture goes in as a path under "file", and the edit's fields as one
        // encoded JSON text under "data".
        QVariantMap form {{"file", writePng("held.png")}};
        form.insert(
            "data",
            QDV::jiami(QDV::dictionaryToJson(
                {{"user_id", id}, {"type", "headportrait"}, {"nickname", ""}, {"label", ""}})));
        QDVNetworkManager::share()->V5postEdit(
            form,
            [answered](const QVariant &result, bool success) {
                ++answered->calls;
                answered->result = result;
                answered->success = success;
            },
            nullptr);
        // Waits until the picture has reached prepare() by either way. Without readOnLoop in the
        // condition, a picture read on the event loop would show up as a bare timeout; the next
        // line names the real cause.
        QTRY_VERIFY(pictures->held.available() > 0 || pictures->readOnLoop);
        QVERIFY(!pictures->readOnLoop);

        // Asks for a feed page at its plain address, with the query in base64 as the data
        // parameter, while the edit is still unanswered in the application's network manager. An
        // answer here shows that the server's event loop is free.
        const QVariantMap feed
            = QJsonDocument::fromJson(fetch(server->baseUrl() + "HomePage/Information/?data="
                                            + QDV::base64Encode("user_id=0&page=1")))
                  .toVariant()
                  .toMap();
        QCOMPARE(feed.value("code").toInt(), 9002);
        // The edit must still be open at this point, or the feed's answer would prove nothing
        // about a waiting picture.
        QCOMPARE(answered->calls, 0);

        // One permit lets this one picture through, and its reply must then arrive exactly once.
        pictures->let.release();
        QTRY_COMPARE(answered->calls, 1);
        QVERIFY(answered->success);
        const QString head = postCall(&M::V3postCenter, {{"user_id", id}, {"current_id", id}})
                                 .result.toMap()
                                 .value("headportrait")
                                 .toString();
        // The size is that of the small test picture, so the held picture was stored after its
        // wait and is served as PNG.
        QCOMPARE(QImage::fromData(fetch(head), "PNG").size(), QSize(32, 32));
    }

    // A stored host application makes the user a featured host in his profile and in the
    // mine tab's edit replies; nobody else is flagged.
    void anApplicationMakesAFeaturedHost()
    {
        // The second user sends no application; he is there to show that the flag belongs to one
        // user and not to the whole server.
        const QString id = registerUser("13800000006", "secret6");
        const QString other = registerUser("13800000007", "secret7");
        // Reads the flag as the user himself sees it in his profile, with the same id as viewer
        // and as viewed.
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
        // The mine tab's edit reply carries the flag as well, here for the nickname edit of the
        // featured host.
        const Reply name = postCall(&M::V3xinxiFile,
                                    {{"user_id", id}, {"type", "nickname"}, {"nickname", "主播"}});
        QVERIFY(name.success);
        QCOMPARE(name.result.toMap().value("is_v"), QVariant("1"));
        // The picture edit is tried with the other user, so the reply's flag is checked at both
        // values and for both kinds of edit.
        const Reply head = postCall(
            &M::V3xinxiFile, {{"user_id", other}, {"type", "headportrait"}, {"nickname", ""}},
            {{"file", writePng("h3.png")}});
        QVERIFY(head.success);
        QCOMPARE(head.result.toMap().value("is_v"), QVariant("0"));
        // A guest's application flags nobody.
        postCall(&M::V3postGuest, {{"user_id", "0"}, {"telphone", "13800000008"}});
        // Guests share id 0, so a flag stored for it would make every guest a featured host.
        QCOMPARE(server->hostFlag(0), QString("0"));
        // The guest's application is kept all the same: one from the user and one from the guest
        // make two.
        QCOMPARE(server->guestApplications().size(), 2);
    }

    // Banners, courses and activities show their own pictures, never a programme's cover, so
    // a screen never shows a programme's picture under another title.
    void coursesAndActivitiesHaveTheirOwnPictures()
    {
        // The covers' full addresses are built from the catalogue, so they can be compared
        // directly with the addresses in the replies.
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
        // A set drops duplicates, so equal sizes mean that no two banners share a picture.
        QCOMPARE(coursePictures.size(), int(banners.result.toList().size()));

        QSet<QString> activityPictures;
        // An empty id is a valid request too and is answered with an activity. It must be another
        // one than activity 2, because the four pictures gathered here have to differ.
        for (const QString &id : {QString(), QStringLiteral("2")}) {
            const Reply activity
                = getCall(&M::V3ActiveList, QString("user_id=&activity_id=%1").arg(id));
            QVERIFY(activity.success);
            for (const char *key : {"image", "describe_image"}) {
                const QString picture = activity.result.toMap().value(key).toString();
                QVERIFY2(picture.startsWith(server->baseUrl() + "media/"), qPrintable(picture));
                QVERIFY2(!covers.contains(picture), qPrintable(picture));
                // Activities are also compared with the courses' pictures, so the three kinds,
                // covers, courses and activities, stay apart.
                QVERIFY2(!coursePictures.contains(picture), qPrintable(picture));
                activityPictures << picture;
            }
        }
        // Each activity has a header and a description picture of its own.
        QCOMPARE(activityPictures.size(), 4);
    }

    void textsAreBounded_data()
    {
        // The call column selects the request that send() makes, the field column the parameter
        // that carries the long text, and the limit is the server's own constant for it.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        using S = demo::DemoServer;
        QTest::newRow("registration nickname") << "register"
                                               << "nickname" << S::maxNicknameLength;
        QTest::newRow("comment") << "comment"
                                 << "content" << S::maxCommentLength;
        QTest::newRow("comment nickname") << "comment"
                                          << "nickname" << S::maxNicknameLength;
        QTest::newRow("feedback") << "feedback"
                                  << "content" << S::maxFeedbackLength;
        QTest::newRow("profile label") << "label"
                                       << "label" << S::maxLabelLength;
        QTest::newRow("push token") << "token"
                                    << "token" << S::maxTokenLength;
        QTest::newRow("outside sign-in head picture") << "outside"
                                                      << "three_headpic" << S::maxAddressLength;
        QTest::newRow("featured-host introduction") << "apply"
                                                    << "information" << S::maxApplicationTextLength;
    }

    // Each text the server keeps is taken up to its limit; one character more, or a million,
    // is refused with an error that names the text and its limit, and nothing is stored.
    void textsAreBounded()
    {
        QFETCH(QString, call);
        QFETCH(QString, field);
        QFETCH(int, limit);
        const QString id = registerUser("13800000060", "secret60");
        QVERIFY(!id.isEmpty());
        // Counts the sends, so that each registration has a new phone and each outside sign-in a
        // new account. A repeated phone would be refused for that reason and not for its text.
        int serial = 0;
        // Sends one text through the call under test and keeps the other fields short and valid,
        // so that the length of this text is the one thing that can cause a refusal.
        const auto send = [&](const QString &text) {
            ++serial;
            if (call == "register") {
                const QString phone = QString("1380000016%1").arg(serial);
                // A new code is asked for at each registration. If none is given, the empty reply
                // makes the check on the first, permitted text fail.
                if (!postCall(&M::postCode, {{"phone_number", phone}}).success)
                    return Reply {};
                return postCall(&M::zhuce,
                                {{"phone_number", phone},
                                 {"password", "secret61"},
                                 {"code", server->lastCode(phone)},
                                 {field, text}});
            }
            if (call == "comment") {
                QVariantMap params {{"user_id", "0"},
                                    {"demand_id", "3"},
                                    {"content", "好"},
                                    {"nickname", "梦游者1"}};
                // The insert replaces the default of the same name, so one map serves both the
                // content row and the nickname row.
                params.insert(field, text);
                return postCall(&M::V5resume, params);
            }
            if (call == "feedback")
                return postCall(&M::V5fan, {{"user_id", id}, {field, text}});
            if (call == "label")
                return postCall(
                    &M::V5postEdit,
                    {{"user_id", id}, {"type", "label"}, {"nickname", ""}, {field, text}});
            if (call == "token")
                return postCall(&M::putToken, {{"user_id", id}, {field, text}, {"is_ios", "1"}});
            if (call == "outside")
                return postCall(&M::otherLog,
                                {{"three_name", "weixin"},
                                 {"three_openid", QString("o%1").arg(serial)},
                                 {"three_nickname", "微信用户"},
                                 {"token", "1"},
                                 {"is_ios", "1"},
                                 {field, text},
                                 {"three_sex", ""}});
            // What is left is the featured host's application, sent with just the user and the
            // text.
            return postCall(&M::V3postGuest, {{"user_id", id}, {field, text}});
        };
        // The profile editor answers every edit as a success and tells by its code.
        const auto taken = [&](const Reply &reply) {
            return reply.success
                && (call != "label" || reply.result.toMap().value("code").toInt() == 8004);
        };
        // Everything a taken text may have added to.
        const auto stored = [&] {
            QStringList counts;
            for (const char *table : {"users", "comments", "feedback", "tokens"})
                counts << QString::number(server->store().rowCount(table));
            // A label changes a user's existing row and adds none, so its text is recorded beside
            // the counts.
            counts << QString::number(server->guestApplications().size())
                   << server->store().user(id.toLongLong())->label;
            return counts;
        };

        // A text of exactly the limit must be taken; with the refusal of limit + 1 below this
        // fixes the boundary on both sides.
        QVERIFY(taken(send(QString(limit, 'a'))));
        // Taken after the permitted text was stored, so any difference later comes from a refused
        // one.
        const QStringList before = stored();
        // The refused texts use another letter than the permitted one, so a label that was cut
        // short and stored would show in the comparison.
        for (const int length : {limit + 1, 1000000}) {
            const Reply refused = send(QString(length, 'b'));
            QVERIFY2(!taken(refused), qPrintable(QString::number(length)));
            // Calls report a refusal in two forms, a plain text or a map with a message, and both
            // are read here.
            const QString message = refused.result.typeId() == QMetaType::QString
                ? refused.result.toString()
                : refused.result.toMap().value("message").toString();
            // The beginning of the message differs with the text it names, so the common ending
            // with the limit is what is compared.
            QVERIFY2(message.endsWith(QString("过长，最多%1字").arg(limit)), qPrintable(message));
            QCOMPARE(stored(), before);
        }
        // A refused registration leaves its code for the corrected one.
        if (call == "register") {
            // serial still has the value of the last refused send. The sends were the limit, limit
            // + 1 and a million, so it is 3 and the phone is 13800000163, whose code must still be
            // valid.
            const QString phone = QString("1380000016%1").arg(serial);
            QVERIFY(postCall(&M::zhuce,
                             {{"phone_number", phone},
                              {"password", "secret61"},
                              {"code", server->lastCode(phone)},
                              {field, "好"}})
                        .success);
        }
    }

    // The store keeps verification codes: its folder is the owner's alone and so are the
    // database and its journals, whatever the umask; an older server's looser ones are
    // tightened.
    void storeIsTheOwnersAlone_data()
    {
        // The second row starts from a folder and files that everyone may read and write, the
        // first from no folder at all.
        QTest::addColumn<bool>("existing");
        QTest::newRow("new folder") << false;
        QTest::newRow("looser folder and files of before") << true;
    }

    void storeIsTheOwnersAlone()
    {
        QFETCH(bool, existing);
        // A folder below the temporary one is used because QTemporaryDir makes its own folder
        // private already, which would hide a missing restriction.
        const QString dir = data->path() + "/private";
        const QString db = dir + "/demo.db";
        // Read, write and run for the owner, his group and everyone else.
        const QFileDevice::Permissions everyone = QFileDevice::Permissions(0x7077);
        std::unique_ptr<demo::DemoStore> older;
        if (existing) {
            // A store as an older server left it, open still, with its journals: all loose.
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(QFile::setPermissions(dir, everyone));
            // This store stays open while the server starts: SQLite removes the -wal and -shm
            // files when the last connection closes, and then there would be no loose journals to
            // tighten.
            older = std::make_unique<demo::DemoStore>(db);
            // A write makes sure that the journals exist before their permissions are changed.
            QVERIFY(older->createUser("13800000070", "secret70", "老", QString()) > 0);
            for (const QString &name : {db, db + "-wal", db + "-shm"})
                QVERIFY2(QFile::setPermissions(name, everyone), qPrintable(name));
        }
        // With a umask of 0 the system takes no permission away, so whatever is missing afterwards
        // was withheld by the server itself. The umask belongs to the whole process, so it is put
        // back directly after the server is built.
        const mode_t was = umask(0);
        auto other = std::make_unique<demo::DemoServer>(dir);
        umask(was);
        QVERIFY(other->store().isOpen());
        // The new folder's journals need a write too before they can be checked.
        QVERIFY(other->store().createUser("13800000071", "secret71", "新", QString()) > 0);
        const QFileDevice::Permissions mine = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // The mask drops the flags that Qt reports for the current user beside the owner's. The
        // folder needs the owner's execute bit to be entered; the files below must not have it.
        QCOMPARE(QFile::permissions(dir) & everyone, mine | QFileDevice::ExeOwner);
        for (const QString &name : {db, db + "-wal", db + "-shm"}) {
            // The permissions of a file that does not exist would say nothing useful, so its
            // presence is checked first and named on failure.
            QVERIFY2(QFile::exists(name), qPrintable(name));
            QCOMPARE(QFile::permissions(name) & everyone, mine);
        }
        other.reset();
        older.reset();
    }

    void everythingSurvivesARestart()
    {
        // One entry of each kind is made first: a user, a collection, a comment, feedback and an
        // application. Each is looked for again after the restart.
        const QString id = registerUser("13800000006", "secret6");
        QVERIFY(postCall(&M::V5postCollect, {{"user_id", id}, {"demand_id", "5"}}).success);
        QVERIFY(postCall(
                    &M::V5resume,
                    {{"user_id", id}, {"demand_id", "5"}, {"content", "还在吗"}, {"nickname", "n"}})
                    .success);
        QVERIFY(postCall(&M::V5fan, {{"user_id", id}, {"content", "反馈"}}).success);
        QVERIFY(postCall(&M::V3postGuest, {{"user_id", id}, {"career_info", "主播"}}).success);
        // The application's queue must be empty before the server goes, or a request still under
        // way would lose its server.
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 0);
        // Destroying the server closes its store; start() then opens one on the same data folder,
        // where startFresh() would not keep the entries.
        server.reset();
        start();
        // The application is kept with the rest, and its user is still a featured host.
        QCOMPARE(server->guestApplications().size(), 1);
        QCOMPARE(server->guestApplications().first().value("career_info").toString(),
                 QString("主播"));
        QCOMPARE(server->hostFlag(id.toLongLong()), QString("1"));
        QVERIFY(postCall(&M::phoneLog, {{"phone_number", "13800000006"}, {"password", "secret6"}})
                    .success);
        QCOMPARE(
            getCall(&M::V5collectXX, QString("user_id=%1&page=1").arg(id)).result.toList().size(),
            1);
        // The table holds the one comment sent here, so the comments that programmes start with
        // are not rows of it.
        QCOMPARE(server->store().rowCount("comments"), 1);
        QCOMPARE(server->store().rowCount("feedback"), 1);
    }

    void everyCallGetsItsSuccessCode()
    {
        const QString id = registerUser("13800000007", "secret7");
        QVERIFY(!id.isEmpty());
        // The voice clip is just the header of an AMR file, enough for a question with a voice
        // part.
        const QString voice = platform::Paths::documents() + "/q.amr";
        QFile file(voice);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!AMR\n");
        file.close();
        const QVariantMap u {{"user_id", id}};
        const QVariantMap ud {{"user_id", id}, {"demand_id", "4"}};
        const QString q = QString("user_id=%1&demand_id=4&page=1").arg(id);
        // A case holds a function and not a finished reply, so nothing is sent while the list is
        // built. The calls run later in list order, and values such as the last code are read at
        // that moment.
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
                 // A voice question has type "2", an empty content and its clip as a file part,
                 // with the length sent beside it.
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
                 // This collection is the one that the next case removes, so the two must stay in
                 // this order.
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
                 // The code is read when this case runs, after getPhoneCode has had it sent.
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
                 // The payment password set here is the one that the next case verifies, so both
                 // must carry the same digits.
                 return postCall(&M::setPWD, {{"user_id", id}, {"zhifu_mima", "123456"}});
             }},
            {"yanzhengPwd",
             [&] {
                 return postCall(&M::yanzhengPwd, {{"user_id", id}, {"password", "123456"}});
             }},
            {"forgetCode",
             [&] {
                 // Sends a new code for the change of account in the next case, since the earlier
                 // one went to the proof of the phone.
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
                 // The name and account must be the ones bound above, and the withdrawal comes
                 // after the password was set and checked.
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
                 // The pictures go in as a list of paths among the parameters, so this case uses
                 // sendCall() and not postCall() with its separate files.
                 return sendCall(&M::tupianFiles,
                                 QVariantMap {{"images", QStringList {writePng("a.png")}}});
             }},
        };
        // Runs the cases in list order, since the wallet's steps build on each other. Besides
        // success, the callback must have run exactly once. The first failure ends the test and
        // prints the call's name.
        for (const Case &c : cases) {
            const Reply r = c.call();
            QVERIFY2(r.calls == 1 && r.success, c.name);
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed; QImage works without one.
QTEST_GUILESS_MAIN(TestDemoServer)
#include "tst_demoserver.moc"
