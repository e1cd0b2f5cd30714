/*
 * Shows the about page at two screen widths, checks its title, logo and text lines against the
 * scaled design, then goes back. The page is pushed over an empty controller, so the back button
 * has a screen to return to. The loopback server is there to prove that the page sends no request.
 */
#include "../content/TabbarFixture.h"
#include "QueueIdle.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "tabbar/community/V3AboutViewController.h"

using namespace tabtest;
using platform::Screen;

class TestAboutPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The design frames times the screen's width over 320, to the nearest point.
    void thePageAtItsPlaces_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRectF>("logo");
        // The factor is 375 / 320 = 1.171875, so the 320 row's 120, 110 and 80 become 140.625,
        // 128.90625 and 93.75.
        QTest::newRow("375") << QSize(375, 667) << QRectF(140.625, 128.90625, 93.75, 93.75);
        QTest::newRow("320") << QSize(320, 568) << QRectF(120, 110, 80, 80);
    }
    void thePageAtItsPlaces()
    {
        QFETCH(QSize, screen);
        QFETCH(QRectF, logo);
        Stage stage;
        stage.show(new platform::ViewController, screen);
        auto *page = new V3AboutViewController;
        stage.nav->pushViewController(page, false);
        QCoreApplication::processEvents();
        // Confirms that the scale in force is the one the data row was worked out with.
        QCOMPARE(Screen::w(80), logo.width());

        auto *title = qobject_cast<platform::Label *>(page->navigationItem()->titleView());
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("关于Velmora"));
        QCOMPARE(title->textColor(), QColor(Qt::white));
        QVERIFY(page->navigationItem()->leftBarButtonItem());
        auto *back = qobject_cast<platform::Button *>(
            page->navigationItem()->leftBarButtonItem()->customView());
        QVERIFY(back);
        QVERIFY(!stage.nav->isNavigationBarHidden());

        const QRect frame = page->logo()->geometry();
        QCOMPARE(frame, logo.toRect());
        // At 375 the logo lands on 141 and 129, which is 0.375 and 0.09375 away from the exact
        // place.
        QVERIFY(qAbs(frame.x() - logo.x()) <= 0.5 && qAbs(frame.y() - logo.y()) <= 0.5);
        QCOMPARE(page->logo()->image(), platform::imageNamed("V3about"));
        QVERIFY(!page->logo()->image().isNull());
        // Our drawing: the theme colour at the picture's centre-left.
        const QImage picture = page->logo()->image();
        QCOMPARE(picture.pixelColor(picture.width() / 8, picture.height() / 2).name(),
                 QStringLiteral("#f25771"));

        QCOMPARE(page->versionLabel()->text(), QStringLiteral("V2.0"));
        QCOMPARE(page->versionLabel()->geometry(), Screen::rect(0, 200, 320, 20));
        QCOMPARE(page->versionLabel()->textColor(), QColor("#333333"));
        QCOMPARE(page->versionLabel()->alignment(), Qt::AlignCenter);
        // The line keeps the middle of its 10-unit frame and its whole height.
        const QRect line = page->copyrightLabel()->geometry();
        // QRect::center() gives whole points, so frames of different heights around the same
        // middle may differ by one.
        QVERIFY(qAbs(line.center().y() - Screen::rect(0, 250, 320, 10).center().y()) <= 1);
        QVERIFY(line.height() >= page->copyrightLabel()->sizeThatFits(line.width()).height());
        // A title label narrower than this would cut its text.
        QVERIFY(title->width() >= title->sizeThatFits(0).width());
        QCOMPARE(page->copyrightLabel()->alignment(), Qt::AlignCenter);
        QVERIFY(!page->copyrightLabel()->text().isEmpty());
        // The data tag in the name keeps the pictures of the two widths apart.
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("about_v3_%1").arg(QTest::currentDataTag()));

        // Once the page is popped it may be deleted, so nothing below touches it or its labels.
        QTest::mouseClick(back, Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        // A request still waiting in the queue would not be counted yet, so zero means something
        // only after the queue is idle.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->requests().size(), 0);
    }
};

QTEST_MAIN(TestAboutPage)
#include "tst_aboutpage.moc"
