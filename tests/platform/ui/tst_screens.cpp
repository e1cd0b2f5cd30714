/*
 * Checks window rotation, navigation and tab stacks, alerts, the on-screen keyboard, modals,
 * toasts and saved screen images in a 375 x 667 phone window. Most tests put a FormScreen in a
 * NavigationController, show the window, act on it with synthetic mouse and key events, and read
 * back geometry, focus, hit tests or pixels. The clock is manual for the whole run, so animated
 * steps move when a test advances the clock. Device orientation is shared as well, and the tests
 * that turn the device turn it back to portrait.
 */
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace platform;

namespace {

// A screen with a rotation rule and a text field, a text view and a scroll view.
class FormScreen : public ViewController
{
public:
    explicit FormScreen(int orientations = OrientationMask::Portrait)
        : m_orientations(orientations)
    { }
    // Filled by touchesBegan(), in the order in which presses reach the screen. The widget
    // pointers below stay null until viewDidLoad() has run.
    QStringList events;
    QLineEdit *field = nullptr;
    QLineEdit *pin = nullptr;
    QLineEdit *phone = nullptr;
    PlaceholderTextView *text = nullptr;
    ScrollView *scroll = nullptr;
    Button *send = nullptr;
    int sends = 0;

    int supportedInterfaceOrientations() const override { return m_orientations; }
    void viewDidLoad() override
    {
        field = new QLineEdit(view());
        field->setGeometry(10, 10, 200, 30);
        pin = new QLineEdit(view());
        pin->setGeometry(220, 10, 100, 30);
        // The two hints select different keyboards: digits only brings the number pad, a
        // preference for numbers the symbols page. `field` has no hint and gets letters.
        pin->setInputMethodHints(Qt::ImhDigitsOnly);
        phone = new QLineEdit(view());
        phone->setGeometry(220, 100, 100, 30);
        phone->setInputMethodHints(Qt::ImhPreferNumbers);
        text = new PlaceholderTextView(QRect(10, 50, 200, 80), view());
        text->setPlaceholder("说点什么吧");
        scroll = new ScrollView(view());
        // The content is 600 high in a frame of 200, so there is something to scroll.
        scroll->setGeometry(10, 150, 200, 200);
        scroll->setContentSize(QSizeF(200, 600));
        send = new Button(QRect(220, 50, 60, 30), view());
        QObject::connect(send, &Button::clicked, view(), [this] { ++sends; });
    }
    void touchesBegan(QMouseEvent *event) override
    {
        // The focus is noted before endEditing() takes it away. A "-" therefore means that the
        // text view had no focus when the press reached the screen, which shows whether the screen
        // hears of a press before the text view reacts to it.
        ViewController::touchesBegan(event);
        events << QString("screen:%1").arg(QApplication::focusWidget() == text ? "text" : "-");
        Keyboard::endEditing(view());
    }

private:
    int m_orientations;
};

class Recorder : public AlertViewDelegate
{
public:
    QList<int> taps;
    void alertViewClickedButtonAtIndex(AlertView *, int index) override { taps << index; }
};

} // namespace

