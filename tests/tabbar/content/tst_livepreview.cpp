/*
 * Drives the live preview page on a stage whose clock is stepped by hand, checking its layout, its
 * countdown, its taps and the pages it leads to. The page tests call open(), which pushes a
 * preview above a plain root, then move time with Stage::settle() or send clicks and read the
 * widgets back. Successive pages share one countdown view, so opening a page has to restart it.
 * Log lines announcing the end of a count are gathered in g_stops by a message handler, which a
 * test clears, installs and puts back itself.
 */
#include "TabbarFixture.h"

#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/widgets/CZCountDownView.h"
#include "platform/widgets/GifView.h"
#include "tabbar/community/V4CommentViewController.h"
#include "tabbar/content/V4yugaoViewController.h"

#include <QPointer>

using namespace tabtest;
using platform::Screen;

namespace {

// Global because a Qt message handler is a plain function pointer and cannot carry a capture. It
// outlives a test, so users clear it first.
QStringList g_stops;

// While installed, this replaces the previous handler and forwards nothing, so other log output is
// silent for that time.
void catchStops(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Both the info level and the exact text must match, so an unrelated message cannot raise the
    // count.
    if (type == QtInfoMsg && text == QStringLiteral("时间停止"))
        g_stops.append(text);
}

// Days, hours, minutes, seconds, in that fixed order, so one comparison covers the whole display.
QStringList shown(CZCountDownView *count)
{
    return {count->dayLabel()->text(), count->hourLabel()->text(), count->minuesLabel()->text(),
            count->secondsLabel()->text()};
}

// 2 × 3600 + 46 × 60 + 39 = 9999 seconds left, the state after one tick of a fresh count.
const QStringList kFirstTick {"0天", "2时", "46分", "39秒"};

// The preview pushed over a plain root.
V4yugaoViewController *open(Stage &stage)
{
    // The window and its root are made on the first call for a stage. A second call pushes another
    // preview on the same stack, which aSecondPageRestartsTheCount() relies on.
    if (!stage.window)
        stage.show(new platform::ViewController, QSize(320, 568));
    auto *page = new V4yugaoViewController;
    stage.nav->pushViewController(page, false);
    QCoreApplication::processEvents();
    return page;
}

} // namespace

