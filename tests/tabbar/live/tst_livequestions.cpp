#include "LiveFixture.h"

#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "usercentre/V3LoginViewController.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace livetest;
using platform::Keyboard;
using platform::Screen;

namespace {

QStringList toasts(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

QList<wire::WireRequest> puts(const Stage &stage)
{
    return stage.requestsOf(kPut);
}

// The "问答" page, where the input bar shows.
void toQuestions(Opened &o)
{
    o.live->footView()->setContentOffset(QPointF(o.live->footView()->width(), 0));
    Stage::settle();
}

void postKeyboard(const QString &name, int height)
{
    platform::NotificationCenter::defaultCenter().postNotification(
        name, {}, {{Keyboard::frameEndUserInfoKey, QRect(0, 568 - height, 320, height)}});
}

// Presses the send button and waits until the post and what it started have been answered.
void send(Opened &o)
{
    QTest::mouseClick(o.live->commentBar()->sendBtn, Qt::LeftButton);
    Stage::waitIdle();
}

QStringList keysOf(const QVariantMap &map)
{
    QStringList out = map.keys();
    out.sort();
    return out;
}

} // namespace

class tst_LiveQuestions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Neither bar at start; the "问答" page shows the input bar, the switches exchange it with
    // the hold-to-talk bar, leaving the page hides the input bar only; the guest table hides
    // it and closing the table shows it again.
    void bars()
    {
        Opened o(QSize(320, 568), "8");
        QuestionCommentBar *bar = o.live->commentBar();
        QWidget *view = o.live->view();
        QVERIFY(bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());
        QCOMPARE(bar->barView->parentWidget(), view);
        QCOMPARE(bar->barview2->parentWidget(), view);
        QCOMPARE(bar->barView->geometry(), QRect(0, view->height() - 42, 320, 42));
        QCOMPARE(bar->barview2->geometry(), QRect(0, view->height() - 42, 320, 42));
        QCOMPARE(bar->speakInput->geometry(), QRect(53, 7, 205, 30));
        QCOMPARE(bar->underline->geometry(), QRect(50, 36, 210, 1));
        QCOMPARE(bar->voiceBtn->geometry(), QRect(10, 4, 33, 33));
        QCOMPARE(bar->sendBtn->geometry(), QRect(270, 7, 40, 30));

        toQuestions(o);
        QVERIFY(!bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());
        o.save("livetab_questions_bar");

        QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
        QVERIFY(bar->barView->isHidden());
        QVERIFY(!bar->barview2->isHidden());
        o.save("livetab_questions_talkbar");
        QTest::mouseClick(bar->keyboardBtn, Qt::LeftButton);
        QVERIFY(!bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());

        QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
        o.live->footView()->setContentOffset(QPointF(100, 0));
        Stage::settle();
        QVERIFY(bar->barView->isHidden());
        QVERIFY(!bar->barview2->isHidden());
        QTest::mouseClick(bar->keyboardBtn, Qt::LeftButton);

        toQuestions(o);
        o.live->jiajiang();
        QVERIFY(bar->barView->isHidden());
        o.live->shouJia();
        QVERIFY(!bar->barView->isHidden());

        // Resized, the bars keep to the view's bottom.
        o.stage.window->resize(320, 600);
        Stage::settle();
        QCOMPARE(bar->barView->geometry().bottom() + 1, view->height());
        QCOMPARE(bar->barview2->geometry().bottom() + 1, view->height());
    }

