/*
 * Drives sign-in through outside platforms with a scripted share service and a loopback server. A
 * button asks the share service for an account; the chat platform then needs one more request to
 * swap the open id for a union id; the account goes to the server's login path, and the flow ends
 * in the completion callback or in a tip. Host records those callbacks for the tests that use
 * OutsideSignIn alone, and one test goes through the real sign-in screen instead. Replies have to
 * be set before a button is pressed, and Stage::drain() comes before checks that something did not
 * happen.
 */
#include "AccountFixture.h"

#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "usercentre/OutsideSignIn.h"
#include "usercentre/V3ForgetViewController.h"
#include "usercentre/V3LoginViewController.h"
#include "usercentre/V3RegistViewController.h"

using namespace accounttest;

namespace {

const QString loginPath = QStringLiteral("ThreePartyLogin/Login");
const QString chatPath = QStringLiteral("chat/sns/userinfo");
const QString failTip = QStringLiteral("登录失败，请重新尝试");

// A name of 25 UTF-16 units whose 20th and 21st are one character: the cut keeps 19.
QString longName()
{
    return QString(19, QChar(0x591C)) + QString::fromUtf8("🌙") + QString(4, QChar(0x732B));
}

// Records what OutsideSignIn reports back: how often editing was ended, the tips, and the replies
// handed to the completion. The callbacks capture this, so a Host must stay alive and in place for
// as long as an answer can still arrive.
struct Host
{
    int endEditing = 0;
    QStringList tips;
    QList<QVariantMap> replies;
    OutsideSignIn *sign = nullptr;

    explicit Host(platform::ViewController *screen)
    {
        sign = new OutsideSignIn(screen,
                                 {[this] { ++endEditing; },
                                  [this](const QString &tip) { tips << tip; },
                                  [this](const QVariantMap &reply) {
                                      replies << reply;
                                  }});
    }
};

// Maps the name in a data row to its button. A name other than "weixin" or "sina" falls through to
// qq(), so a misspelt row would test that platform without a warning.
void press(OutsideSignIn *sign, const QString &button)
{
    if (button == "weixin")
        sign->weixin();
    else if (button == "sina")
        sign->sina();
    else
        sign->qq();
}

} // namespace

