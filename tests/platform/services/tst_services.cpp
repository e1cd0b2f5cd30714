/*
 * Exercises the local push, sharing, analytics, map, chat and payment services from two sides: the
 * application's side calls the interfaces handed out by Services, while the test's side uses the
 * pointers in local to choose answers and read what was recorded. Calls also land in one shared
 * journal, which shows their order across services. init() installs the services anew before each
 * test and data row, so settings made in one do not reach the next. Chat results and some payment
 * results travel back through the URL opener, which a test has to install first.
 */
#include "LoopbackServer.h"
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalMapService.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/LocalPushService.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/ServiceJournal.h"
#include "platform/services/Services.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

using namespace platform;

namespace {
struct Recorder : ChatPlatformDelegate
{
    QList<ChatResponse> responses;
    void onResp(const ChatResponse &response) override { responses.append(response); }
};
} // namespace

class TestServices : public QObject
{
    Q_OBJECT
private:
    // Points at the services that installLocal() registered, the same objects the registry hands
    // out. Putting another service in through Services::setMap() does not change the pointer kept
    // here.
    LocalServices local;

private Q_SLOTS:
    // Qt Test calls this before each test function, and again for each data row. Clearing the URL
    // opener matters as much as the fresh services: an opener left by an earlier test may hold
    // references to that test's local variables.
    void init()
    {
        testsupport::useFreshHome();
        local = Services::installLocal();
        Services::setURLOpener({});
    }
    // Qt Test runs this after a failed check too, so the clock that droppedFilesAreDelivered()
    // stops goes back to real time for the tests that follow.
    void cleanup() { Clock::instance().setManual(false); }

    void registryHandsOutTheInstalledServices()
    {
        QCOMPARE(static_cast<PushService *>(local.push), &Services::push());
        QCOMPARE(static_cast<ShareService *>(local.share), &Services::share());
        QCOMPARE(static_cast<MapService *>(local.map), &Services::map());
        QVERIFY(ServiceJournal::shared().calls().isEmpty());

        // A test may put in a service of its own.
        struct QuietMap : MapService
        {
            bool start(const QString &) override { return false; }
            void willBackGround() override { }
            void didForeground() override { }
        };
        Services::setMap(std::make_unique<QuietMap>());
        QVERIFY(!Services::map().start("k"));
        // The local map notes each start in the journal, so an empty journal shows that the call
        // reached the new service alone.
        QVERIFY(ServiceJournal::shared().calls().isEmpty());
    }

    void journalKeepsTheOrderAcrossServices()
    {
        Services::analytics().startWithAppkey("0123456789abcdef01234567", 1, "");
        Services::push().startWithAppkey("0123456789abcdef01234567", {});
        Services::push().setLogEnabled(true);
        Services::push().setAutoAlert(false);
        Services::share().setAppKey("0123456789abcdef01234567");
        QVERIFY(Services::map().start("abcDEF123456abcDEF123456"));
        // Labels join the service and the method with a dot, in the order of the calls. Asked for
        // one service, the journal gives only its entries, here the three push calls out of six.
        QCOMPARE(
            ServiceJournal::shared().labels(),
            QStringList({"analytics.startWithAppkey", "push.startWithAppkey", "push.setLogEnabled",
                         "push.setAutoAlert", "share.setAppKey", "map.start"}));
        QCOMPARE(ServiceJournal::shared().labels("push").size(), 3);
        QCOMPARE(ServiceJournal::shared().last("push", "setAutoAlert").args, QVariantList {false});
        QCOMPARE(local.analytics->reportPolicy(), 1);
        QVERIFY(!local.push->autoAlert());
        QVERIFY(local.push->logEnabled());
    }

