/*
 * Covers the comment page of the live preview: its layout, its text box and keyboard bar, its
 * countdown, and its life on the navigation stack. The page is pushed over a plain root by open(),
 * or reached through the preview page's message button, and asks nothing of the server. Time is
 * moved by the tests, so ten thousand seconds of countdown pass without waiting. Keyboard changes
 * are either posted as notifications or come from real focus and clicks. Expected places are
 * worked out from a 320-wide design with Screen::rect() and u(), so they follow the size of the
 * window shown.
 */
#include "../content/TabbarFixture.h"

#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/widgets/CZCountDownView.h"
#include "platform/widgets/GifView.h"
#include "tabbar/community/V4CommentViewController.h"
#include "tabbar/content/V3CourseTableViewCell.h"
#include "tabbar/content/V4yugaoViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

using namespace tabtest;
using platform::Keyboard;
using platform::Screen;

namespace {

// A Qt message handler is a plain function without a context argument of its own, so what it
// catches has to go into a global.
QStringList g_stops;

void catchStops(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtInfoMsg && text == QStringLiteral("时间停止"))
        g_stops.append(text);
}

// Collects the stop lines while it lives.
struct StopLog
{
    // The handler found in place, put back when the log goes. The tests declare the log after the
    // stage, so it is destroyed first and lines from the stage's teardown are not collected.
    QtMessageHandler previous;
    StopLog()
    {
        g_stops.clear();
        previous = qInstallMessageHandler(catchStops);
    }
    ~StopLog() { qInstallMessageHandler(previous); }
};

QStringList shown(CZCountDownView *count)
{
    return {count->dayLabel()->text(), count->hourLabel()->text(), count->minuesLabel()->text(),
            count->secondsLabel()->text()};
}

// Rounds one scaled length to whole pixels for the current screen: 142 gives 142 at a width of 320
// and 166 at 375 (166.41). Rounding parts and then adding can differ from rounding the sum, as the
// box and bar heights below show.
int u(qreal design)
{
    return qRound(Screen::w(design));
}

// The comment page pushed over a plain root, as the live preview pushes it.
V4CommentViewController *open(Stage &stage, const QSize &points = QSize(375, 667))
{
    // Only the first call on a stage shows a window, so points has no effect when the caller has
    // already shown one.
    if (!stage.window)
        stage.show(new platform::ViewController, points);
    auto *page = new V4CommentViewController;
    stage.nav->pushViewController(page, false);
    QCoreApplication::processEvents();
    return page;
}

// The frame touches the bottom edge: on a 667-high screen a height of 216 puts its top at 451, and
// 0 gives an empty frame at 667.
void postKeyboard(const QString &name, int height)
{
    const QRect screen = Screen::bounds();
    platform::NotificationCenter::defaultCenter().postNotification(
        name, {},
        {{Keyboard::frameEndUserInfoKey,
          QRect(0, screen.height() - height, screen.width(), height)}});
}

int fitting(V4CommentViewController *page, const QString &text)
{
    return qCeil(TextViewHeight::heightForString(text, 13, page->speakInput()->width()));
}

} // namespace