// Each test has a local Stage, so windows and navigation stacks do not carry over between tests,
// while g_stops does.
class TestLivePreview : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void thePageAtItsPlaces()
    {
        Stage stage;
        V4yugaoViewController *page = open(stage);
        QVERIFY(stage.nav->isNavigationBarHidden());
        QCOMPARE(page->topImg()->geometry(), QRect(0, 0, 320, 142));
        QCOMPARE(page->topImg()->image(), platform::imageNamed("abc"));
        QCOMPARE(page->shade()->geometry(), QRect(0, 0, 320, 142));
        QCOMPARE(page->gifView()->geometry(), QRect(125, 25, 60, 48));
        QVERIFY(page->gifView()->count() > 1);
        QVERIFY(page->gifView()->isPlaying());
        QCOMPARE(page->countDown()->geometry(), QRect(70, 85, 180, 15));
        QCOMPARE(page->countDown()->parentWidget(), page->scrollView()->contentView());
        QCOMPARE(page->backButton()->geometry(), QRect(10, 10, 22, 22));
        QCOMPARE(page->backButton()->backgroundImage(), platform::imageNamed("V4back"));
        QCOMPARE(page->headImg()->geometry(), QRect(127, 156, 56, 56));
        // Half of the 56 pixel side, which makes the picture a circle.
        QCOMPARE(page->headImg()->cornerRadius(), 28.0);
        QCOMPARE(page->NameLab()->text(), V4yugaoViewController::sampleName());
        QCOMPARE(page->NameLab()->geometry(), QRect(0, 222, 320, 15));
        QCOMPARE(page->BiaoLab()->text(), QString("化妆大咖"));
        QCOMPARE(page->titleLab()->text(), QString("我是吃货"));
        QCOMPARE(V4yugaoViewController::sampleParagraph().size(), 84);
        QCOMPARE(page->content()->text(), V4yugaoViewController::sampleParagraph());
        QCOMPARE(page->content()->lineSpacing(), 8.0);
        QCOMPARE(page->content()->textColor(), QColor("#999999"));

        // The buttons stand 10 and the sheep 20 below the description's bottom edge.
        const double h
            = TextViewHeight::heightForString(V4yugaoViewController::sampleParagraph(), 14, 250);
        // The excess over 33 is stretched by 8/16, half as much again. A text height of 85 would
        // give 85 + 52 × 8 / 16 = 111. The float cast matches the type compared on the next line.
        const float expected = float(h + (h - 33) * 8 / 16);
        QCOMPARE(page->contentHeight(), expected);
        // The first row below the text, one more than QRect::bottom() would give. With a height of
        // 111 it is 398, so the buttons start at 408 and the sheep at 418.
        const int bottom = 287 + qRound(double(expected));
        QCOMPARE(page->content()->geometry(), QRect(35, 287, 250, qRound(double(expected))));
        QCOMPARE(page->baominBtn()->geometry().top(), bottom + 10);
        QCOMPARE(page->baominBtn()->geometry().size(), QSize(76, 31));
        QCOMPARE(page->baominBtn()->title(), QString("我要报名"));
        QCOMPARE(page->messageBtn()->geometry(), QRect(190, bottom + 10, 76, 31));
        QCOMPARE(page->sheep()->geometry(), QRect(266, bottom + 20, 30, 24));
        QCOMPARE(page->scrollView()->contentSize(), QSizeF(0, 0));

        // The bottom bar.
        QCOMPARE(page->footView()->geometry(), QRect(0, 568 - 42, 320, 42));
        QCOMPARE(page->footView()->backgroundColor(), QColor(Qt::black));
        // findChildren() follows the order of the children, so the list below pins down the
        // sequence of the labels as well as their texts.
        QStringList texts;
        for (auto *label : page->footView()->findChildren<platform::Label *>())
            texts << label->text();
        QCOMPARE(texts, (QStringList {"明天", "17:00", "报名人数", "32", "6条留言"}));
        QCOMPARE(page->footView()->findChild<QWidget *>("icon")->geometry(), QRect(275, 5, 19, 26));
        testsupport::saveScreen(stage.window.get(), "live_preview_320x568");
    }

    void theCountdownTicksAndStopsOnce()
    {
        Stage stage;
        g_stops.clear();
        // Installed before the page opens, so that a stop logged at any point of the run is
        // counted.
        const QtMessageHandler previous = qInstallMessageHandler(catchStops);
        V4yugaoViewController *page = open(stage);
        CZCountDownView *count = page->countDown();
        QCOMPARE(count->timestamp(), V4yugaoViewController::countdownSeconds);
        // Nothing before the first tick.
        Stage::settle(999);
        // The labels are still blank after 999 ms; one more millisecond completes the first
        // second.
        QCOMPARE(shown(count), QStringList(4, QString()));
        Stage::settle(1);
        QCOMPARE(shown(count), kFirstTick);
        Stage::settle(1000);
        QCOMPARE(count->secondsLabel()->text(), QString("38秒"));
        // Two ticks have left 9998 seconds, so 9998 steps of one second end exactly at zero. The
        // clock is stepped directly and events are processed once afterwards.
        for (int i = 0; i < 9998; ++i)
            platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(shown(count), (QStringList {"0天", "0时", "0分", "0秒"}));
        QVERIFY(!count->isCounting());
        QCOMPARE(g_stops.size(), 1);
        // Five more seconds would show a timer still running, through a second message or a
        // changed display.
        Stage::settle(5000);
        QCOMPARE(g_stops.size(), 1);
        QCOMPARE(shown(count), (QStringList {"0天", "0时", "0分", "0秒"}));
        qInstallMessageHandler(previous);
    }

    void aSecondPageRestartsTheCount()
    {
        Stage stage;
        V4yugaoViewController *first = open(stage);
        CZCountDownView *count = first->countDown();
        Stage::settle(5000);
        // Five ticks from the start leave 9995 seconds, which is 2 h 46 min 35 s.
        QCOMPARE(count->secondsLabel()->text(), QString("35秒"));
        V4yugaoViewController *second = open(stage);
        // The same view object has moved to the new page, so the first page no longer holds it in
        // its content.
        QCOMPARE(second->countDown(), count);
        QCOMPARE(count->parentWidget(), second->scrollView()->contentView());
        Stage::settle(1000);
        QCOMPARE(shown(count), kFirstTick);
        Stage::settle(1000);
        // One second takes off exactly one. A timer left over from the first page would make the
        // count drop faster.
        QCOMPARE(count->secondsLabel()->text(), QString("38秒"));
    }

    // The shared countdown outlives the page that showed it.
    void theCountdownSurvivesItsPage()
    {
        Stage stage;
        // QPointer turns null when its object is destroyed, so both lifetimes can be checked
        // without touching freed memory.
        QPointer<V4yugaoViewController> page = open(stage);
        QPointer<CZCountDownView> count = page->countDown();
        stage.nav->popViewController(false);
        // Destruction may wait for the event loop, hence the retrying check.
        QTRY_VERIFY(!page);
        QVERIFY(count);
        // Qt deletes child widgets along with their parent, so the countdown survives only if it
        // is detached before the page goes.
        QVERIFY(!count->parentWidget());
        V4yugaoViewController *again = open(stage);
        QCOMPARE(again->countDown(), count.data());
        Stage::settle(1000);
        QCOMPARE(shown(count), kFirstTick);
        testsupport::saveScreen(stage.window.get(), "live_preview_again");
    }

    void aTimestampOfZeroOrLessStartsNothing_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("zero") << qint64(0);
        QTest::newRow("negative") << qint64(-5);
    }

    void aTimestampOfZeroOrLessStartsNothing()
    {
        QFETCH(qint64, seconds);
        Stage stage;
        g_stops.clear();
        const QtMessageHandler previous = qInstallMessageHandler(catchStops);
        V4yugaoViewController *page = open(stage);
        // Opening has already started the page's own count, so this also checks that a value of
        // zero or less ends a running one.
        page->countDown()->setTimestamp(seconds);
        QVERIFY(!page->countDown()->isCounting());
        Stage::settle(3000);
        // Ending a count this way is not the same as reaching zero, so no stop message is logged.
        QCOMPARE(g_stops.size(), 0);
        qInstallMessageHandler(previous);
    }

    // The GIF, the shade and the labels over the cover take no taps; only the back button acts.
    void tapsOnTheCoverGoThroughToNothing()
    {
        Stage stage;
        V4yugaoViewController *page = open(stage);
        QWidget *content = page->scrollView()->contentView();
        // The third point lies on the cover, outside both the GIF and the countdown, where the
        // shade would be hit if it took taps.
        for (const QPoint &p : {page->gifView()->geometry().center(),
                                page->countDown()->geometry().center(), QPoint(280, 120)}) {
            // childAt() passes over widgets that are transparent to the mouse, so it tells what a
            // real tap would reach.
            QWidget *hit = content->childAt(p);
            QVERIFY(hit != page->gifView());
            QVERIFY(hit != page->countDown());
            // The countdown's labels are checked too: a label that took the tap would be a
            // descendant, not the countdown itself.
            QVERIFY(!hit || !page->countDown()->isAncestorOf(hit));
            QVERIFY(hit != page->shade());
            QTest::mouseClick(content, Qt::LeftButton, {}, p);
        }
        Stage::settle();
        // Root and preview: the taps neither pushed nor popped anything.
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QVERIFY(!stage.nav->isNavigationBarHidden());
    }

    void theCardShowsAndCloses()
    {
        Stage stage;
        V4yugaoViewController *page = open(stage);
        platform::ImageView *card = page->baoming();
        QVERIFY(card->isHidden());
        // Centred on the screen: (320 - 190) / 2 = 65 and (568 - 200) / 2 = 184.
        QCOMPARE(card->geometry(), QRect(65, 184, 190, 200));
        QCOMPARE(card->image(), platform::imageNamed("V4success"));
        QTest::mouseClick(page->baominBtn(), Qt::LeftButton);
        QVERIFY(card->isVisible());
        // A second tap must leave the card open, not toggle it.
        QTest::mouseClick(page->baominBtn(), Qt::LeftButton);
        QVERIFY(card->isVisible());
        QStringList lines;
        for (auto *label : card->findChildren<platform::Label *>())
            lines << label->text();
        QCOMPARE(lines, (QStringList {"节目将会", "在今天20:30开始", "赶紧邀请小伙伴一起参与吧"}));
        testsupport::saveScreen(stage.window.get(), "live_preview_card");
        // The card takes the taps on its area: the message button under it is not reached.
        // No phone puts the button there, so it is moved under the card's centre.
        platform::Button *message = page->messageBtn();
        const QPoint centre = card->geometry().center();
        QRect moved = message->geometry();
        // The button's geometry is in its parent's coordinates while the centre is in the page
        // view's, so the point is mapped first.
        moved.moveCenter(message->parentWidget()->mapFrom(page->view(), centre));
        message->setGeometry(moved);
        // The topmost widget there has to be the card itself, not one of its labels, or the tap
        // below would test something else. The cast gives both sides one type.
        QCOMPARE(page->view()->childAt(centre), static_cast<QWidget *>(card));
        // Taps through the window, which finds the widget under the finger.
        QWindow *window = stage.window->windowHandle();
        const QPoint atCentre = page->view()->mapTo(stage.window.get(), centre);
        QTest::mouseClick(window, Qt::LeftButton, {}, atCentre);
        Stage::settle();
        // Still root and preview: the card kept the tap from the message button.
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        QTest::mouseClick(card->findChild<platform::Button *>("closeBtn"), Qt::LeftButton);
        QVERIFY(card->isHidden());
        // Closed, the card lets the same tap through to the button.
        QTest::mouseClick(window, Qt::LeftButton, {}, atCentre);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 3);
        QVERIFY(qobject_cast<V4CommentViewController *>(stage.nav->topViewController()));
    }

    void theMessageButtonOpensTheCommentPage()
    {
        Stage stage;
        V4yugaoViewController *page = open(stage);
        QTest::mouseClick(page->messageBtn(), Qt::LeftButton);
        Stage::settle();
        // qobject_cast yields null for another class, so this checks which page was pushed.
        QVERIFY(qobject_cast<V4CommentViewController *>(stage.nav->topViewController()));
        // The comment page keeps the bar hidden as well.
        QVERIFY(stage.nav->isNavigationBarHidden());
        stage.nav->popViewController(false);
        // Coming back must not reveal the bar, since the preview hides it too.
        QVERIFY(stage.nav->isNavigationBarHidden());
    }

    void aGifOfZeroFramesShowsNothing()
    {
        Stage stage;
        stage.makeWindow(QSize(320, 568));
        // The length is passed because the data holds zero bytes, at which a plain C string would
        // end.
        GifView gif(QRect(125, 25, 60, 48), QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13));
        QCOMPARE(gif.count(), quint64(0));
        QVERIFY(!gif.isPlaying());
        // A second passes so that a frame shown late by a timer would be noticed.
        Stage::settle(1000);
        QVERIFY(gif.contents().isNull());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestLivePreview)
#include "tst_livepreview.moc"