    void registrationHandsOutTheTokenLater_data()
    {
        QTest::addColumn<QString>("error");
        QTest::newRow("token") << QString();
        QTest::newRow("error") << QString("no network");
    }
    void registrationHandsOutTheTokenLater()
    {
        QFETCH(QString, error);
        // The first byte is zero and the second 0xff, so the nine bytes come through whole only if
        // the token is handled as raw data with a length, not as text ended by a zero.
        const QByteArray chosen = QByteArray::fromHex("00ff10203040506070");
        local.push->setDeviceToken(chosen);
        local.push->setRegistrationError(error);
        QByteArray token;
        QString failure;
        int settings = -1;
        Services::push().setRegistrationHandlers([&](const QByteArray &t) { token = t; },
                                                 [&](const QString &e) { failure = e; },
                                                 [&](int types) { settings = types; });
        Services::push().registerUserNotificationSettings(7, {});
        Services::push().registerForRemoteNotifications(7);
        // Never inside the call.
        QVERIFY(token.isEmpty() && failure.isEmpty());
        // Waits for either outcome, so an answer of the wrong kind fails in the checks below at
        // once and not by running out of time.
        QTRY_VERIFY(!token.isEmpty() || !failure.isEmpty());
        QCOMPARE(settings, 7);
        if (error.isEmpty()) {
            QCOMPARE(token, chosen);
        } else {
            QVERIFY(token.isEmpty());
            QCOMPARE(failure, error);
        }
        QCOMPARE(local.push->registeredTypes(), 7);
    }

    void defaultTokenIsStable()
    {
        // No token was chosen here, so the service supplies one: 32 bytes, the same on both
        // requests.
        const QByteArray first = local.push->deviceToken();
        QCOMPARE(first.size(), 32);
        QCOMPARE(local.push->deviceToken(), first);
    }