class TestScreens : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        // The clock stays manual for all the tests of this class; none of them switches it back.
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void theWindowTurnsOnlyWhenTheFrontScreenAllows()
    {
        PhoneWindow window;
        auto *upright = new FormScreen(OrientationMask::Portrait);
        auto *nav = new NavigationController(upright);
        window.setRootViewController(nav);
        window.show();
        // The device turns but the window does not, because the screen in front allows portrait
        // alone. The window keeps both its orientation and its 375 x 667 size.
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QCOMPARE(window.interfaceOrientation(), Orientation::Portrait);
        QCOMPARE(window.size(), QSize(375, 667));

        auto *video = new FormScreen(OrientationMask::All);
        nav->pushViewController(video, false);
        // The device already lies this way. The orientation is reported again now that a screen
        // allowing it is in front, and this time the window turns.
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QCOMPARE(window.interfaceOrientation(), Orientation::LandscapeLeft);
        QCOMPARE(window.size(), QSize(667, 375));
        QVERIFY(Screen::isLandscape());
        QCOMPARE(video->view()->width(), 667);
        testsupport::saveScreen(&window, "platformui_landscape");

        // Device::current() is shared by the tests, so the device is put upright again before the
        // stack is unwound.
        Device::current().setOrientation(Orientation::Portrait);
        nav->popViewController(false);
        QCOMPARE(window.size(), QSize(375, 667));
        QVERIFY(!Screen::isLandscape());
    }

    // A portrait screen pushed or presented over a landscape one (a tapped notification
    // over a video) turns the window back upright, laid out at the upright size.
    void aPortraitScreenInFrontTurnsTheWindowBack_data()
    {
        QTest::addColumn<bool>("presented");
        QTest::newRow("pushed") << false;
        QTest::newRow("presented") << true;
    }
    void aPortraitScreenInFrontTurnsTheWindowBack()
    {
        QFETCH(bool, presented);
        PhoneWindow window;
        auto *nav = new NavigationController(new FormScreen(OrientationMask::Portrait));
        window.setRootViewController(nav);
        window.show();
        auto *video = new FormScreen(OrientationMask::All);
        nav->pushViewController(video, false);
        Device::current().setOrientation(Orientation::LandscapeLeft);
        QCOMPARE(window.interfaceOrientation(), Orientation::LandscapeLeft);

        auto *list = new FormScreen(OrientationMask::Portrait);
        // The presented screen sits inside a NavigationController, so its portrait rule has to be
        // found through that container. A pushed screen joins the stack that already holds the
        // video.
        if (presented)
            video->presentViewController(new NavigationController(list), false);
        else
            nav->pushViewController(list, false);
        // The device still reports landscape here. The window turns back because of the screen now
        // in front, not because the device has moved.
        QCOMPARE(window.interfaceOrientation(), Orientation::Portrait);
        QCOMPARE(window.size(), QSize(375, 667));
        QVERIFY(!Screen::isLandscape());
        QCOMPARE(list->view()->width(), 375);
        Device::current().setOrientation(Orientation::Portrait);
    }

    void tabsKeepTheirStacks()
    {
        PhoneWindow window;
        auto *tabs = new TabBarController;
        QList<ViewController *> navs;
        QList<FormScreen *> roots;
        for (int i = 0; i < 3; ++i) {
            roots << new FormScreen;
            navs << new NavigationController(roots.last());
            TabBarItem *item = TabBarController::tabBarItem(navs.last());
            item->setTitle(QStringList {"Velmora", "直播", "我的"}.at(i));
            item->setTitleColor(QColor("#f25771"), true);
        }
        tabs->setViewControllers(navs);
        window.setRootViewController(tabs);
        window.show();
        QCOMPARE(tabs->selectedIndex(), 0);
        QCOMPARE(roots[0]->tabBarController(), tabs);
        auto *pushed = new FormScreen;
        // The extra screen makes the first tab's stack two deep, so coming back to that tab later
        // can show whether the stack was kept.
        static_cast<NavigationController *>(navs[0])->pushViewController(pushed, false);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->itemRect(2).center());
        QCOMPARE(tabs->selectedIndex(), 2);
        QVERIFY(roots[2]->view()->isVisible());
        QVERIFY(!pushed->view()->isVisible());
        // The root view gets what is left of the window's 667 points after 64 above it and the tab
        // bar below.
        QCOMPARE(roots[2]->view()->height(), 667 - 64 - TabBar::barHeight);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->itemRect(0).center());
        QVERIFY(pushed->view()->isVisible());
        QCOMPARE(static_cast<NavigationController *>(navs[0])->topViewController(), pushed);
        // With the bar hidden, its strip goes to the selected tab's controller, which then fills
        // the full 667 points.
        tabs->tabBar()->setHidden(true);
        QCOMPARE(navs[0]->view()->height(), 667);
        testsupport::saveScreen(&window, "platformui_tabs");
    }

    void alertsReportTheTappedButton()
    {
        PhoneWindow window;
        auto *screen = new FormScreen;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        Recorder recorder;
        QList<int> handled;
        // An alert deletes itself after it has been answered. The QPointer turns null when that
        // happens, where a plain pointer would be left dangling.
        QPointer<AlertView> alert
            = new AlertView("【流量使用提示】", "当前网络无Wi-Fi", screen->view());
        alert->addButton("取消");
        alert->addButton("确定");
        alert->setTag(100);
        alert->setDelegate(&recorder);
        alert->setHandler([&](int index) { handled << index; });
        alert->show();
        QCOMPARE(AlertView::visibleAlerts(screen->view()).size(), 1);
        // Though created with the screen's view, the alert covers the whole window, navigation bar
        // included.
        QCOMPARE(alert->geometry(), window.rect());
        testsupport::saveScreen(&window, "platformui_alert");
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
        QCOMPARE(handled, QList<int> {1});
        QCOMPARE(recorder.taps, QList<int> {1});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alert.isNull());

        QPointer<AlertView> sheet = new AlertView({}, {}, screen->view());
        sheet->setStyle(AlertView::Style::ActionSheet);
        sheet->addButton("拍照");
        sheet->addButton("从相册中选取");
        // addButton() returns the index of the new button, here 2 after 0 and 1, and that index
        // names the cancel button.
        sheet->setCancelButtonIndex(sheet->addButton("取消"));
        sheet->show();
        QVERIFY(sheet->buttonAtIndex(2)->geometry().bottom()
                > sheet->buttonAtIndex(1)->geometry().bottom());
        // The sheet can still be asked whether it is showing right after the click, because its
        // deletion waits in the event queue.
        QTest::mouseClick(sheet->buttonAtIndex(2), Qt::LeftButton);
        QVERIFY(!sheet->isShowing());
    }

    void keyboardAndTouchForwarding()
    {
        QList<QVariantMap> shown;
        QObject owner;
        NotificationCenter::defaultCenter().addObserver(
            &owner, Keyboard::willShowNotification,
            [&](const Notification &n) { shown << n.userInfo; });
        int hides = 0;
        NotificationCenter::defaultCenter().addObserver(&owner, Keyboard::willHideNotification,
                                                        [&](const Notification &) { ++hides; });
        PhoneWindow window;
        auto *screen = new FormScreen;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        window.activateWindow();
        // Keyboard focus exists only in an active window, so the clicks and typed keys below have
        // to wait for the activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(!Keyboard::shared().isVisible());

        QTest::mouseClick(screen->field, Qt::LeftButton);
        QTest::keyClicks(screen->field, "hello");
        QCOMPARE(screen->field->text(), QString("hello"));
        QVERIFY(Keyboard::shared().isVisible());
        QCOMPARE(shown.size(), 1);
        // The notification carries the keyboard's final frame: full width, with its top at the
        // window's 667 less its own height, so that it ends at the bottom edge.
        QCOMPARE(shown.first().value(Keyboard::frameEndUserInfoKey).toRect(),
                 QRect(0, 667 - Keyboard::keyboardHeight, 375, Keyboard::keyboardHeight));
        // A text field is a control: it keeps its press to itself.
        QVERIFY(screen->events.isEmpty());

        // A press on the text view reaches the screen first (which closes the keyboard),
        // then the text view takes the focus and the keyboard again.
        QTest::mouseClick(screen->text->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        // The field had the focus until this press. The "-" shows that the screen was told before
        // the text view took it over.
        QCOMPARE(screen->events, QStringList {"screen:-"});
        QCOMPARE(QApplication::focusWidget(), screen->text);
        QTest::keyClicks(screen->text, "abc");
        QCOMPARE(screen->text->text(), QString("abc"));
        QVERIFY(Keyboard::shared().isVisible());
        testsupport::saveScreen(&window, "platformui_keyboard");

        // A tap on a button leaves the text being edited, and the keyboard, as they are.
        QTest::mouseClick(screen->send, Qt::LeftButton);
        QCOMPARE(screen->sends, 1);
        QCOMPARE(QApplication::focusWidget(), screen->text);
        QVERIFY(Keyboard::shared().isVisible());

        // A press on the scroll view reaches the screen too, which ends the editing.
        QTest::mouseClick(screen->scroll, Qt::LeftButton, {}, QPoint(50, 50));
        // One event came from the press on the text view and one from this press. The click on the
        // button between them added none.
        QCOMPARE(screen->events.size(), 2);
        QVERIFY(!Keyboard::shared().isVisible());
        // A lower bound, because the press on the text view also ended an edit before starting the
        // next one.
        QVERIFY(hides >= 1);
    }

    // Every key shows its character and types it into the field being edited; the field says
    // which keys come up; the physical keyboard goes on working.
    void keyboardKeysTypeWhatTheyShow()
    {
        PhoneWindow window;
        auto *screen = new FormScreen;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        int returns = 0;
        connect(screen->field, &QLineEdit::returnPressed, &window, [&returns] { ++returns; });
        Keyboard &keyboard = Keyboard::shared();
        // Keys are found by the title they show at the moment. A title that is not on the current
        // page has no rectangle, and the check then names it.
        auto press = [&keyboard](const QString &title) {
            const QRect key = keyboard.keyRect(title);
            QVERIFY2(!key.isEmpty(), qPrintable(title));
            QTest::mouseClick(keyboard.panel(), Qt::LeftButton, {}, key.center());
        };

        QTest::mouseClick(screen->field, Qt::LeftButton);
        QVERIFY(keyboard.isVisible());
        QCOMPARE(keyboard.page(), Keyboard::Page::Letters);
        for (QChar c : QStringLiteral("qwertyuiopasdfghjklzxcvbnm"))
            QVERIFY(keyboard.keyTitles().contains(QString(c)));
        // Each key draws its character: dark ink inside the white key.
        const QImage shot = keyboard.panel()->grab().toImage();
        for (const QString &title : keyboard.keyTitles())
            QVERIFY2(!blankKey(shot, keyboard.keyRect(title)), qPrintable(title));
        QTest::keyClicks(screen->field, "ok ");
        // After "ok " come "hi" and a space; A is typed and deleted again, and B needs its own
        // shift because the first one was used up. "123" brings the page with 1, @ and ?, and
        // "ABC" leads back to lower-case z, which gives "ok hi B1@?z".
        for (const char *title :
             {"h", "i", "space", "⇧", "A", "⌫", "⇧", "B", "123", "1", "@", "?", "ABC", "z"})
            press(title);
        QCOMPARE(screen->field->text(), QString("ok hi B1@?z"));
        // Clicking keys on the panel must not take the focus, or the next character would have no
        // field to go to.
        QCOMPARE(QApplication::focusWidget(), screen->field);
        press("return");
        QCOMPARE(returns, 1);
        QTest::keyClicks(screen->field, "!");
        QCOMPARE(screen->field->text(), QString("ok hi B1@?z!"));

        // A field of digits only brings the number pad, one that prefers numbers the digits.
        QTest::mouseClick(screen->pin, Qt::LeftButton);
        QCOMPARE(keyboard.page(), Keyboard::Page::NumberPad);
        QCOMPARE(keyboard.keyTitles(),
                 QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "⌫"}));
        // 7, 0 and 3 give "703"; the deletion leaves "70" and the 5 makes it "705".
        for (const char *title : {"7", "0", "3", "⌫", "5"})
            press(title);
        QCOMPARE(screen->pin->text(), QString("705"));
        QTest::mouseClick(screen->phone, Qt::LeftButton);
        QCOMPARE(keyboard.page(), Keyboard::Page::Symbols);
        press("8");
        QCOMPARE(screen->phone->text(), QString("8"));
        QCOMPARE(screen->field->text(), QString("ok hi B1@?z!"));
        testsupport::saveScreen(&window, "platformui_keyboard_digits");
        Keyboard::endEditing(screen->view());
        QVERIFY(!keyboard.isVisible());
    }

    // A full-screen modal takes what presented it off the screen, tab bar included: through
    // its clear background only the window's own colour shows, and it takes every tap.
    void aFullScreenModalHidesWhatPresentedIt()
    {
        PhoneWindow window;
        // Black differs from the window's default white, so black pixels prove that the window
        // itself is seen through the modal.
        window.setBackgroundColor(Qt::black);
        auto *tabs = new TabBarController;
        auto *root = new FormScreen;
        tabs->setViewControllers({new NavigationController(root)});
        window.setRootViewController(tabs);
        window.show();
        auto *picker = new ViewController;
        ViewHelpers::setBackgroundColor(picker->view(), Qt::transparent);
        root->presentViewController(new NavigationController(picker), true);
        // The presentation is animated, so the clock goes 20 beyond its length before anything is
        // looked at.
        Clock::instance().advance(PhoneWindow::presentationMs + 20);
        QCoreApplication::processEvents();

        // Both points are worked out from widgets that are hidden by now; their geometry remains
        // valid, so the points mark where the bar and the field used to be.
        const QPoint barPoint = tabs->tabBar()->mapTo(&window, tabs->tabBar()->rect().center());
        const QPoint fieldPoint = root->field->mapTo(&window, QPoint(5, 5));
        QVERIFY(!tabs->view()->isVisible());
        QVERIFY(!tabs->tabBar()->isVisible());
        const QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixelColor(barPoint), QColor(Qt::black));
        QCOMPARE(shot.pixelColor(QPoint(187, 400)), QColor(Qt::black));
        for (const QPoint &point : {barPoint, fieldPoint}) {
            QWidget *hit = window.childAt(point);
            QVERIFY(hit && picker->navigationController()->view()->isAncestorOf(hit));
        }
        QTest::mouseClick(&window, Qt::LeftButton, {}, fieldPoint);
        QVERIFY(!root->field->hasFocus());

        root->dismissViewController(false);
        QVERIFY(tabs->view()->isVisible());
        QVERIFY(tabs->tabBar()->isVisible());
        QVERIFY(root->view()->isVisible());
    }

    // A toast added last lies above the bars beside it, even one brought up after it.
    void aToastLiesAboveABarRaisedAfterIt()
    {
        PhoneWindow window;
        auto *screen = new FormScreen;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        // The bar is 42 high and starts 21 above the middle, so it crosses the middle of the view,
        // where the toast lies too.
        const int middleY = screen->view()->height() / 2;
        auto *bar = new View(QRect(0, middleY - 21, 375, 42), screen->view());
        bar->setBackgroundColor(Qt::red);
        bar->show();
        ProgressHUD *toast = ProgressHUD::showHUDAddedTo(screen->view(), false);
        toast->setMode(ProgressHUD::Mode::Text);
        toast->setLabelText(QStringLiteral("亲不能回复自己"));
        bar->raise();
        const QPoint middle = toast->mapTo(&window, toast->rect().center());
        QWidget *hit = window.childAt(middle);
        // The topmost widget may be the toast itself or one of its children, such as its text.
        QVERIFY(hit == toast || toast->isAncestorOf(hit));
        QVERIFY(window.grab().toImage().pixelColor(middle) != QColor(Qt::red));
        // Once the toast has gone, the bar is on top again.
        toast->hide(false);
        // hide() leaves the toast's deletion in the event queue. It has to be carried out first,
        // or the hit test could still find the toast.
        flushDeletes();
        bar->raise();
        QCOMPARE(window.childAt(middle), bar);
    }

    // A saved screen shows where its fades and slides end and the pictures that were on their
    // way, without the test moving the clock.
    void aSavedScreenStandsStill_data()
    {
        QTest::addColumn<QString>("moving");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("seen");
        // The point is left empty here because it depends on the size of the toast's box; the test
        // works it out once the toast exists.
        QTest::newRow("a toast fading in") << "toast" << QPoint() << QColor(51, 51, 51);
        // The picture starts at (40, 80) in the screen's view, 64 points below the window's top,
        // so it covers y 144 to 223 in the window. (80, 180) lies inside it.
        QTest::newRow("a picture on its way") << "picture" << QPoint(80, 180) << QColor(Qt::blue);
        // The new screen comes in from the right, so a point 30 from the left edge is among the
        // last to be covered and stays white while the slide is unfinished.
        QTest::newRow("a screen sliding in") << "push" << QPoint(30, 300) << QColor(Qt::green);
    }
    void aSavedScreenStandsStill()
    {
        QFETCH(QString, moving);
        QFETCH(QPoint, at);
        QFETCH(QColor, seen);
        PhoneWindow window;
        auto *screen = new FormScreen;
        window.setRootViewController(new NavigationController(screen));
        window.show();
        ViewHelpers::setBackgroundColor(screen->view(), Qt::white);
        if (moving == "toast") {
            ProgressHUD *toast = ProgressHUD::showHUDAddedTo(screen->view(), true);
            toast->setMode(ProgressHUD::Mode::Text);
            toast->setLabelText(QStringLiteral("已提交"));
            // Above its text, inside the box.
            at = toast->mapTo(&window,
                              toast->boxRect().topLeft() + QPoint(toast->boxRect().width() / 2, 3));
        } else if (moving == "picture") {
            auto *picture = new ImageView(screen->view());
            picture->setGeometry(40, 80, 80, 80);
            picture->show();
            QImage blue(80, 80, QImage::Format_RGB32);
            blue.fill(Qt::blue);
            // As a loader delivers it: a little later, then cross-dissolving in.
            const quint64 token = picture->beginPendingLoad();
            // QTimer runs on real time, not on the manual clock, so the picture has not arrived
            // when the screen is saved. The token lets the delivery be dropped if the view no
            // longer waits for this load, and a deleted view cancels the call.
            QTimer::singleShot(30, picture, [picture, token, blue] {
                if (picture->isPendingLoad(token))
                    picture->setImage(blue, 800);
            });
        } else {
            auto *next = new ViewController;
            ViewHelpers::setBackgroundColor(next->view(), Qt::green);
            screen->navigationController()->pushViewController(next, true);
            // A few frames in, the new screen has not come far from the right edge.
            Clock::instance().advance(4 * Animation::frameMs);
        }
        // saveScreen() returns what QImage needs to load the saved file. The image may have more
        // pixels than the window has points, so the sample point is scaled by the ratio of their
        // widths.
        const QImage png(testsupport::saveScreen(&window, "platformui_still_" + moving));
        const qreal ratio = qreal(png.width()) / window.width();
        const QColor pixel = png.pixelColor(at * ratio);
        QVERIFY2(qAbs(pixel.red() - seen.red()) < 8 && qAbs(pixel.green() - seen.green()) < 8
                     && qAbs(pixel.blue() - seen.blue()) < 8,
                 qPrintable(pixel.name()));
    }

    // Behind a screen that leaves its background clear the window shows, white until the
    // application gives it a colour of its own.
    void aClearScreenShowsTheWindow_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::newRow("as made") << QColor();
        QTest::newRow("made black") << QColor(Qt::black);
    }
    void aClearScreenShowsTheWindow()
    {
        QFETCH(QColor, window);
        PhoneWindow phone;
        if (window.isValid())
            phone.setBackgroundColor(window);
        auto *screen = new ViewController;
        ViewHelpers::setBackgroundColor(screen->view(), Qt::transparent);
        phone.setRootViewController(new NavigationController(screen));
        phone.show();
        // The two rows save under different names, so the second does not overwrite the first
        // one's picture.
        const QImage png(testsupport::saveScreen(
            &phone, window.isValid() ? "platformui_clear_black" : "platformui_clear"));
        const qreal ratio = qreal(png.width()) / phone.width();
        QCOMPARE(png.pixelColor(QPoint(187, 400) * ratio),
                 window.isValid() ? window : QColor(Qt::white));
    }

private:
    static void flushDeletes()
    {
        // deleteLater() takes effect when an event loop runs. A null receiver stands for all
        // objects, so this carries out every deletion pending in the thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Whether `rect` of `image` holds no pixel darker than mid grey (a blank key).
    static bool blankKey(const QImage &image, const QRect &rect)
    {
        // QRect's bottom() and right() are the last row and column inside it, hence the `<=`. An
        // empty rectangle runs neither loop and counts as blank, so a key without a place fails
        // the check too.
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (qGray(image.pixel(x, y)) < 100)
                    return false;
            }
        }
        return true;
    }
};

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
