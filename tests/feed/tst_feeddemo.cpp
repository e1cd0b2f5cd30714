// The main road against the local demo server: the feed pages in, a guest's like leads to
// sign-in, and the signed-in user likes, collects and shares; the feed's row and the
// server both keep what happened.
#include "TestHome.h"

#include "DemoHome.h"
#include "QueueIdle.h"
#include "app/state/DefaultsKeys.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoContent.h"
#include "feed/V4IndexTableViewCell.h"
#include "feed/V4IndexViewController.h"
#include "feed/V4playerViewController.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/TableView.h"
#include "usercentre/V3LoginViewController.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

class TestFeedDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theMainRoad()
    {
        testsupport::DemoHome demoHome;
        QVERIFY(demoHome.isListening());
        demo::DemoServer &server = demoHome.server();
        const platform::LocalServices services = platform::Services::installLocal();
        platform::VideoBackendFake::install();
        platform::DeviceFacts::instance().reset();
        // The page plays at once only on wifi; the machine's own network plays no part.
        platform::DeviceFacts::instance().setNetworkTypeCodes({5});
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
        const qint64 user = server.store().createUser("13900000001", "secret1", "夜猫", "");
        QVERIFY(user > 0);
        // The server draws its pictures in the background on its first start.
        const QDir media(server.content().mediaDir());
        server.content().generate();
        // The pictures are all made: the making of the media may take minutes beside a busy
        // machine, and is only bounded by its standing still.
        const auto made = [&](const QString &pattern, qsizetype count) {
            return testsupport::waitWhileItGoesOn(
                [&] { return media.entryList({pattern}).size() == count; },
                [&] { return testsupport::DemoHome::mediaBytes(media.path()); });
        };
        QVERIFY(made("cover-*.png", demo::DemoCatalog::videos().size()));
        QVERIFY(made("head-*.png", demo::DemoCatalog::uploaders().size()));

        platform::PhoneWindow window;
        auto *feed = new V4IndexViewController;
        auto *nav = new platform::NavigationController(feed);
        window.setRootViewController(nav);
        window.show();
        QTRY_COMPARE(feed->pager().count(), demo::DemoServer::feedPageSize);
        feed->footer();
        QTRY_COMPARE(feed->pager().count(), 2 * demo::DemoServer::feedPageSize);
        feed->tabV()->setContentOffset(QPointF(0, 0));
        QCoreApplication::processEvents();
        auto *first
            = qobject_cast<V4IndexTableViewCell *>(feed->tabV()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(first);
        const qint64 placeholder
            = V4IndexTableViewCell::placeholderFor("abc", first->bgImg).cacheKey();
        QTRY_VERIFY_WITH_TIMEOUT(first->bgImg->image().cacheKey() != placeholder,
                                 testsupport::kWorkWaitMs);
        testsupport::saveScreen(&window, "feed_demo_server");

        const PagedList::Row row = feed->pager().row(0);
        const int likes = row->value("click_like_num").toInt();
        // The push or pop under way has ended and the answers that came have reached the
        // screens.
        auto settle = [nav] {
            return QTest::qWaitFor([nav] { return !nav->isTransitioning(); },
                                   testsupport::kWorkWaitMs)
                && testsupport::waitForIdleQueue();
        };

        // A guest's like goes to sign-in first.
        feed->didSelectRowAtIndexPath(feed->tabV(), {0, 0});
        QVERIFY(settle());
        auto *page = qobject_cast<V4playerViewController *>(nav->topViewController());
        QVERIFY(page);
        QVERIFY(page->player());
        QTest::mouseClick(page->zanBtn, Qt::LeftButton);
        QVERIFY(settle());
        auto *login = qobject_cast<V3LoginViewController *>(nav->topViewController());
        QVERIFY(login);
        QTest::keyClicks(login->TFphone, "13900000001");
        QTest::keyClicks(login->TFPW, "secret1");
        QTest::mouseClick(login->BtnLogin, Qt::LeftButton);
        QTRY_COMPARE(nav->topViewController(), page);
        QVERIFY(settle());
        QCOMPARE(platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid),
                 QString::number(user));
        QVERIFY(page->player());

        // Signed in: like, collect and share.
        QTest::mouseClick(page->zanBtn, Qt::LeftButton);
        QTRY_COMPARE(page->zanLab->text(), QString::number(likes + 1));
        QTest::mouseClick(page->collectBtn, Qt::LeftButton);
        QTRY_COMPARE(page->isCollect, QString("1"));
        page->shareBtOnClick(4002);
        QTRY_COMPARE(services.share->posts().size(), 1);
        QVERIFY(!services.share->posts().first().image.isEmpty());
        page->changeFootView(2.0f);
        testsupport::saveScreen(&window, "video_demo_server");

        QTest::mouseClick(page->closeBtn, Qt::LeftButton);
        QCOMPARE(nav->topViewController(), feed);
        QCOMPARE(row->value("is_like").toString(), QString("1"));
        QCOMPARE(row->value("is_collection").toString(), QString("1"));
        QCOMPARE(row->value("click_like_num").toString(), QString::number(likes + 1));

        // The server kept it: a pull-down brings the same state back.
        feed->goFlash();
        QTRY_VERIFY(feed->pager().row(0) != row);
        QCOMPARE(feed->pager().count(), demo::DemoServer::feedPageSize);
        QCOMPARE(feed->pager().row(0)->value("is_like").toString(), QString("1"));
        QCOMPARE(feed->pager().row(0)->value("is_collection").toString(), QString("1"));
        QCOMPARE(feed->pager().row(0)->value("click_like_num").toString(),
                 QString::number(likes + 1));

        platform::VideoBackendFake::uninstall();
    }
};

QTEST_MAIN(TestFeedDemo)
#include "tst_feeddemo.moc"
