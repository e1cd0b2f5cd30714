/*
 * Drives a QuestionCommentBar inside a real, exposed window and checks its geometry, text limit,
 * focus, keyboard movement, voice switching and reply rules. Every test builds a Stage, which
 * fixes the screen size, loads a Page and lets that page create the bar; the test then acts
 * through mouse, keys, clipboard or posted notifications. Time comes from a shared manual clock
 * set in init(), so animations move only as far as a test advances it. Keyboard notifications
 * reach the bar only between startObservingKeyboard() and stopObservingKeyboard(). Screen size,
 * clock, keyboard and user defaults are process-wide, so tests must set or restore what they
 * depend on.
 */
#include "TestHome.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>
#include <memory>

using platform::Keyboard;
using platform::Screen;

namespace {

// A minimal page that builds the bar when its view loads. `look` is read at that moment only, so
// it has to be set before the page goes into a window; `bar` is null until then.
class Page : public platform::ViewController
{
public:
    QuestionCommentBar *bar = nullptr;
    QuestionCommentBar::Look look = QuestionCommentBar::Look::question();
    void viewDidLoad() override
    {
        platform::ViewController::viewDidLoad();
        bar = new QuestionCommentBar(view(), look);
    }
};

// Puts one page with its bar on a screen of the given size. The constructor's order matters: the
// look and the screen size must be in place before the root controller is set, because the bar
// takes its look and its scaled measures when it is built.
struct Stage
{
    std::unique_ptr<platform::PhoneWindow> window;
    Page *page = new Page;

    explicit Stage(const QSize &points = QSize(320, 568),
                   const QuestionCommentBar::Look &look = QuestionCommentBar::Look::question())
    {
        page->look = look;
        Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
        window->setRootViewController(page);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~Stage()
    {
        // The window goes while the screen still has the size it was built for; only then is 375
        // by 667 put back, so that a test's own size does not leak into the next one.
        window.reset();
        Screen::setPortraitSize(QSize(375, 667));
    }
    QuestionCommentBar *bar() const { return page->bar; }
    int bottom() const { return page->view()->height(); }
    // Runs an animation without sleeping. The default goes 50 ms past the bar's keyboard
    // animation, so the bar has reached its final place; a shorter time stops it halfway, as
    // theMoveTakesAFifthOfASecond() does.
    static void settle(int ms = QuestionCommentBar::keyboardAnimationMs + 50)
    {
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }
};

// Stands in for the system keyboard by posting the end frame alone. The frame is built for a 320
// by 568 screen: a height of 216 gives a top of 352. Tests that call this therefore keep to that
// stage size.
void postKeyboard(const QString &name, int height)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        name, {}, {{Keyboard::frameEndUserInfoKey, QRect(0, 568 - height, 320, height)}});
}

// The height the bar is expected to give its box for a text, at font size 13 and the box's present
// width. It is rounded up, so a fractional line height never counts as fitting when it does not.
int fitting(QuestionCommentBar *bar, const QString &text)
{
    return qCeil(TextViewHeight::heightForString(text, 13, bar->speakInput->width()));
}

} // namespace