// Each test opens its page on a stage of its own, but the keyboard and the shared countdown
// outlive a test. So the tests that focus the box give the focus up again, and the countdown test
// sets the shared count back to 0.
class TestPreviewComments : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void thePageAtItsPlaces_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320") << QSize(320, 568);
        QTest::newRow("375") << QSize(375, 667);
    }
    void thePageAtItsPlaces()
    {
        QFETCH(QSize, screen);
        Stage stage;
        V4CommentViewController *page = open(stage, screen);
        QWidget *v = page->view();
        const int h = v->height();
        QCOMPARE(h, screen.height());
        QVERIFY(stage.nav->isNavigationBarHidden());
        QCOMPARE(v->findChild<platform::Label *>("statusStrip")->geometry(),
                 Screen::rect(0, 0, 320, 20));
        // 20 + 142 puts the banner's foot at 162, while the table below starts at 142, so the two
        // share 20 points.
        QCOMPARE(page->topImg()->geometry(), Screen::rect(0, 20, 320, 142));
        QCOMPARE(page->topImg()->image(), platform::imageNamed("abc"));
        auto *shade = page->topImg()->findChild<platform::Label *>("shade");
        QCOMPARE(shade->geometry(), page->topImg()->rect());
        QCOMPARE(shade->backgroundColor().alpha(), qRound(0.2 * 255));

        QCOMPARE(page->gifView()->geometry(), Screen::rect(125, 45, 60, 48));
        QVERIFY(page->gifView()->count() > 1);
        QVERIFY(page->gifView()->isPlaying());
        QVERIFY(page->gifView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(page->countDown()->geometry(), Screen::rect(70, 105, 180, 15));
        QCOMPARE(page->countDown()->parentWidget(), v);
        // 10000 seconds are 2 hours, 46 minutes and 40 seconds; the countdown test starts from
        // this value.
        QCOMPARE(page->countDown()->timestamp(), qint64(10000));
        QCOMPARE(page->backButton()->geometry(), Screen::rect(10, 30, 22, 22));
        QCOMPARE(page->backButton()->backgroundImage(), platform::imageNamed("V4back"));

        // The table below the banner, its bottom 40 above the page's; ten sample rows.
        platform::TableView *table = page->tabV();
        // At 320 by 568 this is 568 - 142 - 40 = 386 high, ending at 528. The bar starts at 526,
        // so it covers the table's last two points.
        QCOMPARE(table->geometry(), QRect(0, u(142), u(320), h - u(142) - u(40)));
        QCOMPARE(table->separatorStyle(), platform::TableView::SeparatorStyle::None);
        QCOMPARE(table->numberOfRowsInSection(0), 10);
        const QList<platform::TableViewCell *> cells = table->visibleCells();
        QVERIFY(!cells.isEmpty());
        for (platform::TableViewCell *cell : cells) {
            auto *row = qobject_cast<V3CourseTableViewCell *>(cell);
            QVERIFY(row);
            QCOMPARE(row->reuseIdentifier(), QStringLiteral("courseCell"));
            QCOMPARE(row->height(), u(70));
            QCOMPARE(row->selectionStyle(), platform::TableViewCell::SelectionStyle::None);
            QCOMPARE(row->nameLab->text(), QStringLiteral("不将就"));
            QVERIFY(!row->contentLab->text().isEmpty());
            // The 30-point frame holds one whole line of the sample text, and only that line
            // is drawn: no half of a second one cut at the frame's bottom.
            const QImage ink = row->contentLab->grab().toImage();
            // Image rows with at least one dark pixel, ascending and each listed once.
            QList<int> dark;
            for (int y = 0; y < ink.height(); ++y) {
                for (int x = 0; x < ink.width(); ++x) {
                    // A clear pixel reads as black, so the alpha is tested as well; the limit of
                    // 170 leaves out faint glyph edges.
                    if (qGray(ink.pixel(x, y)) < 170 && qAlpha(ink.pixel(x, y)) > 128) {
                        dark << y;
                        break;
                    }
                }
            }
            QVERIFY(!dark.isEmpty());
            // A gap in the numbers starts a new band: rows 4, 5, 6, 20, 21 make two, which would
            // be two lines of text.
            int bands = 1;
            for (int i = 1; i < dark.size(); ++i)
                bands += dark[i] != dark[i - 1] + 1 ? 1 : 0;
            QCOMPARE(bands, 1);
            QVERIFY(dark.last() < ink.height() - 1);
        }
        // Scrolled to its end the table has built all ten, and still no more.
        table->setContentOffset(table->maximumOffset());
        QCoreApplication::processEvents();
        QVERIFY(table->cellForRowAtIndexPath(platform::IndexPath::forRow(9)));
        QCOMPARE(table->numberOfRowsInSection(0), 10);

        // The comment box along the bottom edge, above the table.
        QCOMPARE(page->barView()->geometry(), QRect(0, h - u(42), u(320), u(42)));
        QCOMPARE(page->speakInput()->placeholder(), QStringLiteral("我也说一句"));
        QCOMPARE(page->speakInput()->placeholderColor(), QColor("#999999"));
        QCOMPARE(page->sendBtn()->title(), QStringLiteral("发送"));
        // childAt() gives the topmost child at that point, which may be the bar or something
        // inside it; either shows that the bar lies above its siblings there.
        QVERIFY(page->barView() == v->childAt(QPoint(1, h - 2))
                || page->barView()->isAncestorOf(v->childAt(QPoint(1, h - 2))));
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("preview_comments_%1").arg(QTest::currentDataTag()));
        // A page that talks to no server.
        QCOMPARE(stage.server->requests().size(), 0);
    }

    // The table starts 20 points above the banner's foot; its rows are white there, as a
    // table cell is unless it is given another background, so the banner's foot is hidden.
    void theFirstRowCoversTheBannersFoot()
    {
        Stage stage;
        V4CommentViewController *page = open(stage, QSize(320, 568));
        platform::TableViewCell *first = page->tabV()->cellForRowAtIndexPath({0, 0});
        QVERIFY(first);
        QCOMPARE(first->backgroundColor(), QColor(Qt::white));
        const QImage screen = stage.window->grab().toImage();
        // grab() returns device pixels while mapTo() works in logical ones, so points are
        // multiplied by the ratio before a colour is read.
        const qreal scale = screen.devicePixelRatio();
        // Right of the row's texts, in the band the banner and the first row share.
        for (const int y : {143, 150, 160}) {
            const QPoint at = page->view()->mapTo(stage.window.get(), QPoint(u(312), u(y)));
            QCOMPARE(screen.pixelColor((QPointF(at) * scale).toPoint()), QColor(Qt::white));
        }
        // The banner above the table still shows.
        const QPoint banner = page->view()->mapTo(stage.window.get(), QPoint(u(312), u(130)));
        QVERIFY(screen.pixelColor((QPointF(banner) * scale).toPoint()) != QColor(Qt::white));
    }

    // Pasting past 2000 keeps the first 2000; the box grows to 80 and the bar to 90, and
    // shrinks again with the text.
    void theBoxCutsAndGrows()
    {
        Stage stage;
        V4CommentViewController *page = open(stage);
        QGuiApplication::clipboard()->setText(QString(2500, QChar(0x4e00)));
        page->speakInput()->setFocus();
        page->speakInput()->paste();
        QCOMPARE(page->commentBar()->text(), QString(2000, QChar(0x4e00)));

        QString text = QStringLiteral("一");
        QString within;
        // Adds a line at a time until the text is too high: text ends as the first that exceeds 80
        // and within as the last that fits, one line apart.
        while (fitting(page, text) <= Screen::w(80)) {
            within = text;
            text += QStringLiteral("\n一");
        }
        page->speakInput()->setPlainText(text);
        QCOMPARE(page->speakInput()->height(), u(80));
        // The whole bar is rounded by itself: at 375 wide the box is 93.75, so 94, and the bar
        // 105.47, so 105, not 94 + 12 = 106.
        QCOMPARE(page->barView()->height(), u(90));
        // QRect::bottom() is the last pixel inside, hence the + 1. The bar keeps its foot and
        // grows upwards.
        QCOMPARE(page->barView()->geometry().bottom() + 1, page->view()->height());
        testsupport::saveScreen(stage.window.get(), "preview_comments_tall");
        page->speakInput()->setPlainText(within);
        const int f = fitting(page, within);
        QCOMPARE(page->speakInput()->height(), f);
        QCOMPARE(page->barView()->height(), f + u(10));
        QCOMPARE(page->tabV()->numberOfRowsInSection(0), 10);
        Keyboard::resignFirstResponder(page->speakInput());
    }

    // The bar rides on the keyboard while the page shows; a height of 0 moves nothing, and
    // a covered or closed page no longer listens.
    void theKeyboardCarriesTheBarWhileShown_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("lift");
        QTest::newRow("216") << 216 << 216;
        QTest::newRow("0") << 0 << 0;
    }
    void theKeyboardCarriesTheBarWhileShown()
    {
        QFETCH(int, height);
        QFETCH(int, lift);
        Stage stage;
        V4CommentViewController *page = open(stage);
        const int bottom = page->view()->height();
        postKeyboard(Keyboard::willShowNotification, height);
        // The bar moves with an animation, so its place is read once that has ended, with 50 ms to
        // spare.
        Stage::settle(QuestionCommentBar::keyboardAnimationMs + 50);
        QCOMPARE(page->commentBar()->lift(), lift);
        QCOMPARE(page->barView()->geometry().bottom() + 1, bottom - lift);
        postKeyboard(Keyboard::willHideNotification, height);
        Stage::settle(QuestionCommentBar::keyboardAnimationMs + 50);
        QCOMPARE(page->barView()->geometry().bottom() + 1, bottom);

        // Covered by another screen: the page stops listening.
        stage.nav->pushViewController(new platform::ViewController, false);
        QCoreApplication::processEvents();
        // Posted at 216 in both data rows, so a page that still listened would lift its bar and be
        // noticed.
        postKeyboard(Keyboard::willShowNotification, 216);
        Stage::settle(QuestionCommentBar::keyboardAnimationMs + 50);
        QCOMPARE(page->commentBar()->lift(), 0);
        QVERIFY(!stage.nav->isNavigationBarHidden());
    }

    // No sign-in is asked, and sending leaves the text, the keyboard and the stack alone.
    void aGuestTypesAndSendingChangesNothing()
    {
        Stage stage;
        V4CommentViewController *page = open(stage);
        // A text edit takes mouse presses on its viewport, so the click goes there and not to the
        // widget.
        QTest::mouseClick(page->speakInput()->viewport(), Qt::LeftButton);
        QVERIFY(page->speakInput()->hasFocus());
        QVERIFY(Keyboard::shared().isVisible());
        QTest::keyClicks(page->speakInput(), "when");
        Stage::settle(QuestionCommentBar::keyboardAnimationMs + 50);
        const QRect bar = page->barView()->geometry();
        QCOMPARE(bar.bottom() + 1, page->view()->height() - Keyboard::keyboardHeight);
        testsupport::saveScreen(stage.window.get(), "preview_comments_typing");
        QTest::mouseClick(page->sendBtn(), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(page->commentBar()->text(), QStringLiteral("when"));
        QVERIFY(page->speakInput()->hasFocus());
        QVERIFY(Keyboard::shared().isVisible());
        QCOMPARE(page->barView()->geometry(), bar);
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        QCOMPARE(stage.server->requests().size(), 0);
        Keyboard::resignFirstResponder(page->speakInput());
    }

    // Its own countdown, one second a tick on the moved clock; the preview page's shared
    // count is not touched.
    void theCountdownTicksOnTheClock()
    {
        Stage stage;
        StopLog log;
        CZCountDownView *shared = CZCountDownView::shareCountDown();
        // The shared count runs out in the loop below. With its block cleared it adds no stop
        // line, so the g_stops counts are the page's alone.
        shared->setTimerStopBlock({});
        shared->setTimestamp(50);
        V4CommentViewController *page = open(stage);
        CZCountDownView *count = page->countDown();
        QVERIFY(count != shared);
        Stage::settle(999);
        QCOMPARE(shown(count), QStringList(4, QString()));
        Stage::settle(1);
        // 9999 seconds: 2 * 3600 + 46 * 60 + 39.
        QCOMPARE(shown(count), (QStringList {"0天", "2时", "46分", "39秒"}));
        QCOMPARE(shared->timestamp(), 49);
        // 9998 ticks take 9999 down to 1. The clock moves a second at a time, so that each tick
        // comes in its turn.
        for (int i = 0; i < 9998; ++i)
            platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(shown(count), (QStringList {"0天", "0时", "0分", "1秒"}));
        QCOMPARE(g_stops.size(), 0);
        Stage::settle(1000);
        QCOMPARE(shown(count), (QStringList {"0天", "0时", "0分", "0秒"}));
        QVERIFY(!count->isCounting());
        QCOMPARE(g_stops.size(), 1);
        Stage::settle(5000);
        QCOMPARE(g_stops.size(), 1);
        shared->setTimestamp(0);
    }

    // The animation and the countdown end with the page: nothing of them ticks or logs
    // after it closed.
    void theAnimationAndCountdownEndWithThePage()
    {
        Stage stage;
        StopLog log;
        // These become null by themselves when the objects are destroyed, so they can be read
        // after the page closes.
        QPointer<V4CommentViewController> page = open(stage);
        QPointer<CZCountDownView> count = page->countDown();
        QPointer<GifView> gif = page->gifView();
        // Short enough to end within the five seconds waited below, so a count that outlived the
        // page would log a stop line.
        page->countDown()->setTimestamp(3);
        Stage::settle(1000);
        QCOMPARE(count->secondsLabel()->text(), QStringLiteral("2秒"));
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QVERIFY(!stage.nav->isNavigationBarHidden());
        QTRY_VERIFY(!page);
        QVERIFY(!count);
        QVERIFY(!gif);
        Stage::settle(5000);
        QCOMPARE(g_stops.size(), 0);
    }

    // Reached from the preview page's message button, and back to it.
    void theLivePreviewOpensIt()
    {
        Stage stage;
        stage.show(new platform::ViewController);
        auto *preview = new V4yugaoViewController;
        stage.nav->pushViewController(preview, false);
        QCoreApplication::processEvents();
        QTest::mouseClick(preview->messageBtn(), Qt::LeftButton);
        Stage::settle();
        auto *page = qobject_cast<V4CommentViewController *>(stage.nav->topViewController());
        QVERIFY(page);
        QVERIFY(page->countDown() != preview->countDown());
        QVERIFY(stage.nav->isNavigationBarHidden());
        QTest::mouseClick(page->backButton(), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->topViewController(), preview);
        // The preview page hides the navigation bar as well, unlike the plain root in the test
        // above.
        QVERIFY(stage.nav->isNavigationBarHidden());
    }
};

QTEST_MAIN(TestPreviewComments)
#include "tst_previewcomments.moc"
