#include "OverhangSettle.h"
#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Overhang.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RoundClip.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollAreaIndicator.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QtTest>

using namespace platform;

namespace {

// A white window of `size` whose overhangs are watched, as every phone window's are.
struct WhiteWindow : QWidget
{
    explicit WhiteWindow(const QSize &size)
    {
        Overhang::install();
        resize(size);
        ViewHelpers::setBackgroundColor(this, Qt::white);
    }
};

// The rows of `image` (within columns [left, right)) holding a pixel darker than mid grey.
QList<int> darkRows(const QImage &image, int left = 0, int right = -1)
{
    if (right < 0)
        right = image.width();
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = left; x < right; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

// How many separate bands of dark rows there are (lines of text).
int bandsOf(const QList<int> &rows)
{
    int bands = 0;
    for (int i = 0; i < rows.size(); ++i)
        bands += i == 0 || rows[i] != rows[i - 1] + 1 ? 1 : 0;
    return bands;
}

QImage solid(const QColor &color, QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(color);
    return image;
}

// Counts the events of one type that reach the objects it filters.
struct EventCounter : QObject
{
    EventCounter(QEvent::Type type, int *count)
        : type(type)
        , count(count)
    { }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == type)
            ++*count;
        return false;
    }
    QEvent::Type type;
    int *count;
};

} // namespace

class TestViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        testsupport::useFreshHome();
        Clock::instance().setManual(true, 1'700'000'000'000);
    }

    void designLengthsScaleWithTheScreen()
    {
        Screen::setPortraitSize(QSize(375, 667));
        QCOMPARE(Screen::designScale(), 375 / 320.0);
        QCOMPARE(Screen::rect(0, 60, 320, 225), QRect(0, 70, 375, 264));
        QCOMPARE(Screen::w(295), 295 * 375 / 320.0);
    }

    void namedPicturesAreOursAtScreenScale()
    {
        const QImage tick = imageNamed("gou");
        QVERIFY(!tick.isNull());
        QCOMPARE(tick.devicePixelRatio(), Screen::scale());
        QCOMPARE(tick.deviceIndependentSize(), QSizeF(37, 37));
        QTest::ignoreMessage(QtWarningMsg, "imageNamed: no picture named \"no-such-picture\"");
        QVERIFY(imageNamed("no-such-picture").isNull());
    }

    // Names written with the phone's file endings find the same drawing, at the same size.
    void namedPicturesAcceptPngEndings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "gou.png";
        QTest::newRow("@2x.png") << "gou@2x.png";
    }

    void namedPicturesAcceptPngEndings()
    {
        QFETCH(QString, name);
        const QImage plain = imageNamed("gou");
        const QImage ended = imageNamed(name);
        QVERIFY(!ended.isNull());
        QCOMPARE(ended.deviceIndependentSize(), plain.deviceIndependentSize());
        QCOMPARE(ended, plain);
    }

    void aViewPaintsItsColourCornersAndBorder()
    {
        View view(QRect(0, 0, 40, 40), nullptr);
        view.setBackgroundColor(QColor(242, 87, 113));
        view.setCornerRadius(20);
        view.setBorder(2, Qt::black);
        QImage picture(40, 40, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(picture.pixelColor(20, 20), QColor(242, 87, 113));
        QCOMPARE(picture.pixelColor(1, 1).alpha(), 0);
        QVERIFY(picture.pixelColor(20, 0).red() < 20);

        int taps = 0;
        view.setTapHandler([&] { ++taps; });
        view.show();
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 1);
        ViewHelpers::setUserInteractionEnabled(&view, false);
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        ViewHelpers::setUserInteractionEnabled(&view, true);
        ViewHelpers::setAlpha(&view, 0.0);
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        ViewHelpers::setAlpha(&view, 1.0);
        QVERIFY(!view.testAttribute(Qt::WA_TransparentForMouseEvents));

        auto *child = new View(&view);
        ViewHelpers::setTag(child, 100);
        QCOMPARE(ViewHelpers::viewWithTag(&view, 100), child);
        QVERIFY(ViewHelpers::viewWithTag(&view, 7) == nullptr);
    }

    void aViewIsDrawnOverWhatShowsThroughIt_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<bool>("seeThroughBefore");
        QTest::addColumn<bool>("underDrawn");
        QTest::addColumn<QColor>("corner");
        QTest::addColumn<QColor>("middle");
        const QColor white(Qt::white);
        const QColor red(Qt::red);
        QTest::newRow("an opaque square view covers all under it")
            << white << 0.0 << 1.0 << false << false << white << white;
        QTest::newRow("a view made opaque covers all under it")
            << white << 0.0 << 1.0 << true << false << white << white;
        QTest::newRow("a see-through colour shows what lies under it")
            << QColor(0, 0, 255, 128) << 0.0 << 1.0 << false << true << QColor(127, 0, 128)
            << QColor(127, 0, 128);
        QTest::newRow("a view made see-through shows what lies under it")
            << QColor(Qt::transparent) << 0.0 << 1.0 << false << true << red << red;
        QTest::newRow("rounded corners show what lies under them")
            << white << 10.0 << 1.0 << false << true << red << white;
        QTest::newRow("a view at alpha 0.5 shows what lies under it")
            << white << 0.0 << 0.5 << false << true << QColor(255, 128, 128)
            << QColor(255, 128, 128);
    }

    // What lies under a view is drawn before it only where the view lets it show: a view that
    // covers all of its frame is drawn alone, so a list moving over a white page draws its
    // rows over that white, not again through the page's parents down to the window.
    void aViewIsDrawnOverWhatShowsThroughIt()
    {
        QFETCH(QColor, background);
        QFETCH(qreal, radius);
        QFETCH(qreal, alpha);
        QFETCH(bool, seeThroughBefore);
        QFETCH(bool, underDrawn);
        QFETCH(QColor, corner);
        QFETCH(QColor, middle);
        WhiteWindow window(QSize(100, 100));
        View under(QRect(0, 0, 100, 100), &window);
        under.setBackgroundColor(Qt::red);
        View view(QRect(20, 20, 60, 60), &under);
        view.setBackgroundColor(seeThroughBefore ? QColor(Qt::transparent) : QColor(Qt::white));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Each change as a screen makes it to a shown view.
        view.setBackgroundColor(background);
        view.setCornerRadius(radius);
        ViewHelpers::setAlpha(&view, alpha);
        QCoreApplication::processEvents();

        int paints = 0;
        EventCounter counter(QEvent::Paint, &paints);
        under.installEventFilter(&counter);
        view.update();
        QCoreApplication::processEvents();
        QCOMPARE(paints > 0, underDrawn);

        // What the window shows, as it flushed it, and as it is drawn anew.
        for (const QImage &shot :
             {window.screen()->grabWindow(window.winId()).toImage(), window.grab().toImage()}) {
            const auto near = [](const QColor &a, const QColor &b) {
                return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2
                    && qAbs(a.blue() - b.blue()) <= 2;
            };
            QVERIFY2(near(shot.pixelColor(21, 21), corner),
                     qPrintable(shot.pixelColor(21, 21).name()));
            QVERIFY2(near(shot.pixelColor(50, 50), middle),
                     qPrintable(shot.pixelColor(50, 50).name()));
            QCOMPARE(shot.pixelColor(10, 10), QColor(Qt::red));
        }
    }

    void roundClipsBlendTheirEdges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("image view, cut to its bounds") << "clipped image";
        QTest::newRow("image view, rounded only") << "rounded image";
        QTest::newRow("view contents") << "contents";
        QTest::newRow("view colour, cut to its bounds") << "colour";
        QTest::newRow("button picture") << "button";
        QTest::newRow("text view") << "text";
    }

    // Cells of a list give their rounded views the same frames again each time they are
    // filled: the mask of a shape already seen is not rastered again, and a new shape still
    // gets its own.
    void aRoundMaskIsRasteredOncePerShape()
    {
        QWidget host;
        std::vector<View *> views;
        for (int i = 0; i < 3; ++i) {
            views.push_back(new View(&host));
            views.back()->setCornerRadius(17);
            views.back()->setClipsToBounds(true);
        }
        host.show();
        const int before = RoundClip::coveragesRastered();
        for (int fill = 0; fill < 20; ++fill) {
            for (View *view : views) {
                view->setGeometry(0, 0, 0, 0);
                view->setGeometry(0, 0, 34, 34);
            }
        }
        QCOMPARE(RoundClip::coveragesRastered() - before, 1);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(0, 0, 34, 34), 17, 17);
        QCOMPARE(views.front()->mask(), RoundClip::coverage(outline));
        views.front()->setGeometry(0, 0, 35, 34);
        QCOMPARE(RoundClip::coveragesRastered() - before, 2);
        QVERIFY(views.front()->mask().boundingRect().width() == 35);
    }

    // A round picture of one colour on white: the pixels its outline crosses show the two
    // blended, as the phone's smooth masks do; inside is the colour, outside white.
    void roundClipsBlendTheirEdges()
    {
        QFETCH(QString, kind);
        const QColor colour(30, 90, 160);
        WhiteWindow window(QSize(60, 60));
        const QRect frame(10, 10, 40, 40);
        QWidget *round = nullptr;
        if (kind.endsWith("image")) {
            auto *view = new ImageView(solid(colour, QSize(40, 40)), &window);
            view->setContentMode(ContentMode::ScaleAspectFill);
            view->setCornerRadius(20);
            view->setClipsToBounds(kind == "clipped image");
            round = view;
        } else if (kind == "contents" || kind == "colour") {
            auto *view = new View(&window);
            if (kind == "contents")
                view->setContents(solid(colour, QSize(40, 40)), ContentMode::ScaleAspectFill);
            else
                view->setBackgroundColor(colour);
            view->setCornerRadius(20);
            view->setClipsToBounds(true);
            round = view;
        } else if (kind == "text") {
            auto *text = new TextView(&window);
            text->setBackgroundColor(colour);
            text->setCornerRadius(20);
            round = text;
        } else {
            auto *button = new Button(&window);
            button->setBackgroundImage(solid(colour, QSize(40, 40)));
            button->setCornerRadius(20);
            round = button;
        }
        round->setGeometry(frame);
        window.show();
        const QImage shot = window.grab().toImage();
        testsupport::saveScreen(&window, "platformui_round_" + QString(kind).replace(' ', '_'));

        QCOMPARE(shot.pixelColor(frame.center()), colour);
        QCOMPARE(shot.pixelColor(frame.topLeft()), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(frame.topRight()), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(frame.bottomLeft()), QColor(Qt::white));
        // From the corner towards the centre, down from the top edge and in from the right
        // edge, the first pixel that is not white lies on the outline.
        const QList<QPair<QPoint, QPoint>> walks {
            {frame.topLeft(), QPoint(1, 1)},
            {QPoint(frame.left() + 8, frame.top()), QPoint(0, 1)},
            {QPoint(frame.right(), frame.top() + 11), QPoint(-1, 0)},
        };
        for (const auto &[start, step] : walks) {
            QPoint at = start;
            while (shot.pixelColor(at) == QColor(Qt::white) && frame.contains(at + step))
                at += step;
            const QColor edge = shot.pixelColor(at);
            auto between = [](int c, int a, int b) {
                return c > qMin(a, b) && c < qMax(a, b);
            };
            QVERIFY2(
                between(edge.red(), colour.red(), 255) && between(edge.green(), colour.green(), 255)
                    && between(edge.blue(), colour.blue(), 255),
                qPrintable(
                    QStringLiteral("(%1, %2) is %3").arg(at.x()).arg(at.y()).arg(edge.name())));
        }
    }

    void roundPictureShowsItsLatestState_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<QColor>("corner");
        const QColor blue(30, 90, 160);
        const QColor red(200, 40, 40);
        const QColor white(Qt::white);
        QTest::newRow("nothing changed") << "none" << blue << white;
        QTest::newRow("new picture") << "picture" << red << white;
        QTest::newRow("picture drawn over in place") << "in place" << red << white;
        QTest::newRow("corners squared") << "radius" << blue << blue;
        QTest::newRow("grown") << "size" << blue << white;
        QTest::newRow("centred small") << "mode" << white << white;
        QTest::newRow("centred, the same picture") << "mode alone" << blue << white;
        QTest::newRow("moved to a screen of another pixel ratio") << "ratio" << blue << white;
    }

    // A round picture painted once and then changed shows the change on the next paint: the
    // picture cut to the round shape is not kept past what it was cut from.
    void roundPictureShowsItsLatestState()
    {
        QFETCH(QString, change);
        QFETCH(QColor, centre);
        QFETCH(QColor, corner);
        const QColor blue(30, 90, 160);
        const QColor red(200, 40, 40);
        WhiteWindow window(QSize(80, 80));
        QScreen *other = nullptr;
        if (change == "ratio") {
            for (QScreen *screen : QGuiApplication::screens()) {
                if (screen->devicePixelRatio() != window.screen()->devicePixelRatio())
                    other = screen;
            }
            // The test's platform has a second screen for this (see the test's environment).
            QVERIFY2(other, "no screen of another pixel ratio");
        }
        // Filled with a small picture, centring it shows the view's edge.
        auto *view = new ImageView(
            solid(blue, change == "mode alone" ? QSize(10, 10) : QSize(40, 40)), &window);
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setCornerRadius(20);
        view->setGeometry(10, 10, 40, 40);
        window.show();
        QCOMPARE(window.grab().toImage().pixelColor(30, 30), blue);

        if (change == "picture") {
            view->setImage(solid(red, QSize(40, 40)));
        } else if (change == "in place") {
            QImage shown = view->image();
            shown.fill(red);
            view->setImage(shown);
        } else if (change == "radius") {
            view->setCornerRadius(0);
        } else if (change == "size") {
            view->setGeometry(10, 10, 60, 60);
        } else if (change == "mode") {
            view->setImage(solid(Qt::white, QSize(10, 10)));
            view->setContentMode(ContentMode::Center);
        } else if (change == "mode alone") {
            view->setContentMode(ContentMode::Center);
        } else if (change == "ratio") {
            window.setScreen(other);
            window.move(other->geometry().topLeft());
            QTRY_COMPARE(window.devicePixelRatioF(), other->devicePixelRatio());
        }
        const QImage shot = window.grab().toImage();
        testsupport::saveScreen(&window,
                                "platformui_round_after_" + QString(change).replace(' ', '_'));
        const QRect frame = view->geometry();
        // The shot's pixel at the top left of the point `at`.
        const auto colourAt = [&shot](QPoint at) {
            return shot.pixelColor((QPointF(at) * shot.devicePixelRatio()).toPoint());
        };
        QCOMPARE(colourAt(frame.center()), centre);
        // Well inside the round shape's lower right, where a picture cut at the first size
        // does not reach once the view has grown.
        QCOMPARE(colourAt(frame.bottomRight() - QPoint(12, 12)),
                 change.startsWith("mode") ? QColor(Qt::white) : centre);
        QCOMPARE(colourAt(frame.topLeft()), corner);
        QCOMPARE(colourAt(frame.bottomRight()), corner);
        // To the pixel (its blended edge included) as a view made in this state shows it.
        WhiteWindow fresh(window.size());
        fresh.setScreen(window.screen());
        fresh.move(window.pos());
        auto *made = new ImageView(view->image(), &fresh);
        made->setContentMode(view->contentMode());
        made->setCornerRadius(view->cornerRadius());
        made->setGeometry(view->geometry());
        fresh.show();
        QCOMPARE(fresh.grab().toImage(), shot);
    }

    void deviceClassFollowsTheLongerSide_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("tablet");
        QTest::addColumn<qreal>("expected");
        QTest::newRow("320 x 568") << QSize(320, 568) << false << 3.0;
        QTest::newRow("375 x 667") << QSize(375, 667) << false << 1.0;
        QTest::newRow("667 x 375 turned") << QSize(667, 375) << false << 1.0;
        QTest::newRow("414 x 736") << QSize(414, 736) << false << 2.0;
        QTest::newRow("pad 375 x 667") << QSize(375, 667) << true << 3.0;
        QTest::newRow("pad 768 x 1024") << QSize(768, 1024) << true << 3.0;
    }
    void deviceClassFollowsTheLongerSide()
    {
        QFETCH(QSize, size);
        QFETCH(bool, tablet);
        QFETCH(qreal, expected);
        DeviceFacts::instance().setInterfaceKind(tablet ? DeviceFacts::InterfaceKind::Tablet
                                                        : DeviceFacts::InterfaceKind::Phone);
        Screen::setPortraitSize(size);
        QCOMPARE(Screen::byDeviceClass(1, 2, 3), expected);
        DeviceFacts::instance().reset();
        Screen::setPortraitSize(QSize(375, 667));
    }

    // Dots in the middle, the page clamped, taps on either half moving one page.
    void pageControlDotsAndTaps()
    {
        PageControl control(QRect(0, 0, 80, 20), nullptr);
        QSignalSpy changed(&control, &PageControl::valueChanged);
        QCOMPARE(control.numberOfPages(), 0);
        QCOMPARE(control.currentPage(), 0);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(70, 10));
        QCOMPARE(changed.size(), 0);

        control.setNumberOfPages(3);
        QCOMPARE(control.dotRect(1).center(), QPointF(40, 10));
        QCOMPARE(control.dotRect(2).center().x() - control.dotRect(0).center().x(),
                 2 * PageControl::dotPitch);
        control.setCurrentPage(7);
        QCOMPARE(control.currentPage(), 2);
        control.setCurrentPage(-4);
        QCOMPARE(control.currentPage(), 0);
        QCOMPARE(changed.size(), 0);

        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(control.currentPage(), 0);
        QCOMPARE(changed.size(), 0);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(60, 10));
        QCOMPARE(control.currentPage(), 1);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(79, 10));
        QCOMPARE(control.currentPage(), 2);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(79, 10));
        QCOMPARE(control.currentPage(), 2);
        QCOMPARE(changed.size(), 2);
        QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(control.currentPage(), 1);
        QCOMPARE(changed.size(), 3);

        control.setNumberOfPages(1);
        QCOMPARE(control.currentPage(), 0);
        control.setNumberOfPages(-2);
        QCOMPARE(control.numberOfPages(), 0);
        QVERIFY(control.dotRect(0).isNull());
    }

    void buttonsShowTheirStatesLook()
    {
        Button button(QRect(0, 0, 40, 40), nullptr);
        button.setImage(solid(Qt::red));
        button.setImage(solid(Qt::green), Button::Selected);
        button.setTitle("赞");
        button.setTitleColor(Qt::blue, Button::Selected);
        QCOMPARE(button.currentImage().pixelColor(0, 0), QColor(Qt::red));
        button.setSelected(true);
        QCOMPARE(button.currentImage().pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(button.currentTitle(), QString("赞"));
        QCOMPARE(button.currentTitleColor(), QColor(Qt::blue));
        button.setEnabled(false);
        QCOMPARE(button.currentState(), Button::Disabled);
        QCOMPARE(button.currentImage().pixelColor(0, 0), QColor(Qt::red));

        // Insets as the back buttons of the user centre use them: top, left, bottom, right.
        Button back(QRect(0, 0, 40, 40), nullptr);
        back.setImage(solid(Qt::black, QSize(12, 21)));
        back.setImageEdgeInsets(6, -8, 7, 38);
        // The picture is shrunk into the 10 x 27 box left by the insets, and centred there.
        QCOMPARE(back.imageRect(), QRectF(-8, 10.75, 10, 17.5));

        int clicks = 0;
        Button plain(QRect(0, 0, 40, 40), nullptr);
        plain.show();
        connect(&plain, &Button::clicked, [&] { ++clicks; });
        QTest::mouseClick(&plain, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        // Not taking touches keeps the look.
        ViewHelpers::setUserInteractionEnabled(&plain, false);
        QCOMPARE(plain.currentState(), Button::Normal);
    }

    void imageViewsFitAndDissolve()
    {
        QCOMPARE(ImageView::targetRect(QSizeF(200, 100), QRectF(0, 0, 100, 100),
                                       ContentMode::ScaleAspectFit),
                 QRectF(0, 25, 100, 50));
        QCOMPARE(ImageView::targetRect(QSizeF(200, 100), QRectF(0, 0, 100, 100),
                                       ContentMode::ScaleAspectFill),
                 QRectF(-50, 0, 200, 100));
        ImageView view(solid(Qt::red));
        view.resize(20, 20);
        view.setImage(solid(Qt::blue), 800);
        QVERIFY(view.isTransitioning());
        Clock::instance().advance(400);
        const QColor middle = view.grab().toImage().pixelColor(10, 10);
        QVERIFY(middle.red() > 60 && middle.blue() > 60);
        Clock::instance().advance(400);
        QVERIFY(!view.isTransitioning());
        QCOMPARE(view.grab().toImage().pixelColor(10, 10), QColor(Qt::blue));

        view.setAnimationImages({solid(Qt::red), solid(Qt::green)});
        view.setAnimationDuration(1000);
        view.startAnimating();
        QVERIFY(view.isAnimating());
        Clock::instance().advance(500);
        QCOMPARE(view.grab().toImage().pixelColor(10, 10), QColor(Qt::green));
        view.stopAnimating();
    }

    void theSystemFontHasThePhonesMetrics_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        // Its width at 20 by Helvetica's advance widths (V e l m o r a, thousandths of the size).
        QTest::addColumn<qreal>("helvetica");
        QTest::newRow("a title") << QStringLiteral("Velmora") << false
                                 << 20 * (667 + 556 + 222 + 833 + 556 + 333 + 556) / 1000.0;
        QTest::newRow("a bold title") << QStringLiteral("Velmora") << true
                                      << 20 * (667 + 556 + 278 + 889 + 611 + 389 + 556) / 1000.0;
        QTest::newRow("Chinese is square") << QStringLiteral("编辑资料") << false << 80.0;
    }

    // Titles take the room they take on the phone, so a title label of 80 points shows the
    // product's name whole.
    void theSystemFontHasThePhonesMetrics()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(qreal, helvetica);
        const qreal width
            = QFontMetricsF(ViewHelpers::systemFont(20, bold)).horizontalAdvance(text);
        QVERIFY2(qAbs(width - helvetica) <= 1.5,
                 qPrintable(QStringLiteral("%1 wide, not %2").arg(width).arg(helvetica)));

        Label title(QRect(0, 0, 80, 40), nullptr);
        title.setFontSize(20, bold);
        title.setAlignment(Qt::AlignCenter);
        title.setText(text);
        QCOMPARE(title.visibleLines(), QStringList {text});
    }

    void latinAndChineseComeFromTheirFaces()
    {
        QTextLayout layout(QStringLiteral("关于Velmora"), ViewHelpers::systemFont(20));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const QGlyphRun &run : layout.glyphRuns())
            families << run.rawFont().familyName();
        QVERIFY2(families.contains(QStringLiteral("Noto Sans CJK SC")),
                 qPrintable(families.join(',')));
        QVERIFY2(families.contains(QStringLiteral("Liberation Sans"))
                     || families.contains(QStringLiteral("Nimbus Sans")),
                 qPrintable(families.join(',')));
    }

    void labelsWrapWhenAsked()
    {
        Label label(QRect(0, 0, 100, 20), nullptr);
        label.setText("一二三四五六七八九十一二三四五六七八九十");
        const int one = label.sizeThatFits(100).height();
        label.setNumberOfLines(0);
        QVERIFY(label.sizeThatFits(100).height() > one);
    }

    void labelsDrawTheLinesThatFit_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("numberOfLines");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("ellipsis");
        const QString many
            = QStringLiteral("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");
        QTest::newRow("a frame lower than the text still shows its one line")
            << QSize(200, 10) << 16 << 1 << QStringLiteral("可预定时间：") << 1 << false;
        QTest::newRow("a long title ends in an ellipsis")
            << QSize(100, 44) << 17 << 1 << QStringLiteral("选择提现到支付宝账户") << 1 << true;
        QTest::newRow("a title that fits is whole")
            << QSize(200, 44) << 17 << 1 << QStringLiteral("设置提现密码") << 1 << false;
        QTest::newRow("one and a half lines of room draw one line")
            << QSize(100, 24) << 14 << 0 << many << 1 << true;
        QTest::newRow("two lines of room draw two")
            << QSize(100, 34) << 14 << 0 << many << 2 << true;
        QTest::newRow("the line count caps a tall frame")
            << QSize(100, 300) << 14 << 2 << many << 2 << true;
        QTest::newRow("a short text in a tall frame")
            << QSize(100, 300) << 14 << 0 << QStringLiteral("羊毛") << 1 << false;
        QTest::newRow("a line break on a one-line label ends it")
            << QSize(200, 20) << 14 << 1 << QStringLiteral("关于\n更多") << 1 << true;
    }

    // The lines a label draws: only those that fit its height (at least one), centred on the
    // frame and drawn whole; the last one cut with "…" at its tail when text follows.
    void labelsDrawTheLinesThatFit()
    {
        QFETCH(QSize, frame);
        QFETCH(int, fontSize);
        QFETCH(int, numberOfLines);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QFETCH(bool, ellipsis);

        // The label sits in the middle of a white window that does not cut what it draws.
        WhiteWindow window(frame + QSize(40, 80));
        Label label(QRect(QPoint(20, 40), frame), &window);
        label.setFontSize(fontSize);
        label.setNumberOfLines(numberOfLines);
        label.setText(text);
        window.show();
        Overhang::sweep(&window);

        const QStringList shown = label.visibleLines();
        QCOMPARE(shown.size(), lines);
        QCOMPARE(shown.last().endsWith(QChar(0x2026)), ellipsis);
        QVERIFY(!shown.join(QString()).contains(QChar::LineSeparator));

        const QList<int> rows = darkRows(window.grab().toImage(), 20, 20 + frame.width());
        QVERIFY(!rows.isEmpty());
        QCOMPARE(bandsOf(rows), lines);
        // Centred on the frame: as much ink stands out above as below.
        const int above = 40 - rows.first();
        const int below = rows.last() - (40 + frame.height() - 1);
        QVERIFY2(qAbs((rows.first() - 40) - (40 + frame.height() - 1 - rows.last())) <= 3,
                 qPrintable(QStringLiteral("ink %1..%2").arg(rows.first()).arg(rows.last())));
        // What the frame cannot hold stands out whole, not cut at the frame.
        const qreal lineHeight = QFontMetricsF(label.font()).height();
        if (lineHeight > frame.height()) {
            QVERIFY(above > 0);
            QVERIFY(below > 0);
        }
    }

    void childrenStandOutOfParentsThatDoNotClip_data()
    {
        QTest::addColumn<bool>("clips");
        QTest::newRow("a plain parent shows what stands out") << false;
        QTest::newRow("a clipping parent cuts it") << true;
    }

    // The phone cuts a child at its parent only when the parent clips; what stands out is seen
    // (not touched) and a view added after the parent still covers it.
    void childrenStandOutOfParentsThatDoNotClip()
    {
        QFETCH(bool, clips);
        WhiteWindow window(QSize(200, 200));
        View header(QRect(20, 20, 100, 50), &window);
        header.setObjectName("header");
        header.setClipsToBounds(clips);
        View button(QRect(10, 40, 40, 30), &header);
        button.setObjectName("button");
        button.setBackgroundColor(Qt::red);
        int taps = 0;
        button.setTapHandler([&taps] { ++taps; });
        View cover(QRect(0, 80, 200, 20), &window);
        cover.setBackgroundColor(Qt::blue);
        window.show();

        // Nothing has been swept yet: the tree cuts the button where the header ends.
        QCOMPARE(Overhang::cutViews(&window).size(), clips ? 0 : 1);
        if (!clips)
            QVERIFY(Overhang::cutViews(&window).first().startsWith("header/button"));
        Overhang::flush();
        QCOMPARE(Overhang::cutViews(&window), QStringList());
        QImage shot = window.grab().toImage();
        QCOMPARE(shot.pixelColor(40, 65), QColor(Qt::red));
        QCOMPARE(shot.pixelColor(40, 75), clips ? QColor(Qt::white) : QColor(Qt::red));
        QCOMPARE(shot.pixelColor(40, 85), QColor(Qt::blue));
        QCOMPARE(window.childAt(QPoint(40, 75)), nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(40, 75));
        QCOMPARE(taps, 0);

        // Moving the button is followed once the event loop runs the overlay's update.
        button.move(60, 45);
        Overhang::flush();
        QCOMPARE(Overhang::cutViews(&window), QStringList());
        shot = window.grab().toImage();
        QCOMPARE(shot.pixelColor(40, 75), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(90, 77), clips ? QColor(Qt::white) : QColor(Qt::red));
    }

    void whatStandsOutIsFoundWithinEveryClippingAncestor_data()
    {
        QTest::addColumn<QPoint>("pageAt");
        QTest::addColumn<bool>("seen");
        QTest::newRow("a page in sight") << QPoint(0, 0) << true;
        QTest::newRow("a page partly in sight") << QPoint(-150, 0) << true;
        QTest::newRow("a page scrolled out of sight") << QPoint(-200, 0) << false;
    }

    // A paged area clips its pages; a pane standing out of a plain box inside a page is seen
    // wherever its page shows, and nothing of a page scrolled out of sight is.
    void whatStandsOutIsFoundWithinEveryClippingAncestor()
    {
        QFETCH(QPoint, pageAt);
        QFETCH(bool, seen);
        WhiteWindow window(QSize(200, 200));
        View area(QRect(0, 50, 200, 150), &window);
        area.setClipsToBounds(true);
        View page(QRect(pageAt, QSize(200, 150)), &area);
        page.setClipsToBounds(true);
        View box(QRect(160, 20, 40, 20), &page);
        box.setObjectName("box");
        View pane(QRect(0, 10, 40, 40), &box);
        pane.setObjectName("pane");
        pane.setBackgroundColor(Qt::red);
        window.show();

        const QStringList cut = Overhang::cutViews(&window);
        QCOMPARE(cut.size(), seen ? 1 : 0);
        if (seen)
            QVERIFY2(cut.first().contains("box/pane"), qPrintable(cut.first()));
        Overhang::flush();
        QCOMPARE(Overhang::cutViews(&window), QStringList());
        // Where the pane stands out of the box, below it, in window coordinates.
        const QPoint below = area.mapTo(&window, page.mapTo(&area, QPoint(180, 50)));
        const QImage shot = window.grab().toImage();
        if (window.rect().contains(below))
            QCOMPARE(shot.pixelColor(below), seen ? QColor(Qt::red) : QColor(Qt::white));
    }

    // A window hidden on purpose shows nothing, so the changes made while it is hidden walk none
    // of it (a list filled off screen moves a row at every step); shown again, it shows what
    // stands out.
    void aHiddenWindowIsSweptWhenShown()
    {
        WhiteWindow window(QSize(200, 200));
        View header(QRect(20, 20, 100, 50), &window);
        View button(QRect(10, 10, 40, 30), &header);
        button.setBackgroundColor(Qt::red);
        const auto overlays = [&window] {
            return window.findChildren<QWidget *>(QStringLiteral("velmoraOverhang")).size();
        };
        window.show();
        Overhang::flush();
        QCOMPARE(overlays(), 0);

        // As a list reuses its rows: taken out, placed again, put back.
        window.hide();
        for (int y = 15; y <= 40; y += 5) {
            button.setParent(nullptr);
            button.move(60, y);
            button.setParent(&header);
            button.show();
            Overhang::flush();
        }
        QCOMPARE(overlays(), 0);

        window.show();
        Overhang::flush();
        QCOMPARE(overlays(), 1);
        QCOMPARE(Overhang::cutViews(&window), QStringList());
        QCOMPARE(window.grab().toImage().pixelColor(100, 75), QColor(Qt::red));
    }

    void aStillOverhangDrawsNothingMore_data()
    {
        QTest::addColumn<bool>("label");
        QTest::newRow("a label whose lines stand out of its frame") << true;
        QTest::newRow("a view standing out of its parent") << false;
    }

    // What stands out is drawn again on an overlay above it; drawing that overlay draws what
    // lies beneath it, the view that stands out among them, which must not draw the overlay
    // again: a still window draws nothing more once it has settled, and a change is still shown.
    void aStillOverhangDrawsNothingMore()
    {
        QFETCH(bool, label);
        WhiteWindow window(QSize(200, 120));
        View box(QRect(20, 40, 160, 40), &window);
        Label text(QRect(0, 10, 160, 8), &box);
        text.setFontSize(14);
        text.setText(QStringLiteral("倒计时"));
        // Stands 20 points out of the bottom of the box.
        View pane(QRect(100, 20, 40, 40), &box);
        pane.setBackgroundColor(Qt::red);
        text.setVisible(label);
        pane.setVisible(!label);
        QWidget *watched = label ? static_cast<QWidget *>(&text) : &pane;
        int paints = 0;
        EventCounter counter(QEvent::Paint, &paints);
        watched->installEventFilter(&counter);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto settle = [] {
            settleOverhangs(20);
        };
        settle();
        QVERIFY(paints > 0);
        paints = 0;
        settle();
        QCOMPARE(paints, 0);

        if (label)
            text.setText(QStringLiteral("00:59"));
        else
            pane.setBackgroundColor(Qt::blue);
        settle();
        QVERIFY(paints > 0);
        paints = 0;
        settle();
        QCOMPARE(paints, 0);
        QVERIFY(Overhang::cutViews(&window).isEmpty());
        if (!label)
            QCOMPARE(window.grab().toImage().pixelColor(140, 95), QColor(Qt::blue));
    }

    void anOverhangShowsEachChangeOfItsLabel_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a new colour") << "colour";
        QTest::newRow("a new text") << "text";
        QTest::newRow("a larger font") << "font";
    }

    // Two labels side by side in a low strip stand out of it and share the overlay that draws
    // them again; what the window shows of each follows every change of that label alone, as
    // drawn at the next frame, not only when all of the window is drawn anew.
    void anOverhangShowsEachChangeOfItsLabel()
    {
        QFETCH(QString, change);
        WhiteWindow window(QSize(200, 120));
        View row(QRect(0, 20, 200, 80), &window);
        View strip(QRect(0, 30, 200, 8), &row);
        Label first(QRect(0, 0, 100, 8), &strip);
        Label second(QRect(100, 0, 100, 8), &strip);
        for (Label *label : {&first, &second}) {
            label->setFontSize(16);
            label->setTextColor(Qt::black);
            label->setText(QStringLiteral("00:59"));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const auto settle = [] {
            settleOverhangs(5);
        };
        settle();
        QCOMPARE(window.findChildren<QWidget *>(QStringLiteral("velmoraOverhang")).size(), 1);
        // The ink of each label's lines outside the strip, as the window shows it.
        const auto outside = [&window](const Label &label) {
            const QImage shot = window.screen()->grabWindow(window.winId()).toImage();
            const QRect frame(label.mapTo(&window, QPoint()), label.size());
            QList<QColor> ink;
            for (int y = frame.top() - 8; y < frame.bottom() + 8; ++y) {
                if (y >= frame.top() && y <= frame.bottom())
                    continue;
                for (int x = frame.left(); x <= frame.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    if (qGray(c.rgb()) < 200)
                        ink << c;
                }
            }
            return ink;
        };
        const QList<QColor> before = outside(first);
        QVERIFY(!before.isEmpty());
        const QList<QColor> untouched = outside(second);

        if (change == "colour")
            second.setTextColor(Qt::red);
        else if (change == "text")
            second.setText(QStringLiteral("倒计时"));
        else
            second.setFontSize(20);
        settle();

        QCOMPARE(outside(first), before);
        const QList<QColor> after = outside(second);
        QVERIFY(!after.isEmpty());
        QVERIFY(after != untouched);
        if (change == "colour") {
            for (const QColor &c : after)
                QVERIFY2(c.red() > c.green() + 40, qPrintable(c.name()));
        }
        QCOMPARE(Overhang::cutViews(&window), QStringList());
    }

    void anOverhangLiesUnderWhatIsStackedAboveIt_data()
    {
        QTest::addColumn<QString>("barParent");
        QTest::addColumn<int>("rootHeight");
        QTest::addColumn<bool>("barFirst");
        QTest::addColumn<bool>("barHidden");
        QTest::addColumn<bool>("covered");
        QTest::newRow("a bar after the page covers it") << "root" << 200 << false << false << true;
        QTest::newRow("a bar after the page covers it where the pane stands out of both")
            << "root" << 120 << false << false << true;
        QTest::newRow("a bar after the screen covers it")
            << "window" << 200 << false << false << true;
        QTest::newRow("a bar after the pane itself covers it")
            << "page" << 200 << false << false << true;
        QTest::newRow("a bar before the page lies under it")
            << "root" << 200 << true << false << false;
        QTest::newRow("a hidden bar covers nothing") << "root" << 200 << false << true << false;
    }

    // A pane standing out of the bottom of its page into the bar below it, as a tab's paged area
    // reaches into the tab bar: what was added later, at any level of the pane's ancestors,
    // lies on top of the part that stands out.
    void anOverhangLiesUnderWhatIsStackedAboveIt()
    {
        QFETCH(QString, barParent);
        QFETCH(int, rootHeight);
        QFETCH(bool, barFirst);
        QFETCH(bool, barHidden);
        QFETCH(bool, covered);
        WhiteWindow window(QSize(200, 200));
        window.setObjectName("window");
        View root(QRect(0, 0, 200, rootHeight), &window);
        root.setObjectName("root");
        View page(QRect(0, 0, 200, 100), &root);
        page.setObjectName("page");
        View pane(QRect(0, 60, 200, 70), &page);
        pane.setBackgroundColor(Qt::red);
        QWidget *parent = window.findChild<QWidget *>(barParent);
        if (!parent)
            parent = &window;
        View bar(QRect(parent->mapFrom(&window, QPoint(0, 110)), QSize(200, 10)), parent);
        bar.setBackgroundColor(Qt::blue);
        if (barFirst)
            bar.lower();
        bar.setVisible(!barHidden);
        window.show();
        Overhang::flush();

        QCOMPARE(Overhang::cutViews(&window), QStringList());
        const QImage shot = window.grab().toImage();
        for (const int y : {90, 105, 125})
            QCOMPARE(shot.pixelColor(100, y), QColor(Qt::red));
        // The bar's rows.
        for (const int y : {110, 115, 119})
            QCOMPARE(shot.pixelColor(100, y), covered ? QColor(Qt::blue) : QColor(Qt::red));
        QCOMPARE(shot.pixelColor(100, 150), QColor(Qt::white));
    }

    void anOverhangIsDimmedByACoverAboveIt_data()
    {
        QTest::addColumn<bool>("byAlpha");
        QTest::newRow("a half-black cover") << false;
        QTest::newRow("a black cover at alpha 0.5") << true;
    }

    // A marked row's cover dims all of the row, the lines of its labels too where they stand out
    // of their low frames.
    void anOverhangIsDimmedByACoverAboveIt()
    {
        QFETCH(bool, byAlpha);
        WhiteWindow window(QSize(200, 140));
        View row(QRect(0, 20, 200, 100), &window);
        row.setBackgroundColor(Qt::black);
        Label title(QRect(0, 40, 200, 6), &row);
        title.setFontSize(20, true);
        title.setTextColor(Qt::white);
        title.setAlignment(Qt::AlignCenter);
        title.setText(QStringLiteral("收藏 11"));
        View cover(QRect(0, 0, 200, 100), &row);
        cover.setBackgroundColor(byAlpha ? QColor(Qt::black) : QColor(0, 0, 0, 128));
        if (byAlpha)
            ViewHelpers::setAlpha(&cover, 0.5);
        window.show();
        Overhang::flush();
        QCOMPARE(Overhang::cutViews(&window), QStringList());

        const QImage shot = window.grab().toImage();
        int brightest = 0;
        int inkRows = 0;
        for (int y = 20; y < 120; ++y) {
            bool ink = false;
            for (int x = 0; x < 200; ++x) {
                const int grey = qGray(shot.pixel(x, y));
                brightest = qMax(brightest, grey);
                ink = ink || grey > 60;
            }
            // Rows of the lines outside the label's frame.
            if (ink && (y < 60 || y >= 66))
                ++inkRows;
        }
        QVERIFY2(inkRows > 4, qPrintable(QString::number(inkRows)));
        QVERIFY2(brightest <= 140, qPrintable(QString::number(brightest)));
    }

    void textViewsShowAThinIndicatorWhileScrolling_data()
    {
        QTest::addColumn<bool>("shows");
        QTest::newRow("indicator on") << true;
        QTest::newRow("indicator turned off") << false;
    }

    // A text view longer than its box (a growing comment box) has no desktop scroll bar: a
    // thin indicator shows while the text moves and goes soon after, or never when turned off.
    void textViewsShowAThinIndicatorWhileScrolling()
    {
        QFETCH(bool, shows);
        Clock::instance().setManual(true, 1'700'000'000'000);
        QWidget window;
        window.resize(200, 200);
        TextView text(QRect(10, 10, 150, 60), &window);
        text.setShowsVerticalScrollIndicator(shows);
        QStringList lines;
        for (int i = 0; i < 30; ++i)
            lines << QStringLiteral("第%1行").arg(i);
        text.setText(lines.join('\n'));
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(text.verticalScrollBar()->maximum() > 0);
        QVERIFY(!text.verticalScrollBar()->isVisible());
        QVERIFY(!text.horizontalScrollBar()->isVisible());
        QCOMPARE(text.viewport()->width(), 150);
        ScrollAreaIndicator *indicator = ScrollAreaIndicator::of(&text);
        QVERIFY(indicator);
        QVERIFY(!indicator->isVisible());

        text.verticalScrollBar()->setValue(text.verticalScrollBar()->maximum() / 2);
        QCOMPARE(indicator->isVisible(), shows);
        if (shows) {
            QVERIFY(indicator->width() <= 3);
            QVERIFY(indicator->geometry().right() >= 145);
            QVERIFY(indicator->y() > 0 && indicator->geometry().bottom() < 60);
        }
        Clock::instance().advance(ScrollAreaIndicator::lingerMs + 10);
        QVERIFY(!indicator->isVisible());
        Clock::instance().setManual(false);
    }

    // A list row gives its labels their colours at every fill; a disabled label draws in its
    // palette's colour, which follows each colour given, also after its palette was replaced.
    void aDisabledLabelDrawsInTheColourLastGiven()
    {
        Label label(QRect(0, 0, 120, 30), nullptr);
        label.setFontSize(20, true);
        label.setText(QStringLiteral("收藏收藏"));
        label.setEnabled(false);
        const auto ink = [&label] {
            QImage picture(label.size(), QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            label.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
            // The darkest pixel is the colour at the middle of a stroke.
            QColor darkest(Qt::white);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QColor c = picture.pixelColor(x, y);
                    if (c.red() + c.green() + c.blue()
                        < darkest.red() + darkest.green() + darkest.blue())
                        darkest = c;
                }
            }
            return darkest;
        };
        label.setTextColor(Qt::red);
        QCOMPARE(ink(), QColor(Qt::red));
        label.setTextColor(Qt::blue);
        label.setTextColor(Qt::blue);
        QCOMPARE(ink(), QColor(Qt::blue));
        QPalette other = label.palette();
        other.setColor(QPalette::Disabled, QPalette::WindowText, Qt::green);
        label.setPalette(other);
        QCOMPARE(ink(), QColor(Qt::green));
        label.setTextColor(Qt::blue);
        QCOMPARE(ink(), QColor(Qt::blue));
    }

    void labelsLeaveTheirTouchesToWhatLiesBehind()
    {
        // A title laid over a button, as on the account screens.
        QWidget screen;
        screen.resize(200, 100);
        Button button(QRect(10, 10, 40, 40), &screen);
        int taps = 0;
        connect(&button, &Button::clicked, &screen, [&taps] { ++taps; });
        Label title(QRect(0, 20, 200, 20), &screen);
        title.setText("标题");
        screen.show();
        QVERIFY(!ViewHelpers::isUserInteractionEnabled(&title));
        QWidget *hit = screen.childAt(QPoint(30, 30));
        QCOMPARE(hit, &button);
        QTest::mouseClick(hit, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(taps, 1);
        // A label made interactive takes them again.
        ViewHelpers::setUserInteractionEnabled(&title, true);
        QCOMPARE(screen.childAt(QPoint(30, 30)), &title);
    }

    // A tap is a left press and release inside the label; another button, or a release
    // outside, is none.
    void aTapRecogniserTakesOnlyALeftTapInside()
    {
        QWidget screen;
        screen.resize(200, 100);
        Label caption(QRect(0, 0, 100, 30), &screen);
        int taps = 0;
        new TapGestureRecognizer(&caption, [&taps] { ++taps; });
        screen.show();
        QTest::mouseClick(&caption, Qt::LeftButton, {}, QPoint(50, 15));
        QCOMPARE(taps, 1);
        QTest::mouseClick(&caption, Qt::RightButton, {}, QPoint(50, 15));
        QCOMPARE(taps, 1);
        QTest::mousePress(&caption, Qt::LeftButton, {}, QPoint(50, 15));
        QTest::mouseRelease(&caption, Qt::LeftButton, {}, QPoint(150, 15));
        QCOMPARE(taps, 1);
        // A release with no press of its own.
        QTest::mouseRelease(&caption, Qt::LeftButton, {}, QPoint(50, 15));
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
