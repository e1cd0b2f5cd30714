// The activity screens against the local demo server: the current activity and a booked one
// with their pictures, an unknown one failing, the sign-up handing the shown record to the
// order screen, and a featured-host application that the server keeps.
#include "DemoHome.h"
#include "QueueIdle.h"
#include "TestHome.h"
#include "UserInput.h"

#include "app/state/DefaultsKeys.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoContent.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "tabbar/content/V3BigVViewController.h"
#include "tabbar/content/V3MainActivityViewController.h"
#include "tabbar/content/V3MessViewController.h"
#include "tabbar/wallet/V3OrderViewController.h"

#include <QDir>
#include <QLineEdit>
#include <QtTest>

class TestActivityDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theActivityRoad()
    {
        testsupport::DemoHome demoHome;
        QVERIFY(demoHome.isListening());
        demo::DemoServer &server = demoHome.server();
        [[maybe_unused]] const platform::LocalServices services
            = platform::Services::installLocal();
        platform::DeviceFacts::instance().reset();
        platform::Screen::setPortraitSize(QSize(320, 568));
        platform::UserDefaults::standard().setObject(QString("5"), DefaultsKeys::vy_userid);
        const QDir media(server.content().mediaDir());
        server.content().generate();
        // The pictures are all made: the making of the media may take minutes beside a busy
        // machine, and is only bounded by its standing still.
        const auto made = [&](const QString &pattern, qsizetype count) {
            return testsupport::waitWhileItGoesOn(
                [&] { return media.entryList({pattern}).size() == count; },
                [&] { return testsupport::DemoHome::mediaBytes(media.path()); });
        };
        QVERIFY(made("head-*.png", demo::DemoCatalog::uploaders().size()));
        QVERIFY(made("cover-*.png", demo::DemoCatalog::videos().size()));
        QVERIFY(made("course-*.png", demo::DemoCatalog::videos().size()));
        QVERIFY(made("activity-*.png", demo::DemoContent::activityPictures));
        // The screens lay their titles over the pictures, so the pictures carry none: no
        // white lettering where a title used to be drawn, across the lower part.
        for (const QString &name :
             media.entryList({"cover-*.png", "course-*.png", "activity-*.png"})) {
            const QImage picture
                = QImage(media.filePath(name)).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(!picture.isNull(), qPrintable(name));
            int white = 0;
            for (int y = picture.height() / 2; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb px = picture.pixel(x, y);
                    if (qMin(qRed(px), qMin(qGreen(px), qBlue(px))) >= 250)
                        ++white;
                }
            }
            QVERIFY2(white == 0,
                     qPrintable(QStringLiteral("%1: %2 white pixels").arg(name).arg(white)));
        }

        platform::PhoneWindow window(QSize(320, 568));
        auto *root = new platform::ViewController;
        auto *nav = new platform::NavigationController(root);
        window.setRootViewController(nav);
        window.show();

        // A booked activity, with the pictures the server serves.
        auto *page = new V3MainActivityViewController;
        page->setActivity_id("1");
        nav->pushViewController(page, false);
        QTRY_VERIFY(page->xianView());
        QCOMPARE(page->view()->findChild<platform::Label *>("titleLab")->text(),
                 QString("周末观影会"));
        const QList<platform::ImageView *> heads
            = page->activityView().headsView->findChildren<platform::ImageView *>("head");
        QCOMPARE(heads.size(), 3);
        for (platform::ImageView *head : heads)
            QTRY_VERIFY_WITH_TIMEOUT(head->image() != platform::imageNamed("V3head2"),
                                     testsupport::kWorkWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(page->activityView().describeImage->image()
                                     != platform::imageNamed("V3zhan1"),
                                 testsupport::kWorkWaitMs);
        QVERIFY(!page->activityView().highlight->text().isEmpty());
        testsupport::saveScreen(&window, "activity_demo_page");
        nav->popViewController(false);

        // An id the server does not know leaves the page empty.
        auto *unknown = new V3MainActivityViewController;
        unknown->setActivity_id("99");
        nav->pushViewController(unknown, false);
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(!unknown->xianView());
        nav->popViewController(false);

        // The current activity on the notice page, and its sign-up.
        auto *notice = new V3MessViewController;
        nav->pushViewController(notice, false);
        QTRY_VERIFY(notice->xianView());
        QCOMPARE(notice->moneyLab()->text(), QString("58元/人"));
        QVERIFY(notice->baoBtn()->isVisible());
        testsupport::saveScreen(&window, "activity_demo_notice");
        QTest::mouseClick(notice->baoBtn(), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<V3OrderViewController *>(nav->topViewController()));
        auto *order = qobject_cast<V3OrderViewController *>(nav->topViewController());
        QCOMPARE(order->resultDic().value("id").toString(), QString("1"));
        QCOMPARE(order->resultDic().value("cost").toString(), QString("58"));
        nav->popToRootViewController(false);

        // An application the server keeps as it was sent.
        auto *form = new V3BigVViewController;
        root->presentViewController(form, false);
        testsupport::commitText(form->zhiye(), "摄影师");
        QTest::keyClicks(form->phone(), "13900000001");
        form->ziliao()->setFocus();
        QTest::keyClicks(form->ziliao(), "hello");
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(form->bigVx()->isVisible());
        QCOMPARE(server.guestApplications().size(), 1);
        const QVariantMap sent = server.guestApplications().first();
        QCOMPARE(sent.value("user_id").toString(), QString("5"));
        QCOMPARE(sent.value("career_info").toString(), QString("摄影师"));
        QCOMPARE(sent.value("telphone").toString(), QString("13900000001"));
        QCOMPARE(sent.value("information").toString(), QString("hello"));
        QCOMPARE(sent.value("weixin").toString(), QString());
        form->dismissViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());
    }
};

QTEST_MAIN(TestActivityDemo)
#include "tst_activitydemo.moc"
