/*
 * Tests how alerts appear, stack, take touches and go away on a simulated phone window. Time
 * stands still unless a test moves the manual clock, so each animation can be checked at a chosen
 * moment without waiting. Every test gets a new window and a new owner widget for its alerts, and
 * the helpers look up the visible dimming layer and its touch catchers by object name. Deferred
 * deletions have to be flushed by hand before a test can check that widgets are really gone.
 */
#include "TestHome.h"
#include "platform/core/Clock.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/CAlertViewDelegate.h"
#include "platform/widgets/QDVCAlertView.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {

// Needs the manual clock that initTestCase() switches on. The checks that follow a call expect the
// animations to have reached the new time already.
void advance(qint64 ms)
{
    platform::Clock::instance().advance(ms);
}

// Control does not return to the event loop inside a test function, so objects passed to
// deleteLater() would otherwise live on past the checks. The null receiver means the pending
// deletions of all objects.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Recorder
    : public QObject
    , public CAlertViewDelegate
{
public:
    void calertBgOnClick() override
    {
        ++background;
        // The callback is optional; a test sets it to act on the alert from inside the touch.
        if (onBackground)
            onBackground();
    }
    void shouKeyBorad() override { ++alert; }
    int background = 0;
    int alert = 0;
    std::function<void()> onBackground;
};

// A screen that lets the window turn to any orientation.
class TurningScreen : public platform::ViewController
{
public:
    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override { return platform::OrientationMask::All; }
};

// The view has no parent, so the caller has to hand it on. The label covers the whole view, which
// means a tap in the middle of the alert lands on the label first.
platform::View *dialog(const QString &text, QSize size = QSize(240, 120))
{
    auto *view = new platform::View(QRect(QPoint(), size), nullptr);
    view->setBackgroundColor(Qt::white);
    view->setCornerRadius(10);
    auto *label = new platform::Label(QRect(QPoint(), size), view);
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFontSize(17);
    return view;
}

} // namespace

class tst_AlertView : public QObject
{
    Q_OBJECT

    std::unique_ptr<platform::PhoneWindow> window;
    std::unique_ptr<QWidget> owner;

    // Hidden layers are skipped, since a dismissed one may still await deletion. Null means that
    // nothing is dimmed. The window must exist, so a test that resets it has to search the
    // top-level widgets instead.
    QWidget *mask() const
    {
        for (QWidget *w : window->findChildren<QWidget *>("maskWindow"))
            if (w->isVisible())
                return w;
        return nullptr;
    }
    int catchers() const
    {
        QWidget *m = mask();
        int n = 0;
        // Without a visible layer the count is 0.
        if (m)
            for (QWidget *c : m->findChildren<QWidget *>("touchCatcher"))
                n += c->isVisible() ? 1 : 0;
        return n;
    }
    QDVCAlertView *alert(const QString &text, Recorder *delegate = nullptr)
    {
        // The owner widget is the alert's parent until it is shown and again after it is
        // dismissed. The delegate is a plain pointer and may be null.
        auto *a = new QDVCAlertView(dialog(text), owner.get());
        a->setDelegate(delegate);
        return a;
    }
    // Presses where a finger would: on the topmost widget under the point.
    void tap(QPoint at)
    {
        QWidget *target = window->childAt(at);
        // A failure here leaves only this helper; the calling test runs on, though it is marked as
        // failed.
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window.get(), at));
    }
    static qreal scaleOf(const QDVCAlertView *a)
    {
        // The length of the transformed x axis is the scale whatever the rotation: a quarter turn
        // at 1.1 has m11 = 0 and m12 = 1.1, which still gives 1.1.
        const QTransform t = a->transform();
        return std::sqrt(t.m11() * t.m11() + t.m12() * t.m12());
    }

