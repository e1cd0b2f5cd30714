/*
 * Runs the feedback screen in a window against a loopback server and checks what it lists, stores,
 * sends and shows. The Advice fixture signs in user 7 and opens the screen in a second step,
 * because stored messages and server replies have to be in place before it loads. A sent message
 * takes two paths: it is stored and listed at once, and it is posted to the server, where a
 * failure brings a toast but does not take the message back. Waits for replies use real time,
 * while toasts, animations and timeouts follow the clock.
 */
#include "../feed/FeedFixture.h"

#include "QueueIdle.h"
#include "ReplyRows.h"

#include "common/V5MessModel.h"
#include "platform/core/PendingWork.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "usercentre/V5AdviceViewController.h"
#include "usercentre/V5adviceTableViewCell.h"
#include "usercentre/core/FeedbackStore.h"

#include "platform/ui/Application.h"

using namespace feedtest;
using platform::IndexPath;
using platform::Screen;

namespace {

// The request path, used both to set the server's reply and to pick out the requests that arrived.
const QString kFeedback = QStringLiteral("FeedBack/Information");

// Holds the stage and the screen of one test. `advice` is null until open() has run, so the other
// helpers must be called after it.
struct Advice
{
    Stage stage;
    V5AdviceViewController *advice = nullptr;

    Advice() { stage.signIn("7"); }
    void open(const QSize &points = QSize(375, 667))
    {
        // A plain screen lies at the bottom, so the feedback screen is pushed as it would be in
        // use and can be covered and uncovered.
        stage.show(new platform::ViewController, points);
        // The screens' first style change would otherwise lay out a view not yet in the
        // window.
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        advice = new V5AdviceViewController;
        stage.nav->pushViewController(advice, false);
        Stage::settle();
        stage.window->activateWindow();
        // Keyboard focus needs an active window; without this wait the focus and keyboard checks
        // could fail at random.
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
    }
    // The texts in the order of the screen's own data, not read from the database, so a test can
    // tell listing from storing.
    QStringList listed() const
    {
        QStringList out;
        for (const V5MessModel &m : advice->dataArray())
            out << m.content;
        return out;
    }
    void send(const QString &text)
    {
        // The input gets the focus first, so that a test can see sending take it away.
        advice->speakInput()->setFocus();
        advice->speakInput()->setPlainText(text);
        QTest::mouseClick(advice->barView()->findChild<platform::Button *>("sendBtn"),
                          Qt::LeftButton);
    }
    void waitForReplies()
    {
        // Counts the open requests of this screen and runs the event loop until there are none.
        // One more round of events follows for what the last reply queued.
        QTRY_COMPARE(platform::PendingWork::instance().count(advice), 0);
        QCoreApplication::processEvents();
    }
    QStringList toasts() const
    {
        QStringList out;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(advice->view()))
            out << hud->labelText();
        return out;
    }
};

// Saves through the model and not through FeedbackStore::add, so the time is kept as given. Two
// calls with the same second would replace one another, as the time is the key.
void store(const QString &user, const QString &content, qint64 seconds)
{
    V5MessModel m;
    m.userid = user;
    m.content = content;
    m.time = QString::number(seconds);
    QVERIFY(m.saveToDB());
}

} // namespace