    void deliveryCarriesTheApplicationState()
    {
        QList<QPair<QVariantMap, ApplicationState>> got;
        QVERIFY(!local.push->deliver({}, ApplicationState::Active)); // nobody listens yet
        Services::push().setNotificationHandler([&](const QVariantMap &p, ApplicationState s) {
            got.append({p, s});
        });
        const QVariantMap payload = LocalPushService::payload(
            "新视频", {{"demand_id", "7"}, {"title", "标题"}, {"time", "12:00"}});
        QVERIFY(local.push->deliver(payload, ApplicationState::Active));
        QVERIFY(local.push->deliver(payload, ApplicationState::Background));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].second, ApplicationState::Active);
        QCOMPARE(got[1].second, ApplicationState::Background);
        const QVariantMap aps = got[0].first.value("aps").toMap();
        QCOMPARE(aps.value("alert").toString(), QString("新视频"));
        // The caller's own fields travel inside aps as JSON text under zidingyi, not as a nested
        // map, so reading them takes a second parse.
        const QVariantMap own = QJsonDocument::fromJson(aps.value("zidingyi").toString().toUtf8())
                                    .toVariant()
                                    .toMap();
        QCOMPARE(own.value("demand_id").toString(), QString("7"));
        QCOMPARE(own.value("title").toString(), QString("标题"));

        // A launch by notification is kept for the next start, and handed out once.
        QVERIFY(local.push->deliver(payload, ApplicationState::Launch));
        QCOMPARE(got.size(), 2);
        QCOMPARE(local.push->takeLaunchNotification(), payload);
        QVERIFY(local.push->takeLaunchNotification().isEmpty());
    }

    // A file is taken once it holds a JSON object and has stopped changing; the time is the
    // test clock's, so a pause in the writing is no sleep.
    void droppedFilesAreDelivered()
    {
        QList<QPair<QVariantMap, ApplicationState>> got;
        Services::push().setNotificationHandler([&](const QVariantMap &p, ApplicationState s) {
            got.append({p, s});
        });
        // Stopped before the folder is watched, so that the waiting time is counted on a clock
        // that moves only with advance().
        Clock::instance().setManual(true);
        const QString folder = QDir::tempPath() + "/velmora-push-" + QString::number(qrand64());
        QDir().mkpath(folder);
        QFile a(folder + "/a.json");
        QVERIFY(a.open(QIODevice::WriteOnly));
        a.write(R"({"aps":{"alert":"hello"}})");
        a.close();
        local.push->watchFolder(folder);
        // The file is seen at once but delivered only after settleMs, and then it is removed from
        // the folder. A plain name like a.json is delivered as Active.
        QCOMPARE(local.push->pendingFiles(), 1);
        Clock::instance().advance(LocalPushService::settleMs);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].second, ApplicationState::Active);
        QCOMPARE(got[0].first.value("aps").toMap().value("alert").toString(), QString("hello"));
        QVERIFY(!QFile::exists(folder + "/a.json"));

        // Written in place in two parts with a pause between them, the cut inside a
        // character: nothing is taken during the pause, then the whole payload once.
        const QByteArray whole
            = QStringLiteral(R"({"aps":{"alert":"晚上好","zidingyi":"{}"}})").toUtf8();
        // In the UTF-8 bytes the word alert begins at index 9, so cut is 18. The first character
        // of the alert's text takes bytes 17 to 19, and the first part ends after byte 17, one
        // byte into its three.
        const qsizetype cut = whole.indexOf("alert") + 9;
        // The middle part of the name sets the state: .background makes the payload arrive as
        // Background.
        QFile b(folder + "/b.background.json");
        QVERIFY(b.open(QIODevice::WriteOnly));
        QCOMPARE(b.write(whole.left(cut)), cut);
        // The file stays open during the pause, so the bytes must be flushed, or the watcher could
        // find less than the part written.
        QVERIFY(b.flush());
        local.push->watchFolder(folder);
        // The pause stops one settleMs short of giveUpMs, the limit for a file that does not
        // parse. The half file is still pending then, neither delivered nor moved.
        Clock::instance().advance(LocalPushService::giveUpMs - LocalPushService::settleMs);
        QCOMPARE(got.size(), 1);
        QVERIFY(QFile::exists(folder + "/b.background.json"));
        QCOMPARE(local.push->pendingFiles(), 1);
        QCOMPARE(b.write(whole.mid(cut)), whole.size() - cut);
        b.close();
        // The second part changes the file again, so it has to be found still once more; two
        // settling times are allowed for that before the delivery is checked.
        Clock::instance().advance(LocalPushService::settleMs);
        Clock::instance().advance(LocalPushService::settleMs);
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[1].second, ApplicationState::Background);
        QCOMPARE(got[1].first.value("aps").toMap().value("alert").toString(), QString("晚上好"));
        QVERIFY(!QFile::exists(folder + "/b.background.json"));
        QCOMPARE(local.push->pendingFiles(), 0);

        // A file that never holds a JSON object is kept, unread, beside the folder's files.
        QFile c(folder + "/c.json");
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write("not json");
        c.close();
        local.push->watchFolder(folder);
        // Has to be set before the clock moves, since the warning comes during advance(). It also
        // fails the test if the warning does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("c\\.json holds no JSON object"));
        Clock::instance().advance(LocalPushService::giveUpMs + LocalPushService::settleMs);
        QCOMPARE(got.size(), 2);
        QVERIFY(!QFile::exists(folder + "/c.json"));
        QFile aside(folder + "/unreadable/c.json");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("not json"));
        QCOMPARE(local.push->pendingFiles(), 0);
        QDir(folder).removeRecursively();
    }

    // At start only a launch file holding a JSON object is taken.
    void launchFileIsTakenWhole()
    {
        const QString folder = QDir::tempPath() + "/velmora-push-" + QString::number(qrand64());
        QDir().mkpath(folder);
        // The unfinished file comes first by name, and both are present once the good one is
        // added: the first must stay in place and must not keep the second from being taken.
        QFile half(folder + "/a.launch.json");
        QVERIFY(half.open(QIODevice::WriteOnly));
        half.write(R"({"aps":{"al)");
        half.close();
        QVERIFY(!local.push->takeLaunchFile(folder));
        QVERIFY(QFile::exists(folder + "/a.launch.json"));
        QFile whole(folder + "/b.launch.json");
        QVERIFY(whole.open(QIODevice::WriteOnly));
        whole.write(R"({"aps":{"alert":"hi"}})");
        whole.close();
        // Unlike the watched files, this one is taken within the call, with no settling time.
        QVERIFY(local.push->takeLaunchFile(folder));
        QVERIFY(!QFile::exists(folder + "/b.launch.json"));
        QCOMPARE(local.push->takeLaunchNotification().value("aps").toMap().value("alert"),
                 QVariant("hi"));
        QDir(folder).removeRecursively();
    }

    void tokensAndArrivalsAreRecorded()
    {
        Services::push().cancelAllLocalNotifications();
        QCOMPARE(ServiceJournal::shared().count("push", "cancelAllLocalNotifications"), 1);
        Services::push().registerDeviceToken("abc");
        QCOMPARE(local.push->registeredToken(), QByteArray("abc"));
        Services::push().didReceiveRemoteNotification({{"aps", QVariantMap()}});
        QCOMPARE(local.push->receivedPayloads().size(), 1);
    }

    void analyticsListsPagesAndEvents()
    {
        AnalyticsService &a = Services::analytics();
        a.setAppVersion("1.0.0");
        a.beginLogPageView("PageMessage");
        a.event("MessageReady");
        a.endLogPageView("PageMessage");
        a.beginLogPageView("PageIndex");
        // pageViews() keeps each begin and end in order, while openPages() holds the pages begun
        // and not yet ended; PageMessage was closed, so PageIndex alone is left.
        QCOMPARE(local.analytics->pageViews(),
                 QStringList({"begin:PageMessage", "end:PageMessage", "begin:PageIndex"}));
        QCOMPARE(local.analytics->openPages(), QStringList {"PageIndex"});
        QCOMPARE(local.analytics->events(), QStringList {"MessageReady"});
        QCOMPARE(local.analytics->appVersion(), QString("1.0.0"));
    }

    void signInAnswersWithTheChosenAccount_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("chosen account") << 200 << true;
        QTest::newRow("default account") << 200 << false;
        QTest::newRow("cancelled") << 510 << true;
    }
    void signInAnswersWithTheChosenAccount()
    {
        QFETCH(int, code);
        QFETCH(bool, chosen);
        const ShareAccount account {"openid-1", "一个很长很长的名字", "tok",
                                    "http://127.0.0.1/p.png"};
        if (chosen)
            local.share->setAccount("sina", account);
        local.share->setLoginResponseCode(code);
        // -1 stands for no answer yet; it must still be there right after login(), because the
        // answer comes later through the event loop.
        int answered = -1;
        Services::share().login("sina", [&](int c) { answered = c; });
        QCOMPARE(answered, -1);
        QTRY_COMPARE(answered, code);
        const ShareAccount got = Services::share().account("sina");
        // A sign-in that does not succeed gives no account, even though the cancelled row has set
        // one beforehand.
        if (code != ShareService::Success) {
            QVERIFY(got.isEmpty());
        } else if (chosen) {
            QCOMPARE(got.usid, account.usid);
            QCOMPARE(got.userName, account.userName);
            QCOMPARE(got.accessToken, account.accessToken);
            QCOMPARE(got.iconURL, account.iconURL);
        } else {
            QVERIFY(!got.usid.isEmpty());
            QVERIFY(!got.userName.isEmpty());
        }
        QCOMPARE(local.share->logins(), QStringList {"sina"});
    }

    void shareConfigurationPlatformsAndPosts()
    {
        ShareService &s = Services::share();
        s.setSupportedInterfaceOrientations(30);
        s.setWXAppId("wx0123456789abcdef", "secret", "http://127.0.0.1/wx");
        s.openSinaSSO("http://127.0.0.1/sina2/callback");
        s.setQQAppId("1234567890", "abcdEFGH12345678", "http://127.0.0.1/social");
        QCOMPARE(local.share->orientationMask(), 30);
        QCOMPARE(local.share->configuration().value("wxsession").value("appSecret").toString(),
                 QString("secret"));
        QCOMPARE(local.share->configuration().value("sina").value("redirectURL").toString(),
                 QString("http://127.0.0.1/sina2/callback"));
        QVERIFY(s.platformList().contains("wxsession"));
        QVERIFY(s.isQQInstalled());
        local.share->setPlatformList({"sina"});
        local.share->setQQInstalled(false);
        QVERIFY(!s.platformList().contains("wxsession"));
        QVERIFY(!s.isQQInstalled());

        // The title is not an argument of postShare(); it is set beforehand and has to be picked
        // up from here into the post.
        s.setShareTitle("视频");
        local.share->setPostResponseCode(500);
        int code = 0;
        s.postShare({"wxsession"}, "text", QByteArray("png"), [&](int c) { code = c; });
        QTRY_COMPARE(code, 500);
        // The post is recorded although its answer is a failure, so posts() tells what was sent,
        // not what succeeded.
        QCOMPARE(local.share->posts().size(), 1);
        QCOMPARE(local.share->posts()[0].title, QString("视频"));
        QCOMPARE(local.share->posts()[0].image, QByteArray("png"));

        local.share->setOpenURLAnswer(false);
        QVERIFY(!s.handleOpenURL(QUrl("wb123://response")));
        QCOMPARE(local.share->openedURLs().size(), 1);
    }

    void chatPaymentReturnsByURL_data()
    {
        QTest::addColumn<int>("errCode");
        QTest::newRow("paid") << 0;
        QTest::newRow("cancelled") << -2;
        QTest::newRow("failed") << -1;
    }
    void chatPaymentReturnsByURL()
    {
        QFETCH(int, errCode);
        Recorder recorder;
        QVERIFY(Services::chat().registerApp("wx0123456789abcdef", "Velmora"));
        // The application's URL entry hands "pay" URLs to the chat platform.
        ChatPlatformDelegate *delegate = &recorder;
        Services::setURLOpener(
            [delegate](const QUrl &url) { return Services::chat().handleOpenURL(url, delegate); });
        ChatPayRequest request;
        request.prepayId = "wx201";
        request.timeStamp = 1700000000;
        QVERIFY(Services::chat().sendPayRequest(request));
        // The result makes a full circle inside this one call: finishPay() opens a URL, the opener
        // gives it to handleOpenURL(), and that calls onResp() on the recorder. The response can
        // therefore be checked without waiting.
        QVERIFY(local.chat->finishPay(errCode));
        QCOMPARE(recorder.responses.size(), 1);
        QCOMPARE(recorder.responses[0].kind, ChatResponse::Kind::Pay);
        QCOMPARE(recorder.responses[0].errCode, errCode);
        QCOMPARE(local.chat->payRequests()[0].prepayId, QString("wx201"));

        // A URL of some other application is not the chat platform's.
        QVERIFY(!Services::chat().handleOpenURL(QUrl("tencent1://qzapp"), &recorder));
        QCOMPARE(recorder.responses.size(), 1);
    }

    void chatPlatformMayBeMissing()
    {
        local.chat->setInstalled(false);
        QVERIFY(!Services::chat().isInstalled());
        QVERIFY(!Services::chat().sendPayRequest({}));
        QVERIFY(!Services::openURL(QUrl("wx://pay/"))); // no URL entry installed
    }

    void paymentResultsStraightAndByURL()
    {
        QVariantMap straight;
        Services::payment().payOrder("partner=\"1\"&sign=\"x\"", "integratedAlipay",
                                     [&](const QVariantMap &r) { straight = r; });
        QCOMPARE(local.payment->orders().size(), 1);
        QCOMPARE(local.payment->orders()[0].scheme, QString("integratedAlipay"));
        QVERIFY(local.payment->finishPay("9000"));
        QCOMPARE(straight.value("resultStatus").toString(), QString("9000"));

        QVariantMap standby;
        Services::setURLOpener([&](const QUrl &url) {
            Services::payment().processOrderWithPaymentResult(
                url, [&](const QVariantMap &r) { standby = r; });
            return true;
        });
        Services::payment().payOrder("o2", "integratedAlipay", [&](const QVariantMap &) {
            // QFAIL returns from the lambda only, but the test is still marked as failed.
            QFAIL("a result by URL does not reach the pay completion");
        });
        // The true sends the result by URL: the opener passes it to
        // processOrderWithPaymentResult(), whose completion takes it in place of the one given to
        // payOrder().
        QVERIFY(local.payment->finishPay("6001", true));
        QCOMPARE(standby.value("resultStatus").toString(), QString("6001"));
        // QUrl turns schemes to lower case, so integratedAlipay comes back as integratedalipay; a
        // comparison with the original spelling would fail.
        QCOMPARE(local.payment->processedURLs().last().scheme(), QString("integratedalipay"));

        // Only the right hosts give results.
        int calls = 0;
        auto count = [&](const QVariantMap &) {
            ++calls;
        };
        // Order results come with the host safepay and authorisation results with platformapi. The
        // first URL has the host pay and the second has the host of the other kind, so neither
        // reaches count.
        Services::payment().processOrderWithPaymentResult(QUrl("x://pay/"), count);
        Services::payment().processAuthResult(QUrl("x://safepay/"), count);
        QCOMPARE(calls, 0);
        Services::payment().processAuthResult(
            LocalPaymentPlatform::resultURL("x", "9000", "platformapi"), count);
        QCOMPARE(calls, 1);
    }

    void paymentWithoutOrderFinishesNothing() { QVERIFY(!local.payment->finishPay("9000")); }

    // Whoever shows a waiting payment (the application's panel) is told what was handed over
    // and when it ended; its two answers end the payment as paid or cancelled, by URL. A
    // confirmed payment is told to the merchant's server as the platform tells it: the
    // payment platform notifies the signed order's notify_url, the chat application sends
    // the confirmation to its platform's payment host; a cancelled one tells nobody.
    void pendingPaymentsAreShownAndAnswered_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QVariantList>("finish");
        QTest::newRow("platform, confirmed") << false << true << QVariantList {"9000", true};
        QTest::newRow("platform, cancelled") << false << false << QVariantList {"6001", true};
        QTest::newRow("chat, confirmed") << true << true << QVariantList {0};
        QTest::newRow("chat, cancelled") << true << false << QVariantList {-2};
    }
    void pendingPaymentsAreShownAndAnswered()
    {
        QFETCH(bool, chat);
        QFETCH(bool, confirm);
        QFETCH(QVariantList, finish);
        // Each notice is copied, since the payment's answers are called later, after the observer
        // has returned. A null pointer says the waiting is over and is kept as an empty optional.
        QList<std::optional<PendingPayment>> told;
        PendingObserver observer = [&](const PendingPayment *pending) {
            told.append(pending ? std::optional<PendingPayment>(*pending) : std::nullopt);
        };
        local.payment->setPendingObserver(observer);
        local.chat->setPendingObserver(observer);
        QList<QUrl> opened;
        // Only notes the URL and hands it to nobody, so the checks end at the URL itself and no
        // result is processed.
        Services::setURLOpener([&](const QUrl &url) {
            opened.append(url);
            return true;
        });
        QVERIFY(Services::chat().registerApp("wx0123456789abcdef", "Velmora"));
        testsupport::LoopbackServer server;
        // The confirmation arrives at pay/confirm, so only the last part of this address is
        // replaced.
        local.chat->setPayServer([&server] { return QUrl(server.baseUrl() + "pay/unifiedorder"); });
        if (chat) {
            ChatPayRequest request;
            request.prepayId = "wx201";
            request.timeStamp = 1700000000;
            QVERIFY(Services::chat().sendPayRequest(request));
        } else {
            Services::payment().payOrder(QString("partner=\"p\"&out_trade_no=\"T7\"&total_fee="
                                                 "\"30\"&notify_url=\"%1\"&sign=\"x\"")
                                             .arg(server.baseUrl() + "ZhiFuBao/notify_url"),
                                         "integratedAlipay", {});
        }
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].has_value());
        QCOMPARE(told[0]->platform, chat ? QString("微信支付") : QString("支付宝"));
        // The texts shown come from the signed order: total_fee 30 becomes 30元 and out_trade_no
        // gives T7. The chat request here carries neither, so its amount is empty and its prepay
        // id serves as the detail.
        QCOMPARE(told[0]->amount, chat ? QString() : QString("30元"));
        QCOMPARE(told[0]->detail, chat ? QString("wx201") : QString("T7"));
        QVERIFY(chat ? local.chat->isPending() : local.payment->isPending());

        (confirm ? told[0]->confirm : told[0]->cancel)();
        // Answering ends the payment within the call: the observer gets its null, isPending()
        // turns false and the URL is opened, all before anything is waited for.
        QCOMPARE(told.size(), 2);
        QVERIFY(!told[1].has_value());
        QVERIFY(!(chat ? local.chat->isPending() : local.payment->isPending()));
        // Both answers go through finishPay(), and the rows hold its arguments: a status and true
        // for a result by URL on the payment platform, the error code alone for chat.
        QCOMPARE(ServiceJournal::shared().last(chat ? "chat" : "payment", "finishPay").args,
                 finish);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].host(), chat ? QString("pay") : QString("safepay"));

        const QString message = chat ? QString("confirmPay") : QString("notify");
        if (!confirm) {
            QCOMPARE(ServiceJournal::shared().count(chat ? "chat" : "payment", message), 0);
            QCOMPARE(server.count(), 0);
            return;
        }
        QTRY_COMPARE(server.count(), 1);
        const auto sent = server.last();
        QCOMPARE(sent.method, QByteArray("POST"));
        if (chat) {
            QCOMPARE(sent.path, QString("pay/confirm"));
            QVERIFY(sent.body.contains("<prepay_id><![CDATA[wx201]]></prepay_id>"));
        } else {
            QCOMPARE(sent.path, QString("ZhiFuBao/notify_url"));
            QCOMPARE(sent.field("out_trade_no"), QString("T7"));
            QCOMPARE(sent.field("total_fee"), QString("30"));
            QCOMPARE(sent.field("trade_status"), QString("TRADE_SUCCESS"));
        }
        // The message's exchange ends while the server still answers: a reply still under way
        // when the process ends leaves the network library's parts of it unfreed.
        QTRY_VERIFY(QCoreApplication::instance()->findChildren<QNetworkReply *>().isEmpty());
    }

    // A request the chat application does not take waits for nobody.
    void refusedPayRequestsAreNotPending()
    {
        int told = 0;
        local.chat->setPendingObserver([&](const PendingPayment *) { ++told; });
        local.chat->setSendAnswer(false);
        QVERIFY(!Services::chat().sendPayRequest({}));
        local.chat->setSendAnswer(true);
        // Without its prepay order or its time the application cannot open the payment.
        ChatPayRequest request;
        request.prepayId = "wx201";
        QVERIFY(!Services::chat().sendPayRequest(request));
        request.prepayId.clear();
        request.timeStamp = 1700000000;
        QVERIFY(!Services::chat().sendPayRequest(request));
        // Complete again, so the missing application is the only reason left for the refusal.
        request.prepayId = "wx201";
        local.chat->setInstalled(false);
        QVERIFY(!Services::chat().sendPayRequest(request));
        QCOMPARE(told, 0);
        QVERIFY(!local.chat->isPending());
    }

    void mapStartsOrNot_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("starts") << true;
        QTest::newRow("fails") << false;
    }
    void mapStartsOrNot()
    {
        QFETCH(bool, answer);
        local.map->setStartAnswer(answer);
        QCOMPARE(Services::map().start("k"), answer);
        Services::map().willBackGround();
        QVERIFY(!local.map->inForeground());
        Services::map().didForeground();
        QVERIFY(local.map->inForeground());
        // The start is noted in the journal whether it succeeds or not, and the two calls after it
        // take effect even when it failed.
        QCOMPARE(ServiceJournal::shared().labels("map"),
                 QStringList({"map.start", "map.willBackGround", "map.didForeground"}));
    }

private:
    // Masked to 24 bits, the number is at most 16777215, so it is not negative as a qint64 and
    // gives a folder suffix of at most eight digits.
    static qint64 qrand64() { return QRandomGenerator::global()->generate64() & 0xffffff; }
};

// Runs with a QCoreApplication and needs no display; the QTRY_ waits still run its events, which
// the later answers depend on.
QTEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
