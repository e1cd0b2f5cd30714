/*
 * Opens the about page, the user centre and the agreement page inside a Stage and checks their
 * texts, pictures and sizes, and the way back from two of them. A test pushes its screen on top of
 * an Opener, lets the Stage settle and then reads the widgets by object name or through the
 * navigation item. Leaving a screen is checked by the navigation stack shrinking to the Opener
 * alone. Sizes are compared after scaling from design units, so they follow the size of the phone.
 */
#include "AccountFixture.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "usercentre/V5AboutViewController.h"
#include "usercentre/V5CenterViewController.h"
#include "usercentre/V5xieyiViewController.h"

using namespace accounttest;

class TestAboutXieyi : public QObject
{
    Q_OBJECT
private slots:
    // Widgets given to deleteLater are freed here, before the next test builds its own stage;
    // processing events alone may leave them waiting.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void theAboutPageShowsTheProductAndItsContacts()
    {
        Stage stage;
        auto *about = new V5AboutViewController;
        // The Opener lies underneath, so that there is a screen to go back to.
        stage.show(new Opener, {about});
        QWidget *view = about->view();
        auto label = [view](const char *name) {
            return view->findChild<platform::Label *>(QString::fromLatin1(name));
        };
        QCOMPARE(label("productName")->text(), QStringLiteral("Velmora"));
        QCOMPARE(label("slogan")->text(), QStringLiteral("提供有趣的生活体验"));
        QCOMPARE(label("row1Text")->text(), QStringLiteral("Velmora公社"));
        QCOMPARE(label("row2Text")->text(), QStringLiteral("Velmora公社"));
        QCOMPARE(label("row3Text")->text(), V5AboutViewController::businessEmail());
        // The rows stand 41 units apart: a line of the grey background shows between them.
        const QRect row1 = view->findChild<QWidget *>("row1")->geometry();
        const QRect row2 = view->findChild<QWidget *>("row2")->geometry();
        // QRect::bottom() is the last pixel inside the rectangle, hence the extra 1: a row over
        // pixels 0 to 39 and a next one from 41 give 41 - 39 - 1 = 1.
        QCOMPARE(row2.top() - row1.bottom() - 1, 1);
        for (const char *picture : {"V5log", "V5s", "V5w", "bus"}) {
            auto *image = view->findChild<platform::ImageView *>(QString::fromLatin1(picture));
            // The pointer is tested first, so a missing picture fails with its name as the message
            // and is not dereferenced.
            QVERIFY2(image && !image->image().isNull() && image->isVisible(), picture);
        }
        auto *title = qobject_cast<platform::Label *>(about->navigationItem()->titleView());
        QCOMPARE(title->text(), QStringLiteral("关于Velmora"));
        testsupport::saveScreen(stage.window.get(), "account_about");

        // The rows are pictures and texts: a tap leaves the screen as it is.
        QTest::mouseClick(view, Qt::LeftButton, {}, row1.center());
        QTest::mouseClick(view, Qt::LeftButton, {}, row2.center());
        Stage::settle();
        // Both taps are done and settled by now, so a screen opened by either of them would be on
        // top.
        QCOMPARE(stage.nav->topViewController(), about);
        // The back button sits in the navigation bar, outside the page's own view, so the search
        // starts from the window.
        QTest::mouseClick(view->window()->findChild<platform::Button *>("backButton"),
                          Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
    }

    void barItemsAreInDesignUnits_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("user centre") << "centre";
        QTest::newRow("about page") << "about";
    }

    void barItemsAreInDesignUnits()
    {
        QFETCH(QString, screen);
        Stage stage;
        // The two screens are different classes, so one branch is cast to the shared base; without
        // that the conditional has no common pointer type.
        platform::ViewController *shown = screen == "about"
            ? static_cast<platform::ViewController *>(new V5AboutViewController)
            : new V5CenterViewController;
        stage.show(new Opener, {shown});
        QWidget *title = shown->navigationItem()->titleView();
        QCOMPARE(title->height(), qRound(platform::Screen::w(40)));
        // The height is fixed but the width is a lower bound, as the two titles may differ in
        // length.
        QVERIFY(title->width() >= qRound(platform::Screen::w(80)));
        auto *back = qobject_cast<platform::Button *>(
            shown->navigationItem()->leftBarButtonItem()->customView());
        QCOMPARE(back->size(), platform::Screen::rect(0, 0, 40, 40).size());
        // The arrow is drawn whole inside its button.
        QVERIFY(QRectF(back->rect()).contains(back->imageRect()));
        if (screen == "centre") {
            // The edit button is in the bar too, so it is looked up from the window and not from
            // the centre's view.
            auto *edit = shown->view()->window()->findChild<platform::Button *>("editbtn");
            QCOMPARE(edit->size(), platform::Screen::rect(0, 0, 40, 40).size());
        }
    }

    void theBusinessAddressIsAReservedExample()
    {
        // Nobody can own a reserved example domain, so no stranger gets the product's mail.
        QVERIFY(V5AboutViewController::businessEmail().endsWith(QStringLiteral("@example.com")));
    }

    void theAgreementIsOneTallPicture()
    {
        Stage stage;
        auto *agreement = new V5xieyiViewController;
        stage.show(new Opener, {agreement});
        platform::ScrollView *scroll = agreement->scrollView();
        // The picture is 3124 units tall in a design 320 wide. Scaled to a width of 375 that is
        // 3124 * 1.171875 = 3660.9375.
        QCOMPARE(scroll->contentSize(), QSizeF(375, 3124 * 375.0 / 320.0));
        QCOMPARE(scroll->contentSize().height(), 3660.9375);
        // A widget has whole pixels, so 3660.9375 becomes 3661 while the scroll area keeps the
        // fraction.
        QCOMPARE(agreement->agreementView()->geometry(), QRect(0, 0, 375, 3661));
        QVERIFY(!agreement->agreementView()->image().isNull());
        QCOMPARE(scroll->width(), 375);
        // This page has no item on the left; the way out is the right one, tapped at the end.
        QVERIFY(agreement->navigationItem()->leftBarButtonItems().isEmpty());
        testsupport::saveScreen(stage.window.get(), "account_agreement_top");
        // Scrolled to the very end, so that the second picture shows the bottom of the agreement.
        scroll->setContentOffset(scroll->maximumOffset());
        testsupport::saveScreen(stage.window.get(), "account_agreement_end");

        QTest::mouseClick(agreement->navigationItem()->rightBarButtonItem()->customView(),
                          Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
    }
};

QTEST_MAIN(TestAboutXieyi)
#include "tst_aboutxieyi.moc"