class TestAdvice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theConversationOfTheUserOpensOldestFirst()
    {
        Advice a;
        store("7", "第一条", 1'690'000'000);
        // Lies between the two messages of user 7 in time, so a missing user filter would show it
        // in the middle of the list.
        store("8", "别人的", 1'690'000'001);
        store("7", "第二条：界面能不能再暗一点？晚上看视频的时候太亮了，眼睛有点受不了。",
              1'690'000'002);
        a.open();
        QCOMPARE(
            a.listed(),
            QStringList({"第一条",
                         "第二条：界面能不能再暗一点？晚上看视频的时候太亮了，眼睛有点受不了。"}));
        platform::TableView *table = a.advice->tableV();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        auto *greeting = table->tableHeaderView()->findChild<platform::Label *>("greetingLabel");
        QCOMPARE(greeting->text(), V5AdviceViewController::greeting());
        auto *cell = qobject_cast<V5adviceTableViewCell *>(
            table->cellForRowAtIndexPath(IndexPath::forRow(0)));
        QCOMPARE(cell->content()->text(), QString("第一条"));
        // The bubble's right edge stands at 260 units whatever the text.
        for (int row = 0; row < 2; ++row) {
            auto *c = qobject_cast<V5adviceTableViewCell *>(
                table->cellForRowAtIndexPath(IndexPath::forRow(row)));
            // QRect::right() is the last pixel inside, hence the + 1. The tolerance allows for the
            // rounding of position and width to whole pixels.
            QVERIFY(qAbs(c->qipao()->geometry().right() + 1 - Screen::w(260)) <= 1.5);
        }
        Stage::settle();
        testsupport::saveScreen(a.stage.window.get(), "profile_advice");
    }

    void bubblesGrowWithTheTextUpToTheirWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::newRow("short") << "好" << false;
        QTest::newRow("long") << QString("一段很长的建议").repeated(12) << true;
        QTest::newRow("line breaks") << "一\n二\n三" << true;
    }
    void bubblesGrowWithTheTextUpToTheirWidth()
    {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        Advice a;
        a.open();
        const QSize size = V5adviceTableViewCell::currentSize(text, 14);
        QVERIFY(size.width() <= qRound(Screen::w(200)));
        // The height of a single character stands for one line of text.
        const int oneLine = V5adviceTableViewCell::currentSize(text.left(1), 14).height();
        // One and a half lines divide the cases: with a line of 17 pixels the limit is 25, so one
        // line stays below it and two lines, 34, are above.
        QCOMPARE(size.height() > oneLine * 3 / 2, wraps);

        V5adviceTableViewCell cell;
        cell.setDic({{"content", text}});
        // The row is 30 units taller than the text and the bubble 20, which leaves 10 units of the
        // row outside the bubble.
        QCOMPARE(cell.height(), size.height() + qRound(Screen::w(30)));
        QCOMPARE(cell.qipao()->width(), size.width() + qRound(Screen::w(25)));
        QCOMPARE(cell.qipao()->height(), size.height() + qRound(Screen::w(20)));
        // The label is inset 10 units on either side, 20 of the 25 the bubble adds, so it is about
        // 5 units wider than the measured text.
        QCOMPARE(
            cell.content()->geometry(),
            cell.qipao()->geometry().adjusted(qRound(Screen::w(10)), 0, -qRound(Screen::w(10)), 0));
        // The static height is worked out from the text with no cell at hand, so it must agree
        // with a cell that was really filled.
        QCOMPARE(V5adviceTableViewCell::rowHeight(text), cell.height());
    }

    void sendingStoresListsAndSends_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("words") << "希望能加一个夜间模式";
        // Spaces count as a message and are sent untrimmed, unlike an empty input.
        QTest::newRow("spaces only") << "   ";
        QTest::newRow("line breaks") << "第一行\n第二行";
    }
    void sendingStoresListsAndSends()
    {
        QFETCH(QString, text);
        Advice a;
        // Code 1901 is the answer the screen takes as success; 1902 further down is a failing one.
        a.stage.server->setReply(kFeedback, LoopbackServer::envelope(1901, "感谢您的反馈"));
        store("7", "以前的", 1'690'000'000);
        a.open();
        // Read before sending. The clock stands still meanwhile, so the stored time can be
        // compared exactly.
        const auto now = qint64(platform::Clock::instance().timeIntervalSince1970());
        a.send(text);
        // Checked before any reply is awaited: the message is listed at once and does not depend
        // on the server.
        QCOMPARE(a.listed(), QStringList({"以前的", text}));
        QVERIFY(a.advice->speakInput()->text().isEmpty());
        QVERIFY(!a.advice->speakInput()->hasFocus());
        a.waitForReplies();
        const wire::WireRequest r = a.stage.server->last();
        QCOMPARE(r.path, kFeedback);
        QCOMPARE(r.params, QVariantMap({{"user_id", "7"}, {"content", text}}));
        QVERIFY(a.toasts().isEmpty());
        const auto stored = FeedbackStore::conversation("7");
        QCOMPARE(stored.last().time, QString::number(now));
    }

    void anEmptyInputSendsNothing()
    {
        Advice a;
        a.open();
        a.send("");
        Stage::settle();
        QVERIFY(a.listed().isEmpty());
        // A request still waiting in the queue would not be counted yet, so the queue must be idle
        // before 0 means anything.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(a.stage.server->count(), 0);
    }

    void twoMessagesOfOneSecondAreBothKept()
    {
        Advice a;
        a.stage.server->setReply(kFeedback, LoopbackServer::envelope(1901, "ok"));
        a.open();
        const auto now = qint64(platform::Clock::instance().timeIntervalSince1970());
        a.send("第一条");
        a.send("第二条");
        // Both messages are sent before a reply is awaited, so the second does not wait for the
        // first.
        QCOMPARE(a.listed(), QStringList({"第一条", "第二条"}));
        a.waitForReplies();
        QCOMPARE(a.stage.requestsOf(kFeedback).size(), 2);
        // The clock did not move: the second went to the next second.
        QStringList times;
        for (const V5MessModel &m : a.advice->dataArray())
            times << m.time;
        // The first message takes second `now`; the second finds it taken and moves to now + 1.
        QCOMPARE(times, QStringList({QString::number(now), QString::number(now + 1)}));
    }

    void aFailedSendShowsAToastAndKeepsTheMessage_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::newRow("failing code") << LoopbackServer::envelope(1902, "提交失败");
        QTest::newRow("HTML page") << LoopbackServer::html("<div>Internal Server Error</div>");
        // This reply never comes, so the request has to end by its timeout.
        QTest::newRow("no answer") << testsupport::stalledReply();
    }
    void aFailedSendShowsAToastAndKeepsTheMessage()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Advice a;
        a.stage.server->setReply(kFeedback, reply);
        a.open();
        a.send("收不到也要留着");
        if (reply.stall) {
            // The request must have reached the server before the clock moves; otherwise its
            // allowance would not be running yet and the jump would be lost.
            QTRY_VERIFY(a.stage.server->inFlight() > 0);
            // A form without a file has the longer allowance: 15 seconds.
            platform::Clock::instance().advance(15'500);
        }
        a.waitForReplies();
        // The three kinds of failure give the same toast, and one toast each.
        QCOMPARE(a.toasts(), QStringList {"发送失败"});
        QCOMPARE(a.listed(), QStringList {"收不到也要留着"});
        testsupport::saveScreen(a.stage.window.get(), "profile_advice_failed");
        // Moves the clock past the life of the toast.
        Stage::settle(2500);
        QTRY_VERIFY(a.toasts().isEmpty());
        // The message is in the database too, not just on the screen, so it is there when the
        // screen opens again.
        QCOMPARE(FeedbackStore::conversation("7").size(), 1);
    }

    void theInputBarRidesOnTheKeyboard()
    {
        Advice a;
        a.open();
        platform::View *bar = a.advice->barView();
        const int viewHeight = a.advice->view()->height();
        QCOMPARE(bar->geometry().bottom() + 1, viewHeight);
        QCOMPARE(bar->height(), qRound(Screen::w(42)));

        // In a Qt text view mouse events go to the viewport, so the click is aimed there and not
        // at the view itself.
        QTest::mouseClick(a.advice->speakInput()->viewport(), Qt::LeftButton);
        QVERIFY(platform::Keyboard::shared().isVisible());
        // The bar moves with an animation; the extra 50 ms make sure that its last step is done.
        Stage::settle(V5AdviceViewController::keyboardAnimationMs + 50);
        QCOMPARE(bar->geometry().bottom() + 1, viewHeight - platform::Keyboard::keyboardHeight);
        // In window coordinates the lower edge of the bar meets the upper edge of the keyboard,
        // without gap or overlap.
        QCOMPARE(bar->mapTo(a.stage.window.get(), QPoint(0, bar->height())).y(),
                 platform::Keyboard::shared().frame().top());
        testsupport::saveScreen(a.stage.window.get(), "profile_advice_keyboard");

        // A touch outside the input lets the keyboard and the bar go down.
        QTest::mouseClick(a.advice->view(), Qt::LeftButton, {}, QPoint(100, 100));
        // The keyboard is hidden at once, while the bar needs its animation to come down.
        QVERIFY(!platform::Keyboard::shared().isVisible());
        Stage::settle(V5AdviceViewController::keyboardAnimationMs + 50);
        QCOMPARE(bar->geometry().bottom() + 1, viewHeight);
    }

    void theInputHasItsRadiusAndTint()
    {
        Advice a;
        a.open();
        platform::PlaceholderTextView *input = a.advice->speakInput();
        QCOMPARE(input->cornerRadius(), qreal(qRound(Screen::w(5))));
        QCOMPARE(input->tintColor(), QColor(Qt::white));
        // The text keeps its own colour; the cursor takes the tint.
        QCOMPARE(input->palette().color(QPalette::Text), QColor("#666666"));
        // With a width of 0 Qt does not draw its own text cursor, so none appears beside the
        // tinted one.
        QCOMPARE(input->cursorWidth(), 0);
    }

    void theGreetingBubbleFollowsThePhone_data()
    {
        QTest::addColumn<QSize>("points");
        QTest::addColumn<int>("designHeight");
        // The phone of 320 by 568 alone has the taller bubble; a shorter one and a larger one both
        // have 60 units.
        QTest::newRow("568") << QSize(320, 568) << 80;
        QTest::newRow("480") << QSize(320, 480) << 60;
        QTest::newRow("667") << QSize(375, 667) << 60;
    }
    void theGreetingBubbleFollowsThePhone()
    {
        QFETCH(QSize, points);
        QFETCH(int, designHeight);
        Advice a;
        a.open(points);
        auto *bubble = a.advice->tableV()->tableHeaderView()->findChild<StretchImageView *>(
            "greetingBubble");
        QCOMPARE(bubble->height(), Screen::rect(0, 0, 220, designHeight).height());
        // The label is 10 units lower than its bubble: 70 in a bubble of 80, and 50 in one of 60.
        QCOMPARE(bubble->findChild<platform::Label *>("greetingLabel")->height(),
                 Screen::rect(0, 0, 200, designHeight - 10).height());
    }

    void theKeyboardIsOnlyWatchedWhileShown()
    {
        Advice a;
        a.open();
        auto &center = platform::NotificationCenter::defaultCenter();
        // Other objects may watch the keyboard too, so the test compares with this count and not
        // with a fixed number.
        const int shown = center.observerCount(platform::Keyboard::willShowNotification);
        a.stage.nav->pushViewController(new platform::ViewController, false);
        // Covered by another screen, the feedback screen must stop watching, or its bar would move
        // for a keyboard that belongs to the screen above.
        QCOMPARE(center.observerCount(platform::Keyboard::willShowNotification), shown - 1);
        a.stage.nav->popViewController(false);
        // Back to the same count: watching starts again exactly once, not once more for each
        // return.
        QCOMPARE(center.observerCount(platform::Keyboard::willShowNotification), shown);
    }
};

QTEST_MAIN(TestAdvice)
#include "tst_advice.moc"