class TestCommentBar : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and again before each data row, so a user id stored by one row is not
    // meant to be seen by the next, and every row starts at the same fixed time.
    void init()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
    }
    // Runs even after a failed check, so the clock is not left in manual mode.
    void cleanup() { platform::Clock::instance().setManual(false); }

    void theBarStandsAtThePageBottom()
    {
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        // At width 320 the measures are unscaled. The rule, the box and the button all end at 37,
        // which is 5 above the bar's bottom: 36 + 1, 7 + 30 and 7 + 30. Across, the box ends at
        // 260, the button starts at 270 and ends at 310, leaving 10 at the right.
        QCOMPARE(bar->barView->geometry(), QRect(0, stage.bottom() - 42, 320, 42));
        QCOMPARE(bar->underline->geometry(), QRect(10, 36, 250, 1));
        QCOMPARE(bar->speakInput->geometry(), QRect(10, 7, 250, 30));
        QCOMPARE(bar->sendBtn->geometry(), QRect(270, 7, 40, 30));
        QCOMPARE(bar->barView->backgroundColor(), QColor("#fbfbfb"));
        QCOMPARE(bar->underline->backgroundColor(), QColor("#d0d0d0"));
        QCOMPARE(bar->speakInput->placeholder(), QStringLiteral("我也说一句"));
        QCOMPARE(bar->speakInput->placeholderColor(), QColor("#999999"));
        QCOMPARE(bar->speakInput->tintColor(), QColor("#666666"));
        QCOMPARE(bar->sendBtn->title(), QStringLiteral("发送"));
        QCOMPARE(bar->sendBtn->backgroundColor(), QColor("#ececec"));
        QCOMPARE(bar->sendBtn->titleColor(), QColor("#666666"));
        // The bar is the page's last child, above everything else on it.
        QCOMPARE(stage.page->view()->children().last(), bar->barView);
        testsupport::saveScreen(stage.window.get(), "commentbar_empty");

        int sends = 0;
        bar->onSend = [&sends] {
            ++sends;
        };
        QTest::mouseClick(bar->sendBtn, Qt::LeftButton);
        QCOMPARE(sends, 1);
    }

    // The bar grows upwards with its text: box f and bar f + 10 up to 80, then 80 and 90.
    void theBarGrowsUpToEighty_data()
    {
        QTest::addColumn<QSize>("screen");
        // The two widths give scale factors of 1 and 375/320. The second makes the measures
        // fractional, which is where rounding can go wrong: 80 becomes 93.75 and is drawn as 94.
        QTest::newRow("k 1") << QSize(320, 568);
        QTest::newRow("k 375/320") << QSize(375, 667);
    }
    void theBarGrowsUpToEighty()
    {
        QFETCH(QSize, screen);
        Stage stage(screen);
        QuestionCommentBar *bar = stage.bar();
        const int eighty = qRound(Screen::w(80));
        // The last text that fits within 80 and the first past it.
        QString text = QStringLiteral("一");
        QString within;
        // Adds a line at a time. On leaving the loop `within` is the tallest text still under the
        // limit and `text` is one line longer, so the two checks below stand on either side of the
        // cap.
        while (fitting(bar, text) <= Screen::w(80)) {
            within = text;
            text += QStringLiteral("\n一");
        }
        // setPlainText() emits textChanged, which is what makes the bar measure itself. setText()
        // would not do here, since it leaves the heights alone.
        bar->speakInput->setPlainText(within);
        const int f = fitting(bar, within);
        QVERIFY(f <= Screen::w(80));
        QCOMPARE(bar->boxHeight(), f);
        QCOMPARE(bar->speakInput->height(), f);
        QCOMPARE(bar->barView->height(), f + qRound(Screen::w(10)));
        // QRect::bottom() is the last row inside the rectangle, one less than top plus height, so
        // 1 is added to get the edge. The same correction is used throughout.
        QCOMPARE(bar->barView->geometry().bottom() + 1, stage.bottom());

        bar->speakInput->setPlainText(text);
        QCOMPARE(bar->speakInput->height(), eighty);
        // The capped height is 90 scaled and rounded as a whole, not the sum of its parts. At 375
        // wide that is 105.47, so 105, while 94 for the box plus 12 for the margin would give 106.
        QCOMPARE(bar->barView->height(), qRound(Screen::w(90)));
        // The bottom stays; the underline and the button keep their places at it.
        QCOMPARE(bar->barView->geometry().bottom() + 1, stage.bottom());
        QCOMPARE(bar->sendBtn->geometry().bottom() + 1,
                 bar->barView->height() - qRound(Screen::w(5)));
        QCOMPARE(bar->underline->geometry().bottom() + 1,
                 bar->barView->height() - qRound(Screen::w(5)));
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("commentbar_tall_%1").arg(QTest::currentDataTag()));

        // A short text shrinks it again, below the first 42.
        bar->speakInput->setPlainText(QString());
        QCOMPARE(bar->boxHeight(), fitting(bar, QString()));
    }

    void theKeyboardCarriesTheBar_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("lift");
        const QString show = Keyboard::willShowNotification;
        const QString hide = Keyboard::willHideNotification;
        // Each row is a series of notifications with the lift expected at the end. The height
        // counts only for a show, and only when it is not 0: a show of 0 leaves an earlier lift of
        // 216 alone, while a hide brings the bar down to 0 even if it reports 216.
        QTest::newRow("show") << QStringList {show} << QList<int> {216} << 216;
        QTest::newRow("show of height 0") << QStringList {show} << QList<int> {0} << 0;
        QTest::newRow("show then 0") << QStringList {show, show} << QList<int> {216, 0} << 216;
        QTest::newRow("show then hide") << QStringList {show, hide} << QList<int> {216, 0} << 0;
        QTest::newRow("hide with a height")
            << QStringList {show, hide} << QList<int> {216, 216} << 0;
    }
    void theKeyboardCarriesTheBar()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<int>, heights);
        QFETCH(int, lift);
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        bar->startObservingKeyboard();
        for (int i = 0; i < names.size(); ++i) {
            // The expected message must be registered before the post that causes it, and QtTest
            // fails the test if it does not come. So this also checks that the height is logged
            // for hides and zero heights, with six decimals.
            QTest::ignoreMessage(
                QtInfoMsg,
                qPrintable(QStringLiteral("键盘高度：%1").arg(double(heights[i]), 0, 'f', 6)));
            postKeyboard(names[i], heights[i]);
            Stage::settle();
        }
        QCOMPARE(bar->lift(), lift);
        QCOMPARE(bar->barView->geometry().bottom() + 1, stage.bottom() - lift);

        // Not observed any more: nothing moves.
        bar->stopObservingKeyboard();
        // A height of 100 matches no row's final lift, so a bar that still listened would be seen
        // to move.
        postKeyboard(Keyboard::willShowNotification, 100);
        Stage::settle();
        QCOMPARE(bar->lift(), lift);
    }

    void theMoveTakesAFifthOfASecond()
    {
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        bar->startObservingKeyboard();
        QTest::ignoreMessage(QtInfoMsg, "键盘高度：216.000000");
        postKeyboard(Keyboard::willShowNotification, 216);
        // At 100 ms the bar must be strictly between its two ends, which rules out a jump; at 250
        // ms in all it must have arrived.
        Stage::settle(100);
        QVERIFY(bar->lift() > 0 && bar->lift() < 216);
        Stage::settle(150);
        QCOMPARE(bar->lift(), 216);
    }

    // A bar that shows only with the keyboard: hidden from the start, brought over the views
    // added after it as the keyboard rises (also when it reports no height), hidden as it
    // falls, and moved as any bar is.
    void theBarCanShowOnlyWithTheKeyboard()
    {
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        QVERIFY(!bar->showsWithKeyboard());
        bar->setShowsWithKeyboard(true);
        QVERIFY(bar->barView->isHidden());
        QWidget *v = stage.page->view();
        // Fills the page and is added after the bar, so it lies above it. Without such a cover the
        // test could not tell whether the bar is raised when it appears.
        auto *cover = new platform::View(v);
        cover->setGeometry(v->rect());
        cover->show();
        auto barOnTop = [&] {
            // childAt() gives the topmost visible widget at a point, and the deepest one, so a hit
            // on a control inside the bar counts too. The point lies just inside the bar's lower
            // left corner and follows the bar as it is lifted.
            QWidget *hit = v->childAt(QPoint(1, bar->barView->geometry().bottom() - 1));
            return hit == bar->barView || bar->barView->isAncestorOf(hit);
        };

        bar->startObservingKeyboard();
        QTest::ignoreMessage(QtInfoMsg, "键盘高度：0.000000");
        postKeyboard(Keyboard::willShowNotification, 0);
        // Checked before the clock moves: the bar must appear with the notification itself, not at
        // the end of the animation.
        QVERIFY(bar->barView->isVisible());
        QVERIFY(barOnTop());
        Stage::settle();
        QCOMPARE(bar->lift(), 0);
        QTest::ignoreMessage(QtInfoMsg, "键盘高度：216.000000");
        postKeyboard(Keyboard::willShowNotification, 216);
        Stage::settle();
        QCOMPARE(bar->lift(), 216);
        QVERIFY(barOnTop());
        QTest::ignoreMessage(QtInfoMsg, "键盘高度：216.000000");
        postKeyboard(Keyboard::willHideNotification, 216);
        // Hiding is immediate as well. The lift still runs back to 0 behind it, so the next show
        // starts from the page bottom.
        QVERIFY(bar->barView->isHidden());
        Stage::settle();
        QCOMPARE(bar->lift(), 0);

        bar->stopObservingKeyboard();
        postKeyboard(Keyboard::willShowNotification, 216);
        QVERIFY(bar->barView->isHidden());
    }

    // A paste past 2000 units is cut without coming back to the handler: the bar keeps its
    // heights until the next keystroke; a pair is never split.
    void aLongPasteIsCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kept");
        const QString emoji = QStringLiteral("\U0001F600");
        QTest::newRow("2000 stays") << QString(2000, 'a') << 2000;
        QTest::newRow("2500 cut") << QString(2500, QChar(0x4e00)) << 2000;
        // The emoji takes two UTF-16 units, at positions 1999 and 2000. A cut at 2000 would keep
        // only its first half, so the whole pair goes and 1999 units stay.
        QTest::newRow("pair across the cut") << QString(1999, 'a') + emoji << 1999;
    }
    void aLongPasteIsCut()
    {
        QFETCH(QString, text);
        QFETCH(int, kept);
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        const int before = bar->barView->height();
        QSignalSpy changes(bar->speakInput, &QPlainTextEdit::textChanged);
        // This puts the whole text into the document at once, so the cut has to happen in the
        // change handler. Pastes through paste() are cut earlier and have their own test below.
        bar->speakInput->setPlainText(text);
        QCOMPARE(bar->text().size(), kept);
        QCOMPARE(bar->text(), text.left(kept));
        // One signal for the text set here and none for the cut. A second one would mean that the
        // handler had been entered again by its own change.
        QCOMPARE(changes.size(), 1);
        if (text.size() > QuestionCommentBar::maxTextLength) {
            QCOMPARE(bar->barView->height(), before);
            // The next keystroke measures again.
            bar->speakInput->moveCursor(QTextCursor::End);
            bar->speakInput->setFocus();
            QTest::keyClick(bar->speakInput, Qt::Key_Backspace);
            // After the backspace 1999 or 1998 units are left, still far more than fits, so the
            // new measurement ends at the capped height.
            QCOMPARE(bar->barView->height(), qRound(Screen::w(90)));
        }
    }

    // A paste is cut before the box lays it out, wherever the cursor stands.
    void aPasteIsCutBeforeItIsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        const QString mb(1 << 20, 'x');
        QTest::newRow("1 MB into nothing") << QString() << 0 << mb << mb.left(2000);
        // The limit applies to the resulting text, not just to the paste: "a" and 1999 pasted
        // characters make 2000, and the "b" that stood after the cursor falls off the end.
        QTest::newRow("1 MB in the middle")
            << QStringLiteral("ab") << 1 << mb << QStringLiteral("a") + mb.left(1999);
        QTest::newRow("within the limit")
            << QStringLiteral("ab") << 2 << QStringLiteral("cd") << QStringLiteral("abcd");
        // One unit of room is left and the pair needs two, so nothing of the paste goes in.
        QTest::newRow("pair across the cut")
            << QString(1999, 'a') << 1999 << QStringLiteral("😀") << QString(1999, 'a');
    }
    void aPasteIsCutBeforeItIsShown()
    {
        QFETCH(QString, typed);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        bar->setText(typed);
        // textCursor() returns a copy, so moving it has no effect on the box until it is set back.
        QTextCursor at = bar->speakInput->textCursor();
        at.setPosition(cursor);
        bar->speakInput->setTextCursor(at);
        QGuiApplication::clipboard()->setText(pasted);
        // The box lays out whatever its document holds: it never holds the whole paste.
        int mostAdded = 0;
        connect(bar->speakInput->document(), &QTextDocument::contentsChange, bar,
                [&mostAdded](int, int, int added) { mostAdded = std::max(mostAdded, added); });
        bar->speakInput->paste();
        QCOMPARE(bar->text(), shown);
        // The one extra character allows for the closing paragraph separator, which Qt may count
        // as added. For the first row the bound is 2001, against 1048576 characters on the
        // clipboard.
        QVERIFY2(mostAdded <= int(shown.size()) + 1,
                 qPrintable(QString("the box held %1 characters of the paste").arg(mostAdded)));
    }

    // A refusing page keeps the keyboard down and is asked once per attempt.
    void aRefusedFocusKeepsTheKeyboardDown()
    {
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        int asked = 0;
        bool allow = false;
        // The handler reads `allow` by reference, so changing the variable later changes the
        // answer without installing a new handler.
        bar->shouldBeginEditing = [&] {
            ++asked;
            return allow;
        };
        // The click goes to the viewport, since that is the child of a QPlainTextEdit which
        // receives the mouse.
        QTest::mouseClick(bar->speakInput->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(!bar->speakInput->hasFocus());
        QVERIFY(!Keyboard::shared().isVisible());

        allow = true;
        QTest::mouseClick(bar->speakInput->viewport(), Qt::LeftButton);
        QCOMPARE(asked, 2);
        QVERIFY(bar->speakInput->hasFocus());
        QVERIFY(Keyboard::shared().isVisible());
        // The keyboard is shared by all tests, so it is put down here and does not stay up for the
        // next one.
        Keyboard::resignFirstResponder(bar->speakInput);
    }

    // The live bar: the voice switch, the rule at 50 and 210 wide, the box at 53 and 205
    // wide, and the hold-to-talk bar under it; the course bar has neither switch.
    void theLiveBarHasBothBars_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("320x568") << QSize(320, 568);
        QTest::newRow("375x667") << QSize(375, 667);
    }
    void theLiveBarHasBothBars()
    {
        QFETCH(QSize, screen);
        Stage stage(screen, QuestionCommentBar::Look::live());
        QuestionCommentBar *bar = stage.bar();
        // Scales and rounds each number by itself, as a design rectangle for a 320 wide screen.
        // Callers pass 0 for y and then translate, because the controls are placed from the bar's
        // bottom and not from its top.
        auto r = [](qreal x, qreal y, qreal w, qreal h) {
            return QRect(qRound(Screen::w(x)), qRound(Screen::w(y)), qRound(Screen::w(w)),
                         qRound(Screen::w(h)));
        };
        const int barH = qRound(Screen::w(42));
        // The common lower edge of the controls, measured inside the bar: 42 - 5 = 37 at width
        // 320, and 49 - 6 = 43 at 375.
        const int bottom = barH - qRound(Screen::w(5));
        auto near = [](const QRect &got, const QRect &want) {
            // A rounded right inset may move a right edge by one point.
            return qAbs(got.x() - want.x()) <= 1 && qAbs(got.y() - want.y()) <= 1
                && qAbs(got.width() - want.width()) <= 1 && qAbs(got.height() - want.height()) <= 1;
        };
        QCOMPARE(bar->barView->geometry(), QRect(0, stage.bottom() - barH, screen.width(), barH));
        QVERIFY(bar->voiceBtn);
        // The tags double as the argument of change(), shouldChange and onChange: 300 asks for the
        // hold-to-talk bar and 301 for the input bar.
        QCOMPARE(platform::ViewHelpers::tag(bar->voiceBtn), 300);
        QCOMPARE(bar->voiceBtn->geometry().bottom() + 1, bottom);
        QVERIFY(near(bar->voiceBtn->geometry(),
                     r(10, 0, 33, 33).translated(0, bottom - qRound(Screen::w(33)))));
        QVERIFY2(near(bar->underline->geometry(),
                      QRect(qRound(Screen::w(50)), bottom - 1, qRound(Screen::w(210)), 1)),
                 qPrintable(QDebug::toString(bar->underline->geometry())));
        QVERIFY2(near(bar->speakInput->geometry(),
                      QRect(qRound(Screen::w(53)), bottom - qRound(Screen::w(30)),
                            qRound(Screen::w(205)), qRound(Screen::w(30)))),
                 qPrintable(QDebug::toString(bar->speakInput->geometry())));
        QVERIFY(near(bar->sendBtn->geometry(),
                     r(270, 0, 40, 30).translated(0, bottom - qRound(Screen::w(30)))));

        QVERIFY(bar->barview2);
        QVERIFY(bar->barview2->isHidden());
        // The second bar has the same place as the first although it is hidden, so an exchange of
        // the two needs no layout.
        QCOMPARE(bar->barview2->geometry(), QRect(0, stage.bottom() - barH, screen.width(), barH));
        QCOMPARE(bar->barview2->backgroundColor(), QColor("#fbfbfb"));
        QCOMPARE(platform::ViewHelpers::tag(bar->keyboardBtn), 301);
        QVERIFY(near(bar->keyboardBtn->geometry(),
                     r(10, 0, 33, 33).translated(0, bottom - qRound(Screen::w(33)))));
        QVERIFY(near(bar->talkBtn->geometry(),
                     r(53, 0, 257, 33).translated(0, bottom - qRound(Screen::w(33)))));
        QCOMPARE(bar->talkBtn->title(), QStringLiteral("按住说话"));
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("commentbar_live_%1").arg(QTest::currentDataTag()));

        // The bar grows with its text; the switch keeps to its bottom.
        bar->speakInput->setPlainText(QStringLiteral("一\n二\n三"));
        QCOMPARE(bar->voiceBtn->geometry().bottom() + 1,
                 bar->barView->height() - qRound(Screen::w(5)));

        // A second stage beside the first. It uses the same size because the screen size is
        // global, and a different one would change the scale under the first bar as well.
        Stage course(screen);
        QVERIFY(!course.bar()->voiceBtn);
        QVERIFY(!course.bar()->barview2);
    }

    // The switches exchange the bars; a refusing page keeps both as they are. The keyboard
    // goes with the voice switch, and only the input bar rides on it.
    void theSwitchesExchangeTheBars()
    {
        Stage stage(QSize(320, 568), QuestionCommentBar::Look::live());
        QuestionCommentBar *bar = stage.bar();
        QList<int> asked;
        QList<int> told;
        bool allow = false;
        bar->shouldChange = [&](int tag) {
            asked << tag;
            return allow;
        };
        bar->onChange = [&](int tag) {
            told << tag;
        };
        // A refusal must stop the switch completely: the question is asked with the button's tag,
        // but onChange is not told and neither bar changes.
        QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
        QCOMPARE(asked, QList<int>({300}));
        QVERIFY(told.isEmpty());
        QVERIFY(!bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());

        allow = true;
        // Brings the keyboard up first, so that the switch has a focus to take away. The bar does
        // not observe the keyboard yet, so it stays at the page bottom.
        bar->speakInput->setFocus();
        QVERIFY(Keyboard::shared().isVisible());
        QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
        QCOMPARE(told, QList<int>({300}));
        QVERIFY(bar->barView->isHidden());
        QVERIFY(!bar->barview2->isHidden());
        QVERIFY(!bar->speakInput->hasFocus());
        QVERIFY(!Keyboard::shared().isVisible());

        bar->startObservingKeyboard();
        QTest::ignoreMessage(QtInfoMsg, "键盘高度：216.000000");
        postKeyboard(Keyboard::willShowNotification, 216);
        Stage::settle();
        // The hold-to-talk bar stays down although the keyboard rises. The hidden input bar takes
        // the lift all the same, which is why it stands 216 up as soon as it is switched back
        // below.
        QCOMPARE(bar->barview2->geometry().bottom() + 1, stage.bottom());

        QTest::mouseClick(bar->keyboardBtn, Qt::LeftButton);
        QCOMPARE(told, QList<int>({300, 301}));
        QVERIFY(!bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());
        QCOMPARE(bar->barView->geometry().bottom() + 1, stage.bottom() - 216);
    }

    // What the finger does on the hold-to-talk button: down; a still lift is touch up
    // inside; a move is a pan in page coordinates, its lift the pan's end and nothing else.
    void theTalkButtonReportsTheFinger()
    {
        Stage stage(QSize(320, 568), QuestionCommentBar::Look::live());
        QuestionCommentBar *bar = stage.bar();
        // Shows the hold-to-talk bar directly, without a click on the voice switch, so the button
        // can receive the mouse.
        bar->change(300);
        QSignalSpy pressed(bar, &QuestionCommentBar::talkPressed);
        QSignalSpy panned(bar, &QuestionCommentBar::talkPanned);
        QSignalSpy inside(bar, &QuestionCommentBar::talkReleasedInside);
        QWidget *talk = bar->talkBtn;
        const QPoint centre = talk->rect().center();

        QTest::mousePress(talk, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(talk, Qt::LeftButton, {}, centre);
        QCOMPARE(pressed.size(), 1);
        QCOMPARE(inside.size(), 1);
        QCOMPARE(panned.size(), 0);

        QTest::mousePress(talk, Qt::LeftButton, {}, centre);
        // The move ends well above the button, which is about 33 high. The pan has to go on
        // outside it, and the lift there must not count as released inside.
        QTest::mouseMove(talk, centre + QPoint(0, -100));
        QTest::mouseRelease(talk, Qt::LeftButton, {}, centre + QPoint(0, -100));
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(inside.size(), 1);
        // At least one report for the move and one for the lift; the number of moves in between is
        // left open. The flag that goes with each point is true only for the lift, so a listener
        // can take it as the single end of the pan.
        QVERIFY(panned.size() >= 2);
        const QPoint expected = talk->mapTo(stage.page->view(), centre + QPoint(0, -100));
        QCOMPARE(panned.last().at(0).toPoint(), expected);
        QCOMPARE(panned.last().at(1).toBool(), true);
        for (int i = 0; i + 1 < panned.size(); ++i)
            QCOMPARE(panned.at(i).at(1).toBool(), false);
    }

    void setTextRunsNoHandler()
    {
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        QSignalSpy changes(bar->speakInput, &QPlainTextEdit::textChanged);
        bar->setText(QStringLiteral("@小林 :"));
        QCOMPARE(bar->text(), QStringLiteral("@小林 :"));
        // Unlike setPlainText(), setText() is silent: textChanged is not emitted, so the bar is
        // not measured again and keeps its 42.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(bar->barView->height(), 42);
    }

    // A question row is the user's own when it answers him or he asked it; the rows carry
    // the question's own id as `return_id`, so the asker's id has to tell it too.
    void ownQuestionsAreRefused_data()
    {
        QTest::addColumn<QVariant>("askerId");
        QTest::addColumn<QVariant>("returnId");
        QTest::addColumn<bool>("refused");
        QTest::newRow("asked by him") << QVariant("7") << QVariant("31") << true;
        // The id may arrive as a number or as a string, and 7 must match the stored "7" either
        // way.
        QTest::newRow("asked by him, id a number") << QVariant(7) << QVariant("31") << true;
        QTest::newRow("answers him") << QVariant("9") << QVariant("7") << true;
        QTest::newRow("another's") << QVariant("9") << QVariant("31") << false;
        QTest::newRow("another's, no asker") << QVariant() << QVariant("31") << false;
    }
    void ownQuestionsAreRefused()
    {
        QFETCH(QVariant, askerId);
        QFETCH(QVariant, returnId);
        QFETCH(bool, refused);
        // The signed-in user for all rows is "7". It is stored before the reply is tried, since
        // the bar gets it from the defaults and not from an argument.
        platform::UserDefaults::standard().setObject(QString("7"),
                                                     QString(DefaultsKeys::vy_userid));
        Stage stage;
        QuestionCommentBar *bar = stage.bar();
        bar->setText(QStringLiteral("打了一半"));
        QVariantMap row {{"return_id", returnId},
                         {"return_user_id", "101"},
                         {"nickname", QStringLiteral("问者")}};
        // An invalid value means that the key is left out of the row altogether, which must not be
        // taken for the user's own question.
        if (askerId.isValid())
            row.insert("user_id", askerId);
        // Starting values that occur nowhere in the rows, so a refused reply that still wrote to
        // either of them would show.
        QString returnTo = "0";
        QString returnUser = "55";
        // True means that the reply was started. In that case the box, `returnTo` and `returnUser`
        // change together; on a refusal none of them do, and a toast on the given view says why.
        QCOMPARE(bar->replyTo(row, stage.page->view(), &returnTo, &returnUser), !refused);

        QStringList toasts;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(stage.page->view()))
            toasts << hud->labelText();
        if (refused) {
            QCOMPARE(toasts, QStringList {QStringLiteral("亲不能回复自己")});
            QCOMPARE(bar->text(), QStringLiteral("打了一半"));
            QCOMPARE(returnTo, QString("0"));
            QCOMPARE(returnUser, QString("55"));
        } else {
            QVERIFY(toasts.isEmpty());
            // Starting a reply replaces the half-typed text with the mention instead of adding to
            // it.
            QCOMPARE(bar->text(), QStringLiteral("@问者 :"));
            QCOMPARE(returnTo, QString("31"));
            QCOMPARE(returnUser, QString("101"));
        }
    }
};

// Supplies main() with the application object that the widgets and the clipboard need. The test
// class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestCommentBar)
#include "tst_commentbar.moc"
