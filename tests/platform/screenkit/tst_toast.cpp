/*
 * Checks what short notices and the busy overlay show and when they leave. The clock is set to
 * manual once for the whole class, so time moves only through advance() and each test carries on
 * from wherever the last one left it. A notice leaves in two steps, first hiding with a fade and
 * then being deleted, and QPointers tell the second step from the first.
 */
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QtTest>

using namespace platform;

class TestToast : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void iconCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("icon");
        QTest::newRow("tick") << "1"
                              << "gou";
        QTest::newRow("cross") << "2"
                               << "chacha";
        QTest::newRow("exclamation") << "3"
                                     << "gantanhao";
        QTest::newRow("other") << "4"
                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void iconCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, icon);
        QCOMPARE(Toast::iconName(code), icon);
        PhoneWindow window;
        auto *screen = new ViewController;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        ProgressHUD *hud = Toast::showTitle(code, QStringLiteral("网络错误"), screen->view(), 2.0f);
        // The second argument is the text; the first only picks the icon.
        QCOMPARE(hud->labelText(), QStringLiteral("网络错误"));
        QCOMPARE(hud->labelFont().pixelSize(), 14);
        QCOMPARE(hud->mode(), ProgressHUD::Mode::CustomView);
        // Codes without an icon name, such as 4 and the empty one, still use the custom-view mode
        // but have no view in it.
        QCOMPARE(hud->customView() != nullptr, !icon.isEmpty());
        if (!icon.isEmpty()) {
            auto *image = qobject_cast<ImageView *>(hud->customView());
            QVERIFY(image && !image->image().isNull());
        }
        // Runs past the two seconds the toast was given, before the window and its views go out of
        // scope.
        Clock::instance().advance(3000);
    }

    void aToastGoesAfterTwoSecondsAndItsFade()
    {
        PhoneWindow window;
        auto *screen = new ViewController;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        QPointer<ProgressHUD> first = Toast::showTitle("1", "已收藏", screen->view(), 2.0f);
        Clock::instance().advance(500);
        QPointer<ProgressHUD> second = Toast::showDetails("评论成功", screen->view(), 2.0f);
        // Toasts stack up; the second does not replace the first.
        QCOMPARE(ProgressHUD::allHUDsForView(screen->view()).size(), 2);
        QCOMPARE(second->detailsLabelText(), QStringLiteral("评论成功"));
        QVERIFY(second->customView() == nullptr);
        QVERIFY(first->isVisible());
        QVERIFY(first->boxRect().contains(first->rect().center()));
        testsupport::saveScreen(&window, "commonui_toast");

        // 500 + 1499 puts the clock 1999 ms after the first toast, still within its 2000; the next
        // 2 ms take it to 2001, past the end.
        Clock::instance().advance(1499);
        QVERIFY(first->isShowing());
        Clock::instance().advance(2);
        QVERIFY(!first->isShowing());
        Clock::instance().advance(ProgressHUD::fadeMs);
        // Deferred deletes wait for an event loop, and the test does not return to one here, so
        // they are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        // The second toast began 500 ms later, so its time and fade end 500 ms after the first
        // one's.
        QVERIFY(!second.isNull());
        Clock::instance().advance(500 + ProgressHUD::fadeMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(second.isNull());
    }

    void aToastDiesWithItsView()
    {
        auto *view = new QWidget;
        view->resize(375, 600);
        QPointer<ProgressHUD> hud = Toast::showTitle("2", "失败", view, 2.0f);
        delete view;
        QVERIFY(hud.isNull());
        // Passes the hiding time the deleted toast had been given, so a timer still aimed at it
        // would fire here.
        Clock::instance().advance(3000);
    }

    void theBusyOverlayStaysUntilHidden()
    {
        QWidget view;
        view.resize(375, 600);
        view.show();
        QPointer<ProgressHUD> hud = Toast::showMessag("加载中", &view);
        QVERIFY(hud->dimBackground());
        QCOMPARE(hud->mode(), ProgressHUD::Mode::Indeterminate);
        // A minute without hiding: unlike the two-second toasts, this overlay has no end time of
        // its own.
        Clock::instance().advance(60'000);
        QVERIFY(hud->isShowing());
        QVERIFY(ProgressHUD::hideHUDForView(&view, false));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(hud.isNull());

        QPointer<ProgressHUD> error = Toast::showError("完成", &view);
        // An error shown without a duration is gone after one second and the fade.
        Clock::instance().advance(1000 + ProgressHUD::fadeMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(error.isNull());
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