class TestOutsideSignIn : public QObject
{
    Q_OBJECT
private slots:
    // Objects released with deleteLater() wait for an event loop to free them. Flushing them here
    // keeps the screens of one test from being destroyed in the middle of the next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void eachPlatformSignsIn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("threeName");
        QTest::addColumn<QString>("openId");
        QTest::addColumn<QString>("event");
        // Two names differ for this platform: the share service knows it as "wxsession", the
        // server as "weixin". It is also the row whose id changes on the way, from open-7 to the
        // union-7 that the chat server returns.
        QTest::newRow("chat platform") << "weixin"
                                       << "wxsession"
                                       << "weixin"
                                       << "union-7"
                                       << "LogWechat";
        QTest::newRow("microblog") << "sina"
                                   << "sina"
                                   << "sina"
                                   << "open-7"
                                   << "LogSina";
        QTest::newRow("messenger") << "qq"
                                   << "qq"
                                   << "qq"
                                   << "open-7"
                                   << "LogQQ";
    }

    void eachPlatformSignsIn()
    {
        QFETCH(QString, button);
        QFETCH(QString, service);
        QFETCH(QString, threeName);
        QFETCH(QString, openId);
        QFETCH(QString, event);
        Stage stage;
        // The fields are the open id, the name, the token and the picture, as the requests checked
        // below show. The name is the long one, so each platform also goes through the cut.
        stage.services.share->setAccount(
            service, {"open-7", longName(), "token-7", "http://127.0.0.1:9/p.png"});
        stage.server->setReply(
            chatPath,
            LoopbackServer::json(QVariantMap {{"openid", "open-7"}, {"unionid", "union-7"}}));
        // The id is sent as a number on purpose; the completion is later expected to hold it as
        // the text "55".
        stage.server->setReply(loginPath,
                               LoopbackServer::envelope(3002, QStringLiteral("登录成功"),
                                                        QVariantMap {{"user_id", 55}}));
        auto *screen = new Opener;
        stage.show(screen);
        Host host(screen);
        press(host.sign, button);
        QTRY_COMPARE(host.replies.size(), 1);
        // Editing is ended once per press, so the keyboard does not stay up behind the platform's
        // own page.
        QCOMPARE(host.endEditing, 1);
        QCOMPARE(stage.services.share->logins(), QStringList {service});

        if (service == "wxsession") {
            // value(0) gives an empty request when none was made, so a missing request fails the
            // comparison below instead of reading past the end of the list.
            const wire::WireRequest info = stage.requestsOf(chatPath).value(0);
            QCOMPARE(info.rawQuery, QByteArray("access_token=token-7&openid=open-7"));
        } else {
            // The other two platforms sign in with the open id as it is and must not ask the chat
            // server.
            QVERIFY(stage.requestsOf(chatPath).isEmpty());
        }
        const wire::WireRequest login = stage.requestsOf(loginPath).value(0);
        QCOMPARE(login.arg("three_name"), threeName);
        QCOMPARE(login.arg("three_openid"), openId);
        // A cut at 20 units would leave half of the moon's surrogate pair at the end, so one unit
        // less is kept: 19 of the 25.
        QCOMPARE(login.arg("three_nickname"), longName().left(19));
        // The field is sent but left empty; the platform's token-7 does not go to this server. An
        // empty value and a missing field look alike in the comparison, so the presence of the key
        // is checked as well.
        QCOMPARE(login.arg("token"), QString());
        QVERIFY(login.params.contains("token"));
        QCOMPARE(login.arg("is_ios"), QString("1"));
        QCOMPARE(login.arg("three_headpic"), QString("http://127.0.0.1:9/p.png"));
        QVERIFY(login.params.contains("three_sex"));
        QCOMPARE(login.arg("three_sex"), QString());
        // The completion gets the reply with the id as text.
        QCOMPARE(host.replies.first().value("info").toMap().value("user_id"), QVariant("55"));
        QCOMPARE(stage.events(), QStringList {event});
        QVERIFY(host.tips.isEmpty());
    }

    void aNameOfTwentyGoesUnchanged()
    {
        Stage stage;
        // Exactly at the limit: 20 units pass whole, so the cut applies from 21 on. Together with
        // the long name this fixes both sides of the boundary.
        const QString name(20, QChar(0x732B));
        stage.services.share->setAccount("sina", {"open-7", name, "t", QString()});
        // This reply carries 3003 where the previous test had 3002, and an id that is already
        // text; both have to end in the completion.
        stage.server->setReply(
            loginPath, LoopbackServer::envelope(3003, "ok", QVariantMap {{"user_id", "8"}}));
        auto *screen = new Opener;
        stage.show(screen);
        Host host(screen);
        host.sign->sina();
        QTRY_COMPARE(host.replies.size(), 1);
        QCOMPARE(stage.requestsOf(loginPath).first().arg("three_nickname"), name);
        // A missing picture goes as an empty text, with every field after it.
        QCOMPARE(stage.requestsOf(loginPath).first().arg("three_headpic"), QString());
        QVERIFY(stage.requestsOf(loginPath).first().params.contains("three_sex"));
    }

    // The last two columns belong together. If the chat step fails, no login request is made and
    // user "9" stays signed in; once the login request has been made, a failure leaves the guest
    // id "0".
    void failuresShowTheTip_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<LoopbackServer::Reply>("chat");
        QTest::addColumn<LoopbackServer::Reply>("login");
        QTest::addColumn<int>("loginRequests");
        QTest::addColumn<QString>("userAfter");
        // The sina and qq rows name a chat reply only to fill the column, as those buttons never
        // ask for it.
        const LoopbackServer::Reply union7 = LoopbackServer::json(QVariantMap {{"unionid", "u"}});
        // A login reply that would succeed. In the chat failure rows it shows that the flow
        // stopped early: had it gone on, there would be a completion and no tip.
        const LoopbackServer::Reply good
            = LoopbackServer::envelope(3002, "ok", QVariantMap {{"user_id", "55"}});
        QTest::newRow("chat error object, no union id")
            << "weixin"
            << LoopbackServer::json(QVariantMap {{"errcode", 40003}, {"errmsg", "invalid openid"}})
            << good << 0 << "9";
        QTest::newRow("chat empty union id")
            << "weixin" << LoopbackServer::json(QVariantMap {{"unionid", ""}}) << good << 0 << "9";
        QTest::newRow("chat error page")
            << "weixin" << LoopbackServer::html("<div>502</div>") << good << 0 << "9";
        QTest::newRow("server refuses")
            << "sina" << union7 << LoopbackServer::envelope(3001, "缺少账号信息") << 1 << "0";
        QTest::newRow("server page")
            << "qq" << union7 << LoopbackServer::html("<div>500</div>") << 1 << "0";
        // A success code is not enough. Without a user id, or with the guest's id 0 as in the next
        // row, there is nobody to sign in, and the result counts as a failure.
        QTest::newRow("success without user id")
            << "weixin" << union7 << LoopbackServer::envelope(3002, "ok", QVariantMap {}) << 1
            << "0";
        QTest::newRow("success naming the guest")
            << "sina" << union7
            << LoopbackServer::envelope(3003, "ok", QVariantMap {{"user_id", 0}}) << 1 << "0";
    }

    void failuresShowTheTip()
    {
        QFETCH(QString, button);
        QFETCH(LoopbackServer::Reply, chat);
        QFETCH(LoopbackServer::Reply, login);
        QFETCH(int, loginRequests);
        QFETCH(QString, userAfter);
        Stage stage;
        Stage::signIn("9");
        stage.server->setReply(chatPath, chat);
        stage.server->setReply(loginPath, login);
        auto *screen = new Opener;
        stage.show(screen);
        Host host(screen);
        press(host.sign, button);
        // Compares the whole list, so a second tip would fail the test as well as a missing one.
        QTRY_COMPARE(host.tips, QStringList {failTip});
        // Lets remaining events run before counting, otherwise a login request sent after the tip
        // would go unseen.
        Stage::drain();
        QCOMPARE(stage.requestsOf(loginPath).size(), loginRequests);
        QVERIFY(host.replies.isEmpty());
        QCOMPARE(Stage::userId(), userAfter);
        // When the chat step fails, the sign-in event must not be recorded either.
        if (button == "weixin" && loginRequests == 0)
            QVERIFY(!stage.events().contains("LogWechat"));
    }

    // While the server has not answered, the screen starts no other sign-in; a failure that
    // comes after someone else signed in leaves that user signed in.
    void oneSignInAtATime()
    {
        Stage stage;
        Stage::signIn("9");
        stage.services.share->setAccount("sina", {"open-7", "n", "t", QString()});
        LoopbackServer::Reply refused = LoopbackServer::envelope(3001, "no");
        // The server takes the request but keeps its answer until release(), which holds the
        // sign-in open for as long as the test needs.
        refused.hold = true;
        stage.server->setReply(loginPath, refused);
        auto *screen = new Opener;
        stage.show(screen);
        Host host(screen);
        host.sign->sina();
        // The request has to be at the server before the further presses, so that they meet a
        // sign-in that is truly under way.
        QVERIFY(stage.server->waitForCount(1));
        host.sign->sina();
        host.sign->qq();
        // Called directly with an account in hand, skipping the platform's login page. The guard
        // has to hold at this entry too, not just behind the buttons.
        host.sign->loginRequest(stage.services.share->account("sina"), "sina");
        QCOMPARE(stage.services.share->logins(), QStringList {"sina"});
        QCOMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 1);

        // Someone else signs in while the refusal is still held back. Released afterwards, it
        // shows its tip but must not reset the user to "0".
        Stage::signIn("77");
        stage.server->release();
        QTRY_COMPARE(host.tips, QStringList {failTip});
        QCOMPARE(Stage::userId(), QString("77"));

        // Answered: the buttons work again.
        host.sign->sina();
        QVERIFY(stage.server->waitForCount(2));
        stage.server->release();
        QTRY_COMPARE(host.tips.size(), 2);
        // This time nobody signs in during the wait, so the same refusal ends with the guest id:
        // 77 becomes 0.
        QCOMPARE(Stage::userId(), QString("0"));
    }

    void unavailableOrCancelledPlatformsDoNothing()
    {
        Stage stage;
        // Two different reasons to do nothing: "weixin" is absent from the platform list, while
        // "qq" is listed but its app is not installed. In both cases the press stops before
        // editing is ended.
        stage.services.share->setPlatformList({"sina", "qq"});
        stage.services.share->setQQInstalled(false);
        auto *screen = new Opener;
        stage.show(screen);
        Host host(screen);
        host.sign->weixin();
        host.sign->qq();
        Stage::drain();
        QVERIFY(stage.services.share->logins().isEmpty());
        QCOMPARE(host.endEditing, 0);

        // Here the platform is available and its login is really asked for, but it does not
        // succeed. That ends quietly: no request to the server, no tip and no event.
        stage.services.share->setLoginResponseCode(-1);
        host.sign->sina();
        Stage::drain();
        QCOMPARE(stage.services.share->logins(), QStringList {"sina"});
        QCOMPARE(stage.server->count(), 0);
        QVERIFY(host.tips.isEmpty());
        QVERIFY(stage.events().isEmpty());
    }

    void theSignInScreenCarriesThePlatformButtons()
    {
        Stage stage;
        stage.services.share->setAccount("qq", {"open-q", "qq用户", "t", QString()});
        stage.server->setReply(
            loginPath, LoopbackServer::envelope(3003, "ok", QVariantMap {{"user_id", "61"}}));
        // Set before the click because the screen asks for this as a follow-up to signing in,
        // without another action by the test.
        stage.server->setReply("Token/Information", LoopbackServer::envelope(2202, "ok"));
        auto *opener = new Opener;
        auto *login = new V3LoginViewController;
        // The opener lies below the sign-in screen, so a finished sign-in can be recognised by the
        // opener being on top again.
        stage.show(opener, {login});
        QTest::mouseClick(login->qqBtn, Qt::LeftButton);
        QTRY_COMPARE(Stage::userId(), QString("61"));
        QVERIFY(stage.waitFor("Token/Information"));
        QCOMPARE(stage.requestsOf("Token/Information").first().arg("token"), QString("1"));
        // The cast gives both sides the same pointer type, which QCOMPARE needs to compare them.
        QTRY_COMPARE(stage.nav->topViewController(),
                     static_cast<platform::ViewController *>(opener));
        Stage::settle();
        QCOMPARE(stage.events(), QStringList {"LogQQ"});

        // A failed server sign-in shows the tip on the sign-in screen.
        auto *again = new V3LoginViewController;
        stage.nav->pushViewController(again, false);
        // Replaces the successful login reply from above; user 61 is signed in at this moment and
        // the failed attempt ends with "0".
        stage.server->setReply(loginPath, LoopbackServer::envelope(3001, "no"));
        QTest::mouseClick(again->sinaBtn, Qt::LeftButton);
        QTRY_COMPARE(again->tipMes->text(), failTip);
        QVERIFY(!again->tipMes->isHidden());
        QCOMPARE(Stage::userId(), QString("0"));
        testsupport::saveScreen(stage.window.get(), "account_outside_sign_in_tip");

        QTest::mouseClick(again->registerBtn, Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3RegistViewController *>(stage.nav->topViewController()));
        // Returns to the same sign-in screen, so the second link is tried on a screen that has
        // already been left once.
        stage.nav->popViewController(false);
        QTest::mouseClick(again->forgetBtn, Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V3ForgetViewController *>(stage.nav->topViewController()));
    }

    void aScreenGoneBeforeTheAnswerIsLeftAlone()
    {
        Stage stage;
        // Not handed to stage.show(), so the test holds the screen itself and may delete it below.
        auto *screen = new Opener;
        int calls = 0;
        auto *sign = new OutsideSignIn(screen,
                                       {[&] { ++calls; }, [&](const QString &) { ++calls; },
                                        [&](const QVariantMap &) {
                                            ++calls;
                                        }});
        sign->sina();
        // The single call is the one that ends editing, made during sina() itself. The answer from
        // the platform has not been delivered yet.
        QCOMPARE(calls, 1);
        // Deleted before the event loop runs again, so the pending answer finds no screen. After
        // draining, the count must still be 1 and no login request may have been sent.
        delete screen;
        Stage::drain();
        QCOMPARE(calls, 1);
        QCOMPARE(stage.server->count(), 0);
    }
};

QTEST_MAIN(TestOutsideSignIn)
#include "tst_outsidesignin.moc"
