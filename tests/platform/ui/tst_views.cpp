#include "TestHome.h"

#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/View.h"

#include <QtTest>

using namespace platform;

namespace {

QImage solid(const QColor &color, QSize size = QSize(20, 20))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1.0);
    image.fill(color);
    return image;
}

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

    void labelsWrapWhenAsked()
    {
        Label label(QRect(0, 0, 100, 20), nullptr);
        label.setText("一二三四五六七八九十一二三四五六七八九十");
        const int one = label.sizeThatFits(100).height();
        label.setNumberOfLines(0);
        QVERIFY(label.sizeThatFits(100).height() > one);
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