    // A guest is sent to sign-in by the box, by either switch and by "发送" after a row tap
    // put a prefix in the box; nothing is posted and the bars stay as they were.
    void guestGate_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("box") << "box";
        QTest::newRow("voice switch") << "voice";
        QTest::newRow("send after a row tap") << "send";
    }
    void guestGate()
    {
        QFETCH(QString, action);
        Opened o;
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        if (action == "box") {
            QTest::mouseClick(bar->speakInput->viewport(), Qt::LeftButton);
            QVERIFY(!bar->speakInput->hasFocus());
            QVERIFY(!Keyboard::shared().isVisible());
        } else if (action == "voice") {
            QTest::mouseClick(bar->voiceBtn, Qt::LeftButton);
        } else {
            o.live->didSelectRowAtIndexPath(o.live->tabV(), {0, 1});
            QCOMPARE(bar->text(), QStringLiteral("@评论者2 :"));
            QCOMPARE(o.live->return_id(), QStringLiteral("2"));
            // The row tap's focus already asked the gate.
            Stage::settle();
            QVERIFY(qobject_cast<V3LoginViewController *>(o.nav()->topViewController()));
            o.nav()->popViewController(false);
            Stage::settle();
            QTest::mouseClick(bar->sendBtn, Qt::LeftButton);
        }
        Stage::settle();
        QVERIFY(qobject_cast<V3LoginViewController *>(o.nav()->topViewController()));
        QVERIFY(!bar->barView->isHidden());
        QVERIFY(bar->barview2->isHidden());
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(puts(o.stage).isEmpty());
    }

    // The keyboard lifts the input bar only, by its height; a height of 0 moves nothing; the
    // screen stops listening once it has gone.
    void keyboard_data()
    {
        QTest::addColumn<QList<int>>("shows");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<int>("lift");
        QTest::newRow("216") << QList<int> {216} << false << 216;
        QTest::newRow("0") << QList<int> {0} << false << 0;
        QTest::newRow("216 then 0") << QList<int> {216, 0} << false << 216;
        QTest::newRow("216 then hidden") << QList<int> {216} << true << 0;
    }
    void keyboard()
    {
        QFETCH(QList<int>, shows);
        QFETCH(bool, hide);
        QFETCH(int, lift);
        Opened o(QSize(320, 568), "8");
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        const int bottom = o.live->view()->height();
        for (int k : shows) {
            QTest::ignoreMessage(
                QtInfoMsg, qPrintable(QStringLiteral("键盘高度：%1").arg(double(k), 0, 'f', 6)));
            postKeyboard(Keyboard::willShowNotification, k);
            Stage::settle(300);
        }
        if (hide) {
            QTest::ignoreMessage(QtInfoMsg, "键盘高度：0.000000");
            postKeyboard(Keyboard::willHideNotification, 0);
            Stage::settle(300);
        }
        QCOMPARE(bar->barView->geometry().bottom() + 1, bottom - lift);
        QCOMPARE(bar->barview2->geometry().bottom() + 1, bottom);
        QCOMPARE(o.live->footView()->geometry().top(), 142);

        // Another screen on top: the keyboard is no business of this one.
        o.nav()->pushViewController(new V3LoginViewController, false);
        Stage::settle();
        postKeyboard(Keyboard::willShowNotification, 100);
        Stage::settle(300);
        QCOMPARE(bar->barView->geometry().bottom() + 1, bottom - lift);
    }

    // The body as the server reads it: before the details only the four known fields, after
    // them all seven; the text escaped; every value a JSON string.
    void bodyBeforeAndAfterDetails_data()
    {
        QTest::addColumn<bool>("details");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantMap>("expected");
        // The box keeps no carriage return of its own (a pasted one is a line break in it).
        const QString lines = QStringLiteral("第一行\n第二行\t完");
        const QString escaped = QStringLiteral("第一行*n0X86第二行*n0X84完");
        QTest::newRow("before the details")
            << false << lines
            << QVariantMap {
                   {"user_id", "8"}, {"content", escaped}, {"voice_time", ""}, {"type", "1"}};
        QTest::newRow("after the details")
            << true << lines
            << QVariantMap {{"user_id", "8"},   {"content", escaped},     {"voice_time", ""},
                            {"return_id", "0"}, {"return_user_id", "42"}, {"type", "1"},
                            {"demand_id", "7"}};
    }
    void bodyBeforeAndAfterDetails()
    {
        QFETCH(bool, details);
        QFETCH(QString, typed);
        QFETCH(QVariantMap, expected);
        Opened o(QSize(320, 568), "8", false);
        if (!details)
            o.server.live = LoopbackServer::envelope(1800, "失败");
        Stage::waitIdle();
        QCOMPARE(o.live->demand_id().isNull(), !details);
        toQuestions(o);
        o.live->commentBar()->setText(typed);
        send(o);
        const QList<wire::WireRequest> sent = puts(o.stage);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(keysOf(sent.first().params), keysOf(expected));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(sent.first().params.value(it.key()).typeId(), QMetaType::QString);
            QCOMPARE(sent.first().params.value(it.key()), it.value());
        }
    }

    // A row tap sets the target and the "@name :" prefix; it stays for every later send; a
    // send refreshes the questions from page 1, and the guest replies too while they show;
    // the box is emptied and the toast says so.
    void targetKeptAcrossSends()
    {
        Opened o(QSize(320, 568), "8");
        o.server.questionPages.insert(2, LoopbackServer::envelope(1203, {}, questionRows(11, 5)));
        o.server.guestPages.insert(2, LoopbackServer::envelope(2703, {}, questionRows(105, 2)));
        toQuestions(o);
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(o.live->page(), 2);
        QCOMPARE(o.live->questions().count(), 15);
        QuestionCommentBar *bar = o.live->commentBar();

        // A tap on a row in sight, through the table.
        o.live->tabV()->setContentOffset(QPointF(0, 0));
        Stage::settle();
        platform::TableViewCell *cell = o.live->tabV()->cellForRowAtIndexPath({0, 0});
        QVERIFY(cell && cell->isVisible());
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(cell->width() / 2, 10));
        Stage::settle();
        QCOMPARE(o.live->return_id(), QStringLiteral("1"));
        QCOMPARE(o.live->return_user_id(), QStringLiteral("77"));
        QCOMPARE(bar->text(), QStringLiteral("@评论者1 :"));
        QVERIFY(bar->speakInput->hasFocus());
        o.save("livetab_questions_reply");

        bar->speakInput->moveCursor(QTextCursor::End);
        bar->speakInput->insertPlainText(QStringLiteral("谢谢"));
        o.stage.server->clearRequests();
        send(o);
        QCOMPARE(puts(o.stage).size(), 1);
        QCOMPARE(puts(o.stage).first().params.value("content").toString(),
                 QStringLiteral("@评论者1 :谢谢"));
        QCOMPARE(puts(o.stage).first().params.value("return_id").toString(), "1");
        QCOMPARE(toasts(o.live->view()), QStringList {QStringLiteral("发送成功")});
        QCOMPARE(bar->text(), QString());
        QVERIFY(!bar->speakInput->hasFocus());
        // The emptied box is as tall as an empty line of its font, the bar 10 more.
        QCOMPARE(bar->barView->height(),
                 qCeil(TextViewHeight::heightForString(QString(), 13, bar->speakInput->width()))
                     + qRound(Screen::w(10)));
        QCOMPARE(o.stage.requestsOf(kQuestions).size(), 1);
        QCOMPARE(o.stage.requestsOf(kQuestions).first().arg("page"), QStringLiteral("1"));
        QVERIFY(o.stage.requestsOf(kGuests).isEmpty());
        QCOMPARE(o.live->page(), 1);
        QCOMPARE(idsOf(o.live->questions()), range(1, 10));

        // The next question answers the same row; with the guest replies open both lists
        // start again.
        o.live->jiajiang();
        tabtest::pullUp(o.live->JBTable());
        Stage::waitIdle();
        QCOMPARE(o.live->page1(), 2);
        o.stage.server->clearRequests();
        bar->setText(QStringLiteral("还有一问"));
        send(o);
        QCOMPARE(puts(o.stage).first().params.value("return_id").toString(), "1");
        QCOMPARE(puts(o.stage).first().params.value("return_user_id").toString(), "77");
        QCOMPARE(o.stage.requestsOf(kQuestions).size(), 1);
        QCOMPARE(o.stage.requestsOf(kGuests).size(), 1);
        QCOMPARE(o.stage.requestsOf(kGuests).first().arg("page"), QStringLiteral("1"));
        QCOMPARE(o.live->page1(), 1);
        QCOMPARE(idsOf(o.live->guestReplies()), range(101, 4));
    }

    // A page asked before the send and answered after it is not appended to the new list.
    void noPageAppendedTwice()
    {
        Opened o(QSize(320, 568), "8");
        LoopbackServer::Reply late = LoopbackServer::envelope(1203, {}, questionRows(11, 5));
        late.hold = true;
        o.server.questionPages.insert(2, late);
        toQuestions(o);
        tabtest::pullUp(o.live->tabV());
        QTRY_COMPARE(o.stage.server->heldCount(), 1);
        o.stage.server->clearRequests();
        o.live->commentBar()->setText(QStringLiteral("问"));
        QTest::mouseClick(o.live->commentBar()->sendBtn, Qt::LeftButton);
        // The send and the page-1 reload it starts are answered while page 2 is held.
        QTRY_VERIFY(!toasts(o.live->view()).isEmpty());
        QTRY_COMPARE(o.stage.requestsOf(kQuestions).size(), 1);
        QTRY_COMPARE(QDVNetworkManager::share()->networkQueue()->requestsCount(), 1);
        QCOMPARE(idsOf(o.live->questions()), range(1, 10));
        o.stage.server->release();
        Stage::waitIdle();
        QCOMPARE(idsOf(o.live->questions()), range(1, 10));
        QCOMPARE(o.live->page(), 1);
        // The next pull-up asks page 2 again and appends it once.
        o.server.questionPages.insert(2, LoopbackServer::envelope(1203, {}, questionRows(11, 5)));
        tabtest::pullUp(o.live->tabV());
        Stage::waitIdle();
        QCOMPARE(idsOf(o.live->questions()), range(1, 15));
    }

    // A failed send shows nothing and keeps the text; an empty box sends nothing.
    void failedOrEmptySend()
    {
        Opened o(QSize(320, 568), "8");
        o.server.put = LoopbackServer::envelope(1400, QStringLiteral("失败"));
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        o.stage.server->clearRequests();
        send(o);
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(puts(o.stage).isEmpty());

        bar->setText(QStringLiteral("再试"));
        send(o);
        QCOMPARE(puts(o.stage).size(), 1);
        QCOMPARE(bar->text(), QStringLiteral("再试"));
        QVERIFY(toasts(o.live->view()).isEmpty());
        QVERIFY(o.stage.requestsOf(kQuestions).isEmpty());
    }

    // The row's `return_id` compared, as a text, with the signed-in user: one's own row is
    // refused with the toast and changes nothing; numbers are read as their decimal texts.
    void selfReplyToast_data()
    {
        QTest::addColumn<QVariant>("returnId");
        QTest::newRow("text") << QVariant(QStringLiteral("8"));
        QTest::newRow("number") << QVariant(8);
    }
    void selfReplyToast()
    {
        QFETCH(QVariant, returnId);
        Opened o(QSize(320, 568), "8", false);
        QVariantList rows = questionRows(1, 3);
        QVariantMap mine = rows[1].toMap();
        mine["return_id"] = returnId;
        rows[1] = mine;
        o.server.questionPages.insert(1, LoopbackServer::envelope(1203, {}, rows));
        Stage::waitIdle();
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        bar->setText(QStringLiteral("打了一半"));
        o.live->didSelectRowAtIndexPath(o.live->tabV(), {0, 1});
        QCOMPARE(toasts(o.live->view()), QStringList {QStringLiteral("亲不能回复自己")});
        QCOMPARE(bar->text(), QStringLiteral("打了一半"));
        QCOMPARE(o.live->return_id(), QStringLiteral("0"));
        QCOMPARE(o.live->return_user_id(), QStringLiteral("42"));
        o.save("livetab_questions_self");
        Stage::settle(2100);
        QVERIFY(toasts(o.live->view()).isEmpty());

        // Someone else's row whose ids are numbers: their decimal texts are the target.
        QVariantMap other = rows[0].toMap();
        other["return_id"] = 15;
        other["return_user_id"] = 77;
        rows[0] = other;
        o.server.questionPages.insert(1, LoopbackServer::envelope(1203, {}, rows));
        o.live->getQuestionList();
        Stage::waitIdle();
        o.live->didSelectRowAtIndexPath(o.live->tabV(), {0, 0});
        QCOMPARE(o.live->return_id(), QStringLiteral("15"));
        QCOMPARE(o.live->return_user_id(), QStringLiteral("77"));
        QCOMPARE(bar->text(), QStringLiteral("@评论者1 :"));
        bar->setText(QStringLiteral("打了一半"));

        // Taps on the card and the guest replies choose nothing.
        o.live->didSelectRowAtIndexPath(o.live->tabV2(), {0, 0});
        o.live->didSelectRowAtIndexPath(o.live->JBTable(), {0, 0});
        QCOMPARE(o.live->return_id(), QStringLiteral("15"));
        QCOMPARE(bar->text(), QStringLiteral("打了一半"));
    }

    // A touch on the screen and a drag of any list give up the keyboard.
    void keyboardGoesOnTouchAndDrag()
    {
        Opened o(QSize(320, 568), "8");
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        bar->speakInput->setFocus();
        QVERIFY(Keyboard::shared().isVisible());
        o.live->tabV()->beginDragging();
        o.live->tabV()->endDragging();
        QVERIFY(!bar->speakInput->hasFocus());

        bar->speakInput->setFocus();
        QTest::mouseClick(o.live->tabV(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!bar->speakInput->hasFocus());
    }

    // 2500 pasted units with an emoji across unit 2000: at most 2000 units, no broken pair.
    void longPaste()
    {
        Opened o(QSize(320, 568), "8");
        toQuestions(o);
        QuestionCommentBar *bar = o.live->commentBar();
        bar->speakInput->setFocus();
        QGuiApplication::clipboard()->setText(QString(1999, QChar(0x4e00))
                                              + QStringLiteral("\U0001F600")
                                              + QString(499, QChar(0x4e8c)));
        bar->speakInput->paste();
        QVERIFY(bar->text().size() <= 2000);
        QCOMPARE(bar->text(), QString(1999, QChar(0x4e00)));
    }
};

QTEST_MAIN(tst_LiveQuestions)
#include "tst_livequestions.moc"