private Q_SLOTS:
    void initTestCase()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 0);
    }
    void init()
    {
        window = std::make_unique<platform::PhoneWindow>();
        auto *screen = new TurningScreen;
        QWidget *view = screen->view();
        view->setAutoFillBackground(true);
        view->setPalette(QPalette(QColor("#fff0f3")));
        auto *title = new platform::Label(QRect(0, 80, 375, 40), view);
        title->setText("今晚的直播");
        title->setAlignment(Qt::AlignCenter);
        title->setFontSize(24, true);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        owner = std::make_unique<QWidget>();
    }
    void cleanup()
    {
        // The owner goes first, so alerts that a failed test left on screen are removed while
        // their window still exists.
        owner.reset();
        flushDeletes();
        window.reset();
        flushDeletes();
        // The device is shared by all tests, so a landscape test must not leave its orientation to
        // the next one.
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
    }

    void oneAlertComesAndGoes()
    {
        Recorder delegate;
        QDVCAlertView *a = alert("网络不给力", &delegate);
        QVERIFY(!a->visible());
        a->show();
        QVERIFY(a->beShow());
        QWidget *m = mask();
        QVERIFY(m);
        QCOMPARE(m->geometry(), window->rect());
        QCOMPARE(platform::ViewHelpers::alpha(m), 0.0);
        QCOMPARE(a->parentWidget(), m);
        QVERIFY(a->visible());
        // The alert is centred in the 375 x 667 window with whole-number halves, 187 and 333, so
        // its top left corner is at (67, 273). The geometry is full size from the start; only the
        // transform makes the alert small.
        QCOMPARE(a->geometry(), QRect(187 - 120, 333 - 60, 240, 120));
        QCOMPARE(catchers(), 1);
        // The layer fades in over 0.2 s while the alert bounces: 1.1, 0.9, then 1.
        QCOMPARE(scaleOf(a), 0.001);
        advance(100);
        QVERIFY(platform::ViewHelpers::alpha(m) > 0.3);
        QVERIFY(platform::ViewHelpers::alpha(m) < 1);
        // The clock is now at 220 ms, just past the fade and near the first peak of the bounce.
        // The next steps reach 390 ms, near the low point, and 590 ms, when the bounce is over.
        advance(120);
        QCOMPARE(platform::ViewHelpers::alpha(m), 1.0);
        QVERIFY(qAbs(scaleOf(a) - 1.1) < 0.02);
        QVERIFY(!a->bePresented());
        advance(170);
        QVERIFY(qAbs(scaleOf(a) - 0.9) < 0.02);
        advance(200);
        QVERIFY(a->bePresented());
        QVERIFY(a->transform().isIdentity());
        testsupport::saveScreen(window.get(), "alertview-one");

        a->dismissAlertViewWithAnimated(false);
        QVERIFY(!a->beShow());
        QVERIFY(!mask());
        QCOMPARE(a->parentWidget(), owner.get());
        QVERIFY(!a->visible());
        // findChildren() also returns hidden widgets, so the pending deletions must run before the
        // lists can be empty.
        flushDeletes();
        QVERIFY(window->findChildren<QWidget *>("touchCatcher").isEmpty());
        QVERIFY(window->findChildren<QWidget *>("maskWindow").isEmpty());
    }

    void defaultContentAndDoubleShow()
    {
        auto *a = new QDVCAlertView(nullptr, owner.get());
        QCOMPARE(a->contentView()->size(), QSize(200, 200));
        // The offered 10 x 10 is ignored; the content decides the size.
        QCOMPARE(a->sizeThatFits(QSize(10, 10)), QSize(200, 200));
        a->show();
        // The second call must not add another catcher to the layer.
        a->show();
        QCOMPARE(catchers(), 1);
        advance(800);
        const QImage picture = window->grab().toImage();
        // The point is the centre of the window, inside the default content, which is blue.
        QCOMPARE(picture.pixelColor(187, 333), QColor(0, 0, 255));
        a->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
    }

    void showingThroughAWidgetPointerShowsTheAlert()
    {
        QDVCAlertView *a = alert("提示");
        // QWidget::show() is not virtual, so the cast calls the base function whatever the alert
        // class declares. The alert must still get its layer.
        static_cast<QWidget *>(a)->show();
        QVERIFY(a->beShow());
        QVERIFY(mask());
        QCOMPARE(a->parentWidget(), mask());
        a->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
    }

    void stackedAlertsComeBackInTurn()
    {
        Recorder da, db;
        QDVCAlertView *a = alert("第一个", &da);
        QDVCAlertView *b = alert("第二个", &db);
        a->show();
        advance(800);
        QVERIFY(a->bePresented());
        b->show();
        QVERIFY(a->isHidden());
        QVERIFY(!b->isHidden());
        // The first alert is hidden but its catcher still counts as visible, so the catcher cannot
        // be a child of the alert.
        QCOMPARE(catchers(), 2);
        advance(800);
        testsupport::saveScreen(window.get(), "alertview-stacked");

        // Only the top alert's catcher answers a touch on the dimmed area.
        tap(QPoint(20, 620));
        QCOMPARE(db.background, 1);
        QCOMPARE(da.background, 0);

        b->dismissAlertViewWithAnimated(false);
        QVERIFY(!a->isHidden());
        // The uncovered alert starts its bounce again from almost nothing instead of reappearing
        // at full size.
        QVERIFY(scaleOf(a) < 0.01);
        QVERIFY(mask());
        // The dismissed alert's catcher went with it.
        QCOMPARE(catchers(), 1);
        tap(QPoint(20, 620));
        QCOMPARE(da.background, 1);
        QCOMPARE(db.background, 1);
        advance(800);
        QVERIFY(a->transform().isIdentity());

        a->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
    }

    void dismissingALowerAlertRemovesThatOne()
    {
        Recorder da, db;
        QDVCAlertView *a = alert("下面", &da);
        QDVCAlertView *b = alert("上面", &db);
        a->show();
        b->show();
        advance(800);
        a->dismissAlertViewWithAnimated(true);
        // The clock has not moved since the dismissal, so a covered alert goes at once even when
        // animation is asked for.
        QVERIFY(!a->visible());
        QVERIFY(b->visible());
        QVERIFY(b->transform().isIdentity());
        QCOMPARE(catchers(), 1);
        tap(QPoint(20, 620));
        QCOMPARE(db.background, 1);
        QCOMPARE(da.background, 0);
        b->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
        // Closing the upper alert must not bring back the one dismissed beneath it.
        QVERIFY(!a->visible());
    }

    void touchesOnTheAlertAndItsBackground()
    {
        Recorder delegate;
        QDVCAlertView *a = alert("点我", &delegate);
        auto *background = new platform::View(QRect(0, 567, 375, 100), nullptr);
        background->setBackgroundColor(QColor("#f25771"));
        a->setBackGroundView(background);
        a->show();
        advance(800);
        QCOMPARE(background->parentWidget(), mask());
        QVERIFY(background->isVisible());
        // The alert logs this text when it is tapped. The expectation has to be set before the
        // tap, and the test fails if the message never comes.
        QTest::ignoreMessage(QtDebugMsg, "11111");
        tap(QPoint(187, 333));
        QCOMPARE(delegate.alert, 1);
        QCOMPARE(delegate.background, 0);
        // This point lies on the background view, which covers y 567 to 666. It takes the touch,
        // so the delegate hears nothing; the tap at y 100 reaches the dimmed area.
        tap(QPoint(187, 600));
        QCOMPARE(delegate.background, 0);
        tap(QPoint(187, 100));
        QCOMPARE(delegate.background, 1);
        testsupport::saveScreen(window.get(), "alertview-background");

        // An animated dismissal takes the background at once and fades the alert.
        a->dismissAlertViewWithAnimated(true);
        QVERIFY(!background->isVisible());
        QVERIFY(background->parentWidget() != mask());
        QVERIFY(mask());
        // At 150 ms the alert is partly faded and still counts as visible; by 350 ms both it and
        // the layer are gone.
        advance(150);
        QVERIFY(a->alpha() > 0.2 && a->alpha() < 0.8);
        QVERIFY(a->visible());
        advance(200);
        QVERIFY(!a->visible());
        QVERIFY(!mask());
        // The alert keeps its background view after dismissal, although the view is no longer on
        // the layer.
        QCOMPARE(a->backGroundView(), background);
    }

    void showingDuringAnAnimatedDismissal()
    {
        QDVCAlertView *a = alert("再来");
        a->show();
        advance(800);
        a->dismissAlertViewWithAnimated(true);
        advance(100);
        a->show();
        // This runs well past the point where the interrupted fade would have ended, to show that
        // its end no longer hides the alert.
        advance(1000);
        QVERIFY(a->visible());
        QCOMPARE(a->alpha(), 1.0);
        QVERIFY(mask());
        QCOMPARE(catchers(), 1);

        // Another alert shown while the first fades out stays on its own.
        QDVCAlertView *b = alert("新的");
        a->dismissAlertViewWithAnimated(true);
        advance(100);
        b->show();
        advance(1000);
        QVERIFY(!a->visible());
        QVERIFY(b->visible());
        QVERIFY(mask());
        QCOMPARE(catchers(), 1);

        // And when it is dismissed before the fade ends, the fading one does not come back.
        QDVCAlertView *c = alert("第三");
        b->dismissAlertViewWithAnimated(true);
        advance(50);
        c->show();
        c->dismissAlertViewWithAnimated(false);
        QVERIFY(!b->visible());
        QVERIFY(!mask());
        // Runs past the end of the fade, which must not restore either the second alert or the
        // layer.
        advance(1000);
        QVERIFY(!b->visible());
        QVERIFY(!mask());

        // A full animated dismissal, then show again: fully opaque.
        a->show();
        a->dismissAlertViewWithAnimated(true);
        advance(1000);
        QVERIFY(!mask());
        a->show();
        // Opacity has to be reset when the alert is shown, because the fade left it transparent.
        QCOMPARE(a->alpha(), 1.0);
        a->dismissAlertViewWithAnimated(false);
    }

    void delegateCallsAreGuarded()
    {
        QDVCAlertView *a = alert("守卫");
        a->show();
        // No delegate is set yet, so this tap checks the null case.
        tap(QPoint(20, 620));
        {
            Recorder gone;
            a->setDelegate(&gone);
        }
        // The recorder was destroyed at the end of the block above, so the alert must not call it
        // any more.
        tap(QPoint(20, 620));
        QTest::ignoreMessage(QtDebugMsg, "11111");
        // No time has passed since the alert was shown, but hit testing uses its full geometry and
        // not the tiny drawn scale.
        tap(QPoint(187, 333));

        // A delegate may dismiss and delete the alert from inside the touch.
        Recorder closing;
        QPointer<QDVCAlertView> b = alert("关闭", &closing);
        // The pointer is captured by reference, so it must outlive the tap. The alert is gone when
        // this returns, and the code that called the delegate must not touch it afterwards.
        closing.onBackground = [&b] {
            b->dismissAlertViewWithAnimated(false);
            delete b.data();
        };
        b->show();
        tap(QPoint(20, 620));
        QCOMPARE(closing.background, 1);
        QVERIFY(b.isNull());
        flushDeletes();
        QVERIFY(a->visible());
        a->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
    }

    void anAlertGoesWithItsOwner()
    {
        auto *screen = new QWidget;
        QPointer<QDVCAlertView> a = new QDVCAlertView(dialog("屏幕"), screen);
        a->show();
        advance(100);
        // While shown, the alert is a child of the layer and not of its owner, so Qt's parent and
        // child deletion alone would not remove it.
        delete screen;
        flushDeletes();
        QVERIFY(a.isNull());
        QVERIFY(!mask());
        // The bounce was only 100 ms in, so its remaining steps fall due here with the alert
        // already deleted.
        advance(1000);

        // One deleted while shown leaves nothing behind either.
        QPointer<QDVCAlertView> b = alert("删除");
        QDVCAlertView *c = alert("留下");
        c->show();
        b->show();
        // Deleting the top alert without dismissing it must still uncover the one below and take
        // its own catcher away.
        delete b.data();
        QVERIFY(c->visible());
        QCOMPARE(catchers(), 1);
        c->dismissAlertViewWithAnimated(false);
        QVERIFY(!mask());
    }

    void withoutAWindowTheLayerStandsAlone()
    {
        window.reset();
        flushDeletes();
        QDVCAlertView *a = alert("独自");
        a->show();
        QWidget *standalone = nullptr;
        // With no phone window the layer is a top-level widget of its own, so mask() cannot be
        // used here.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == "maskWindow" && w->isVisible())
                standalone = w;
        QVERIFY(standalone);
        QCOMPARE(standalone->size(), QSize(375, 667));
        QCOMPARE(a->parentWidget(), standalone);
        QCOMPARE(a->geometry(), QRect(187 - 120, 333 - 60, 240, 120));
        a->dismissAlertViewWithAnimated(false);
        // The layer is still read after the dismissal, so deferred deletions must not be flushed
        // before this check.
        QVERIFY(!standalone->isVisible());
    }

    void turnsWithTheStatusBar_data()
    {
        QTest::addColumn<int>("orientation");
        // Where the unit vector (1, 0) should land. As y grows downwards, (0, 1) is a quarter turn
        // clockwise and (0, -1) one anticlockwise.
        QTest::addColumn<QPointF>("right");
        QTest::newRow("portrait") << 1 << QPointF(1, 0);
        QTest::newRow("upside down") << 2 << QPointF(-1, 0);
        QTest::newRow("landscape 3") << 3 << QPointF(0, 1);
        QTest::newRow("landscape 4") << 4 << QPointF(0, -1);
        // An unknown orientation is treated as portrait.
        QTest::newRow("unknown") << 0 << QPointF(1, 0);
    }
    void turnsWithTheStatusBar()
    {
        QFETCH(int, orientation);
        QFETCH(QPointF, right);
        const QPointF mapped
            = QDVCAlertView::transformForOrientation(orientation).map(QPointF(1, 0));
        QVERIFY(qAbs(mapped.x() - right.x()) < 1e-9);
        QVERIFY(qAbs(mapped.y() - right.y()) < 1e-9);
    }

    void bouncesInTurnedInLandscape()
    {
        platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        // The device turned left gives interface orientation 4, the case that maps (1, 0) to (0,
        // -1) in the table above.
        QCOMPARE(int(window->interfaceOrientation()), 4);
        QDVCAlertView *a = alert("横屏");
        a->show();
        QCOMPARE(a->orientation(), 4);
        advance(800);
        const QPointF mapped = a->transform().map(QPointF(1, 0));
        QVERIFY(qAbs(mapped.x()) < 1e-9);
        // The finished bounce must leave the rotation in place at scale 1, not reset the transform
        // to identity.
        QVERIFY(qAbs(mapped.y() + 1) < 1e-9);
        a->dismissAlertViewWithAnimated(false);
    }
};

QTEST_MAIN(tst_AlertView)
#include "tst_alertview.moc"
