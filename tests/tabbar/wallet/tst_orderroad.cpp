#include "DemoHome.h"
#include "PayFixture.h"
#include "QueueIdle.h"

#include "app/main/AppDelegate.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PaymentPanel.h"
#include "platform/ui/PhoneWindow.h"
#include "tabbar/wallet/V3OrderViewController.h"

#include <QDirIterator>
#include <QLineEdit>

using namespace paytest;

// The whole road of a booking's payment against the demo server: the application as it
// starts, the order screen on its stack, the order request, the local platform's panel over
// the window, and the outcome back through the application's URL entry into its log.
class TestOrderRoad : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Console::install(); }

    void aBookingIsPaidBothWaysConfirmedAndCancelled()
    {
        testsupport::DemoHome demo;
        QVERIFY(demo.isListening());
        DBModel::reload();
        platform::Services::installLocal();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(375, 667));
        const QString key = runtimeRsaKey();
        setMerchant(key);
        // The payment platform notifies the demo server, as the merchant's own server.
        qputenv("VELMORA_PAY_NOTIFY", demo.server().baseUrl().toUtf8());
        const qint64 user = demo.server().store().createUser("13900000002", "secret2", "夜猫", "");
        QVERIFY(user > 0);
        platform::UserDefaults &defaults = platform::UserDefaults::standard();
        defaults.setObject(QString::number(user), QStringLiteral("vy_userid"));
        defaults.setObject(QStringLiteral("1"), QStringLiteral("isFirst"));
        Console::lines().clear();

        auto app = std::make_unique<AppDelegate>();
        app->willFinishLaunchingWithOptions({});
        app->didFinishLaunchingWithOptions({});
        QVERIFY(testsupport::waitForIdleQueue());
        auto *nav
            = qobject_cast<platform::NavigationController *>(app->window()->rootViewController());
        QVERIFY(nav);
        auto *panel = app->window()->findChild<platform::PaymentPanel *>();
        QVERIFY(panel);

        // What the activity page hands over for its booking button: the demo's activity 2,
        // whose own price (20 yuan) is what is paid, whatever the record says.
        QVariantMap record = activity("30");
        record.insert("id", "2");
        auto *screen = new V3OrderViewController;
        screen->setResultDic(record);
        nav->pushViewController(screen, false);
        settle();
        QVERIFY(!screen->weixinButton()->isHidden());

        struct Step
        {
            bool chat;
            bool confirm;
            QString line; // what the application's log says of the outcome
        };
        const Step steps[] = {
            {true, true, QStringLiteral("支付成功")},
            {true, false, QStringLiteral("用户取消支付")},
            {false, true, QStringLiteral("9000")},
            {false, false, QStringLiteral("6001")},
        };
        int orders = 0;
        for (const Step &step : steps) {
            const QString name = QStringLiteral("%1 %2").arg(step.chat ? "chat" : "platform",
                                                             step.confirm ? "confirm" : "cancel");
            screen->phone()->setText(QStringLiteral("13900000002"));
            QTest::mouseClick(step.chat ? screen->weixinButton() : screen->aliPayButton(),
                              Qt::LeftButton);
            QVERIFY2(testsupport::waitForIdleQueue(), qPrintable(name));
            ++orders;
            QVERIFY2(panel->isShowing(), qPrintable(name));
            QCOMPARE(panel->platformText(),
                     step.chat ? QStringLiteral("微信支付") : QStringLiteral("支付宝"));
            if (!step.chat) {
                QCOMPARE(panel->amountText(), QStringLiteral("20元"));
                QVERIFY(panel->detailText().contains(QStringLiteral("VM")));
            }
            // Nothing is booked while the payment waits.
            QVERIFY2(!demo.server().store().order(orders)->paid, qPrintable(name));
            const QStringList bookedBefore = demo.server().store().bookedActivities(user);
            if (step.confirm && orders <= 3)
                testsupport::saveScreen(
                    app->window(),
                    QStringLiteral("order_road_%1").arg(step.chat ? "chat" : "platform"));
            Console::lines().clear();
            QTest::mouseClick(step.confirm ? panel->confirmButton() : panel->cancelButton(),
                              Qt::LeftButton);
            QVERIFY2(!panel->isShowing(), qPrintable(name));
            if (step.chat) {
                QVERIFY2(Console::has(step.line), qPrintable(name));
            } else {
                const QStringList results = Console::lines().filter(QStringLiteral("result ="));
                QCOMPARE(results.size(), 1);
                QVERIFY2(results.first().contains(step.line), qPrintable(results.first()));
            }
            // A confirmed payment's notification reaches the server, which then books the
            // activity; a cancelled one books nothing.
            if (step.confirm) {
                QTRY_VERIFY2(demo.server().store().order(orders)->paid, qPrintable(name));
                QCOMPARE(demo.server().store().bookedActivities(user), QStringList {"2"});
            } else {
                QVERIFY(testsupport::waitForIdleQueue());
                QCoreApplication::processEvents();
                QVERIFY2(!demo.server().store().order(orders)->paid, qPrintable(name));
                QCOMPARE(demo.server().store().bookedActivities(user), bookedBefore);
            }
            // The order is for the activity's own price, in the way's unit.
            QCOMPARE(demo.server().store().order(orders)->rmb, step.chat ? 2000 : 20);
        }

        // The server kept the four orders and booked the activity for "my activities".
        QCOMPARE(demo.server().store().rowCount(QStringLiteral("orders")), orders);
        QCOMPARE(demo.server().store().bookedActivities(user), QStringList {"2"});

        // No merchant value or key reached the console, the error log or any file of the home,
        // and no key file was written.
        app.reset();
        const QStringList secrets {QString::fromLatin1(partner), QString::fromLatin1(seller),
                                   QStringLiteral("notify-host"), key.mid(40, 40), key.right(40)};
        const QString console = Console::lines().join('\n');
        for (const QString &secret : secrets)
            QVERIFY2(!console.contains(secret), qPrintable(secret));
        QDirIterator it(platform::Paths::home(), QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QVERIFY2(!path.contains(QStringLiteral("AlixPay")), qPrintable(path));
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            for (const QString &secret : secrets)
                QVERIFY2(!content.contains(secret.toUtf8()), qPrintable(path));
        }
        clearMerchant();
        platform::Clock::instance().setManual(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

QTEST_MAIN(TestOrderRoad)
#include "tst_orderroad.moc"
