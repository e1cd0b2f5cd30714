/*
 * Checks the course page against a scripted loopback server: what it asks for when it appears, how
 * the details fill and size it, enrolling and cancelling, its two panes, the paged questions and
 * the sending of a new one. A Course holds one reply for each kind of request and answers from its
 * fields at the moment a request arrives, so a test can change them halfway. showCourse() brings
 * the page up and waits for its first requests. Tests that count what an action sends clear the
 * server's record just before it and wait for the idle queue after it.
 */
#include "TabbarFixture.h"

#include "common/QDVWire.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/content/V3CourseTableViewCell.h"
#include "tabbar/content/V3CourseViewController.h"
#include "usercentre/V3LoginViewController.h"

#include <QPointer>

using namespace tabtest;
using platform::Screen;
using platform::ViewHelpers::tag;

namespace {

const QString kDetails = QStringLiteral("CourseDetails/Information");
const QString kQuestions = QStringLiteral("QuestionList/Information");
const QString kEnroll = QStringLiteral("Enroll/Up");
const QString kCancel = QStringLiteral("Enroll/Down");
const QString kPost = QStringLiteral("PutQuestion/Information");

// A complete, valid details reply. Its `user_id` of 88 comes back as the page's anchorid() and as
// the addressee of a new question. The enrolment state is text by default because the page tells
// "1" from the number 1.
QVariantMap details(const QVariant &enrolled = QStringLiteral("0"),
                    const QVariant &brief = QStringLiteral("一节关于睡眠的课。"))
{
    return {{"user_id", "88"},
            {"image", QString()},
            {"start_time", "2026-12-19 20:00"},
            {"title", QStringLiteral("好好睡觉")},
            {"nickname", QStringLiteral("周老师")},
            {"label", QStringLiteral("# 睡眠专家 #")},
            {"headportrait", QString()},
            {"brief", brief},
            {"is_enroll", enrolled}};
}

// Rows numbered from `first`, so a name tells which page a row came from: questionPage(11, 1)
// gives one row by 问者11. Both return ids carry the same number.
QVariantList questionPage(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i) {
        rows.append(QVariantMap {{"headportrait", QString()},
                                 {"nickname", QStringLiteral("问者%1").arg(first + i)},
                                 {"content", QStringLiteral("问题 %1").arg(first + i)},
                                 {"difftime", QStringLiteral("1分钟前")},
                                 {"return_id", QString::number(first + i)},
                                 {"return_user_id", QString::number(first + i)}});
    }
    return rows;
}

struct Course
{
    LoopbackServer::Reply detailsReply = LoopbackServer::envelope(9001, {}, details());
    // Replies by page number. A page without an entry is answered with code 1200, a failure, so a
    // test sets only the pages it expects to succeed.
    QHash<int, LoopbackServer::Reply> pages;
    LoopbackServer::Reply enroll = LoopbackServer::envelope(1106, QStringLiteral("报名成功"));
    LoopbackServer::Reply cancel = LoopbackServer::envelope(1111, QStringLiteral("已取消"));
    LoopbackServer::Reply post = LoopbackServer::envelope(1407, {}, QVariantMap());

    // Each request looks up its reply anew, so assignments to the fields after install() count
    // from the next request on. The handler keeps a pointer to this object, which therefore must
    // stay in place for as long as requests may come in.
    void install(Stage &stage)
    {
        stage.server->setHandler([this](const wire::WireRequest &r) {
            if (r.path == kDetails)
                return detailsReply;
            if (r.path == kQuestions)
                return pages.value(r.arg("page").toInt(), LoopbackServer::envelope(1200, "失败"));
            if (r.path == kEnroll)
                return enroll;
            if (r.path == kCancel)
                return cancel;
            if (r.path == kPost)
                return post;
            return LoopbackServer::envelope(0, "unknown");
        });
    }
};

// The demand id is set before the page is shown, because the first appearance already sends it. On
// return both first replies are in and the page has had time to lay itself out.
V3CourseViewController *showCourse(Stage &stage, const QSize &size = QSize(320, 568))
{
    auto *course = new V3CourseViewController;
    course->setDemand_id(QStringLiteral("7"));
    stage.show(course, size);
    Stage::waitIdle();
    Stage::settle(300);
    return course;
}

// A HUD without text still adds an empty entry, so a comparison with an empty list also proves
// that no HUD of any kind is left on the view.
QStringList toasts(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

QStringList names(const PagedList &list)
{
    QStringList out;
    for (const auto &row : list.rows())
        out << row->value("nickname").toString();
    return out;
}

// The names that questionPage() gives for the same arguments; both have to keep the same pattern.
QStringList askers(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("问者%1").arg(first + i);
    return out;
}

} // namespace

class TestCoursePage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstAppearance()
    {
        Stage stage;
        Course server;
        server.pages[1] = LoopbackServer::envelope(1204, {}, questionPage(1, 3));
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);

        // The details, then page 1 of the questions, each with its exact Base64 query.
        const QList<wire::WireRequest> all = stage.server->requests();
        // Exactly two requests, and in this order. Nobody is signed in, so the user goes out as 0.
        // The query is compared in its encoded form, which also pins the order of the parameters.
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).target,
                 "/CourseDetails/Information?data="
                     + QByteArray("user_id=0&demand_id=7").toBase64());
        QCOMPARE(all.at(1).target,
                 "/QuestionList/Information?data="
                     + QByteArray("user_id=0&demand_id=7&page=1").toBase64());

        auto *title = qobject_cast<platform::Label *>(course->navigationItem()->titleView());
        QCOMPARE(title->text(), QStringLiteral("课程详情"));
        QCOMPARE(course->timeLab->text(), QStringLiteral("2026-12-19 20:00"));
        QCOMPARE(course->titleLab->text(), QStringLiteral("好好睡觉"));
        QCOMPARE(course->Tiplab->text(), QStringLiteral("好好睡觉"));
        QCOMPARE(course->NameLab->text(), QStringLiteral("周老师"));
        QCOMPARE(course->BiaoLab->text(), QStringLiteral("# 睡眠专家 #"));
        QCOMPARE(course->anchorid(), QStringLiteral("88"));
        QCOMPARE(course->baominBtn->title(), QStringLiteral("我要报名"));
        QCOMPARE(tag(course->baominBtn), V3CourseViewController::notEnrolled);
        // The header is attached once valid details are in; after a bad reply the table has none.
        QCOMPARE(course->tabV2->tableHeaderView(), course->foot);

        // 320 x 568: k = 1, the "other device" correction of 146.
        // Measured from the height the view had while the page was built (the screen's),
        // not from the view below the navigation bar.
        QCOMPARE(course->footView->geometry(), QRect(0, 182, 320, 568 - 142 - 146));
        QCOMPARE(course->tabV2->height(), 568 - 142 - 146);
        QCOMPARE(course->tabV->geometry().topLeft(), QPoint(320, 0));
        QCOMPARE(course->huaLine->geometry(), QRect(45, 178, 71, 2));
        QCOMPARE(course->jianBtn->textColor(), QColor("#f25771"));
        QVERIFY(course->barView->isHidden());
        QVERIFY(course->hdView->isHidden());
        QCOMPARE(names(course->questions()), askers(1, 3));
        testsupport::saveScreen(stage.window.get(), "course_intro");
    }

    // The brief's height B = h + 8·(h − 33)/17 moves the button and sizes the header.
    void theBriefMovesTheButton_data()
    {
        QTest::addColumn<QVariant>("brief");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << QVariant(QStringLiteral("短简介")) << QStringLiteral("短简介");
        const QString lines = QStringLiteral("很长的课程简介，讲睡眠、情绪与生活。").repeated(8);
        QTest::newRow("many lines") << QVariant(lines) << lines;
        // An invalid QVariant stands for a reply without the key: the test removes `brief` instead
        // of inserting it. A number is shown as its digits, a list as nothing, and markup as plain
        // characters.
        QTest::newRow("missing") << QVariant() << QString();
        QTest::newRow("a number") << QVariant(42) << QStringLiteral("42");
        QTest::newRow("a list") << QVariant(QVariantList {1, 2}) << QString();
        QTest::newRow("markup") << QVariant(QStringLiteral("<b>粗</b>"))
                                << QStringLiteral("<b>粗</b>");
    }
    void theBriefMovesTheButton()
    {
        QFETCH(QVariant, brief);
        QFETCH(QString, shown);
        Stage stage;
        Course server;
        QVariantMap dic = details();
        if (brief.isValid())
            dic.insert("brief", brief);
        else
            dic.remove("brief");
        server.detailsReply = LoopbackServer::envelope(9001, {}, dic);
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);

        QCOMPARE(course->content->text(), shown);
        // The expected sizes use the same measuring helper as the height rule. With h = 33 nothing
        // is added and B stays 33; with h = 50 it is 50 + 8 · 17 / 17 = 58, which puts the button
        // at 142 + 58 = 200 and makes the header 220 + 58 = 278 high.
        const double h = TextViewHeight::heightForString(shown, 14, 300);
        const float b = float(h + 8 * (h - 33) / 17);
        QCOMPARE(course->content->geometry(), QRectF(10, 128, 300, b).toRect());
        QCOMPARE(course->baominBtn->geometry(), QRectF(47, 142 + b, 226, 38).toRect());
        QCOMPARE(course->foot->geometry(), QRectF(0, 0, 320, 220 + b).toRect());
        QCOMPARE(course->content->lineSpacing(), 8.0);
    }

    // Details that are no details change nothing; the next appearance asks again.
    void badDetailsShowNothing_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        // The first two rows carry the success code with an `info` that is no dictionary, so
        // looking at the code alone is not enough for the page.
        QTest::newRow("info a list") << LoopbackServer::envelope(9001, {}, QVariantList {1});
        QTest::newRow("info a text") << LoopbackServer::envelope(9001, {}, QStringLiteral("x"));
        QTest::newRow("bad code") << LoopbackServer::envelope(9002, QStringLiteral("没有"));
        QTest::newRow("html page") << LoopbackServer::html("<html><div>502</div></html>");
    }
    void badDetailsShowNothing()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Stage stage;
        Course server;
        server.detailsReply = reply;
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        QVERIFY(!course->tabV2->tableHeaderView());
        QCOMPARE(course->anchorid(), QString());
        QCOMPARE(course->timeLab->text(), QString());
        // 0 is neither of the two enrolment states, 200 and 201: without details the button has
        // not been given one.
        QCOMPARE(tag(course->baominBtn), 0);
    }

    // A code sent as text counts as the number, and only the text "1" is enrolled.
    void theEnrolmentFollowsTheDetails_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("isEnroll");
        QTest::addColumn<int>("tag");
        QTest::newRow("\"1\"") << QVariant(9001) << QVariant("1") << 201;
        QTest::newRow("code as text") << QVariant("9001") << QVariant("1") << 201;
        QTest::newRow("\"0\"") << QVariant(9001) << QVariant("0") << 200;
        QTest::newRow("empty") << QVariant(9001) << QVariant("") << 200;
        QTest::newRow("missing") << QVariant(9001) << QVariant() << 200;
        // The number 1 is not the text "1", so it counts as not enrolled.
        QTest::newRow("number 1") << QVariant(9001) << QVariant(1) << 200;
    }
    void theEnrolmentFollowsTheDetails()
    {
        QFETCH(QVariant, code);
        QFETCH(QVariant, isEnroll);
        QFETCH(int, tag);
        Stage stage;
        Course server;
        QVariantMap dic = details();
        if (isEnroll.isValid())
            dic.insert("is_enroll", isEnroll);
        else
            dic.remove("is_enroll");
        // Built as plain JSON because the type of `code` itself varies here between a number and a
        // text.
        server.detailsReply = LoopbackServer::json(QVariantMap {{"code", code}, {"info", dic}});
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        // Written with its full name because the local variable `tag` hides the imported function.
        QCOMPARE(platform::ViewHelpers::tag(course->baominBtn), tag);
        QCOMPARE(course->baominBtn->title(),
                 tag == 201 ? QStringLiteral("取消报名") : QStringLiteral("我要报名"));
    }

    // An empty `path` means that no request may go out and the sign-in page opens instead. `tag`
    // is the button's state after the reply: 201 enrolled, 200 not. An empty `toast` means that no
    // HUD may be showing.
    void enrolment_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("state"); // "0" or "1" from the details
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("tip");
        QTest::addColumn<QString>("toast");
        const auto none = LoopbackServer::envelope(0);
        QTest::newRow("guest") << "0"
                               << "0" << none << QString() << 200 << false << QString();
        QTest::newRow("enrol") << "5"
                               << "0" << LoopbackServer::envelope(1106) << kEnroll << 201 << true
                               << QString();
        QTest::newRow("enrol fails")
            << "5"
            << "0" << LoopbackServer::envelope(1105, QStringLiteral("名额已满")) << kEnroll << 200
            << false << QStringLiteral("名额已满");
        // A server's error page is reduced to the text in its body, and a long one is cut: of 200
        // letters 59 remain, and the ellipsis makes it 60 characters.
        QTest::newRow("error page, elided")
            << "5"
            << "0"
            << LoopbackServer::html("<html><body><div>" + QString(200, 'x')
                                    + "</div></body></html>")
            << kEnroll << 200 << false << QString(59, 'x') + QChar(0x2026);
        QTest::newRow("cancel") << "5"
                                << "1" << LoopbackServer::envelope(1111) << kCancel << 200 << false
                                << QString();
        QTest::newRow("cancel fails") << "5"
                                      << "1" << LoopbackServer::envelope(1110, "不行") << kCancel
                                      << 201 << false << QStringLiteral("不行");
    }
    void enrolment()
    {
        QFETCH(QString, user);
        QFETCH(QString, state);
        QFETCH(LoopbackServer::Reply, reply);
        QFETCH(QString, path);
        QFETCH(int, tag);
        QFETCH(bool, tip);
        QFETCH(QString, toast);
        Stage stage;
        Stage::signIn(user);
        Course server;
        server.detailsReply = LoopbackServer::envelope(9001, {}, details(state));
        // Both requests get the same reply, so it is the path, checked below, that shows which of
        // the two the button chose.
        server.enroll = reply;
        server.cancel = reply;
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        // Drops the two requests of the first appearance, so that the count below is that of the
        // tap alone.
        stage.server->clearRequests();

        tap(course->baominBtn);
        Stage::waitIdle();
        Stage::settle(100);
        if (path.isEmpty()) {
            QCOMPARE(stage.server->count(), 0);
            QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
            return;
        }
        QCOMPARE(stage.server->count(), 1);
        const wire::WireRequest sent = stage.server->last();
        QCOMPARE(sent.path, path);
        QCOMPARE(sent.params, (QVariantMap {{"user_id", user}, {"demand_id", "7"}}));
        QCOMPARE(platform::ViewHelpers::tag(course->baominBtn), tag);
        QCOMPARE(course->baominBtn->title(),
                 tag == 201 ? QStringLiteral("取消报名") : QStringLiteral("我要报名"));
        // The tip panel belongs to a successful enrolment; a failure or a cancellation does not
        // open it.
        QCOMPARE(course->hdView->isVisible(), tip);
        QCOMPARE(toasts(course->view()), toast.isEmpty() ? QStringList() : QStringList {toast});
        if (tip)
            testsupport::saveScreen(stage.window.get(), "course_enrolled");
    }

    // Taps while a request is out send nothing; a later cancel leaves the tip panel.
    void oneEnrolmentAtATime()
    {
        Stage stage;
        Stage::signIn("5");
        Course server;
        server.enroll.hold = true;
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        stage.server->clearRequests();
        tap(course->baominBtn);
        // Only when the first request has reached the server do the next taps surely fall into the
        // time it is unanswered.
        QVERIFY(stage.server->waitForCount(1));
        tap(course->baominBtn);
        tap(course->baominBtn);
        QVERIFY(course->isEnrolling());
        stage.server->release();
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kEnroll), 1);
        // Both counts matter: after a successful enrolment the same button cancels, so a tap that
        // was merely delayed would show up as a cancel request.
        QCOMPARE(stage.requestsTo(kCancel), 0);
        QVERIFY(course->hdView->isVisible());

        tap(course->baominBtn);
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kCancel), 1);
        QCOMPARE(platform::ViewHelpers::tag(course->baominBtn), 200);
        QVERIFY(course->hdView->isVisible());
        // The panel goes away by its own button; the cancellation before it left it open.
        tap(course->hdView->findChild<platform::Button *>("closeTipBtn"));
        QVERIFY(course->hdView->isHidden());
    }

    void thePanesSwitch()
    {
        Stage stage;
        Course server;
        server.pages[1] = LoopbackServer::envelope(1204, {}, questionPage(1, 2));
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);

        tap(course->tiwenBtn);
        Stage::settle(400);
        Stage::settle(400);
        // One page width to the right. The underline moves half as far, from 45 to 205, which is
        // the distance between the two tab buttons' marks.
        QCOMPARE(course->footView->contentOffset(), QPointF(320, 0));
        QCOMPARE(course->huaLine->geometry(), QRect(205, 178, 71, 2));
        QCOMPARE(course->tiwenBtn->textColor(), QColor("#f25771"));
        QCOMPARE(course->jianBtn->textColor(), QColor("#333333"));
        QVERIFY(course->barView->isVisible());
        testsupport::saveScreen(stage.window.get(), "course_questions");

        // A jump to 0 without animation marks the introduction again.
        course->footView->setContentOffset(QPointF(0, 0), false);
        Stage::settle(400);
        Stage::settle(400);
        QCOMPARE(course->huaLine->geometry(), QRect(45, 178, 71, 2));
        QCOMPARE(course->jianBtn->textColor(), QColor("#f25771"));
        QVERIFY(course->barView->isHidden());

        // Back to the questions first, so that the tap on the introduction's button has something
        // to undo.
        tap(course->tiwenBtn);
        Stage::settle(400);
        Stage::settle(400);
        tap(course->jianBtn);
        Stage::settle(400);
        Stage::settle(400);
        QCOMPARE(course->footView->contentOffset(), QPointF(0, 0));
        QVERIFY(course->barView->isHidden());
    }

    void questionsPage()
    {
        Stage stage;
        Course server;
        // Code 1203 comes with a page that has others after it, 1204 with the last one.
        server.pages[1] = LoopbackServer::envelope(1203, {}, questionPage(1, 10));
        server.pages[2] = LoopbackServer::envelope(
            1204, {}, QVariantList {questionPage(11, 1).first(), QString("x"), 5});
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        QCOMPARE(names(course->questions()), askers(1, 10));

        course->footer();
        Stage::waitIdle();
        // Items that are no dictionaries are no questions.
        QCOMPARE(names(course->questions()), askers(1, 11));
        course->footer();
        Stage::waitIdle();
        // Despite its name, true means that the list is at its end: the pull-up that follows must
        // not send anything.
        QVERIFY(course->questions().canMove());
        stage.server->clearRequests();
        course->footer();
        QCOMPARE(stage.server->count(), 0);

        // Heights come from the row's own rule, without building one.
        const QVariantMap first = *course->questions().row(0);
        QCOMPARE(course->heightForRowAtIndexPath(course->tabV, {0, 0}),
                 V3CourseTableViewCell::heightForDic(first));

        // Coming back starts again at page 1.
        stage.nav->pushViewController(new V3CourseViewController, false);
        // The page pushed on top is a course page too and sends requests of its own. They have to
        // finish and be cleared before the pop, or they would be counted with those of the page
        // coming back.
        Stage::waitIdle();
        stage.server->clearRequests();
        stage.nav->popViewController(false);
        Stage::waitIdle();
        QCOMPARE(stage.requestsOf(kQuestions).size(), 1);
        QCOMPARE(stage.requestsOf(kQuestions).first().arg("page"), QStringLiteral("1"));
        QCOMPARE(names(course->questions()), askers(1, 10));
        QVERIFY(!course->questions().canMove());

        // Page 1 of the next visit held back while a pull-up's page 2 answers: page 2 waits
        // for it and is asked again by the next pull-up.
        stage.nav->pushViewController(new V3CourseViewController, false);
        Stage::waitIdle();
        // Page 1 now has other rows, 21 and 22, so the list shows whether it still holds the old
        // visit's rows or the new ones.
        LoopbackServer::Reply held = LoopbackServer::envelope(1203, {}, questionPage(21, 2));
        held.hold = true;
        server.pages[1] = held;
        stage.nav->popViewController(false);
        QTRY_COMPARE(stage.server->heldCount(), 1);
        course->footer();
        // The page number goes up as soon as the pull-up asks. When page 2 answers before page 1
        // the number falls back to 1 and the rows stay as they were, because adding to the old
        // list would mix two visits.
        QCOMPARE(course->questions().page(), 2);
        QTRY_COMPARE(course->questions().page(), 1);
        QCOMPARE(names(course->questions()), askers(1, 10));
        stage.server->release();
        QTRY_COMPARE(names(course->questions()), askers(21, 2));
        Stage::waitIdle();
        course->footer();
        Stage::waitIdle();
        // The new page 1 replaced the old rows, and the repeated page 2 added its single valid
        // one: 2 + 1 = 3 rows, with nothing left over from the answer that came too early.
        QCOMPARE(names(course->questions()), askers(21, 2) + askers(11, 1));
        QCOMPARE(course->tabV->numberOfRowsInSection(0), 3);
    }

    void sendingAQuestion_data()
    {
        QTest::addColumn<bool>("detailsFirst");
        QTest::addColumn<QString>("returnUser");
        // The addressee is the `user_id` of the details. Without valid details the question is
        // still sent, with an empty addressee.
        QTest::newRow("after the details") << true << QStringLiteral("88");
        QTest::newRow("before the details") << false << QString();
    }
    void sendingAQuestion()
    {
        QFETCH(bool, detailsFirst);
        QFETCH(QString, returnUser);
        Stage stage;
        Stage::signIn("5");
        Course server;
        if (!detailsFirst)
            server.detailsReply = LoopbackServer::envelope(9002, "没有");
        server.pages[1] = LoopbackServer::envelope(1204, {}, questionPage(1, 2));
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        course->changeItem(200);
        Stage::settle(400);
        Stage::settle(400);
        stage.server->clearRequests();

        // A line break travels as *n0X86 and a tab as *n0X84; angle brackets, ampersand and quotes
        // go through unchanged.
        const QString text = QStringLiteral("第一行\n第二行\t<b>&\"引号\"");
        course->commentBar()->setText(text);
        tap(course->commentBar()->sendBtn);
        Stage::waitIdle();
        const QList<wire::WireRequest> posts = stage.requestsOf(kPost);
        QCOMPARE(posts.size(), 1);
        // All seven keys, every time.
        const QVariantMap expected {
            {"user_id", "5"},
            {"content", QStringLiteral("第一行*n0X86第二行*n0X84<b>&\"引号\"")},
            {"voice_time", ""},
            {"return_id", "0"},
            {"return_user_id", returnUser},
            {"type", "1"},
            {"demand_id", "7"}};
        // Compares the whole map, so an extra parameter fails as well as a missing one.
        QCOMPARE(posts.first().params, expected);
        QCOMPARE(toasts(course->view()), QStringList {QStringLiteral("发送成功")});
        // The list starts again at page 1; the box keeps its text.
        QCOMPARE(stage.requestsOf(kQuestions).size(), 1);
        QCOMPARE(stage.requestsOf(kQuestions).first().arg("page"), QStringLiteral("1"));
        QCOMPARE(course->commentBar()->text(), text);
    }

    void aGuestSignsInFirst()
    {
        Stage stage;
        Course server;
        server.install(stage);
        V3CourseViewController *course = showCourse(stage);
        course->changeItem(200);
        Stage::settle(400);
        Stage::settle(400);
        stage.server->clearRequests();
        QuestionCommentBar *bar = course->commentBar();
        // Text is put in beforehand, so that it can be shown to survive both trips to the sign-in
        // page, and so that sending has something to send.
        bar->setText(QStringLiteral("想问"));

        // Focus: the sign-in screen, once, and no keyboard.
        QTest::mouseClick(bar->speakInput->viewport(), Qt::LeftButton);
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        QVERIFY(!platform::Keyboard::shared().isVisible());
        stage.nav->popViewController(false);
        Stage::waitIdle();
        // The course page has just appeared again and made its requests; clearing them leaves the
        // record to the sending step.
        stage.server->clearRequests();

        // Send: the sign-in screen and nothing sent; the text stays.
        course->sendText();
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kPost), 0);
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        QCOMPARE(bar->text(), QStringLiteral("想问"));
    }

    // Replies that come after the page has gone change nothing anyone sees.
    void lateRepliesAfterThePageHasGone()
    {
        Stage stage;
        Stage::signIn("5");
        Course server;
        server.enroll.hold = true;
        server.install(stage);
        // A plain controller at the bottom of the stack, so that the course page above it can be
        // popped.
        stage.show(new platform::ViewController, QSize(320, 568));
        auto *course = new V3CourseViewController;
        course->setDemand_id(QStringLiteral("7"));
        stage.nav->pushViewController(course, false);
        Stage::waitIdle();
        tap(course->baominBtn);
        // Details, questions and the held enrolment: the record was not cleared here, so the
        // enrolment is the third request.
        QVERIFY(stage.server->waitForCount(3));
        QPointer<V3CourseViewController> gone(course);
        stage.nav->popViewController(false);
        // The answer is let go only after the pop, so it reaches a page that is already off the
        // stack.
        stage.server->release();
        Stage::waitIdle();
        // Carries out pending deleteLater() calls now. Otherwise the page could still be waiting
        // for its deletion when the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QVERIFY(!gone);
    }

    // The static comment page's rows: the initial texts.
    void anUnfilledRowShowsItsSample()
    {
        // The row is built without a Stage, so the screen size it lays itself out for has to be
        // set by hand. It is process-wide and is put back at the end.
        Screen::setPortraitSize(QSize(320, 568));
        V3CourseTableViewCell cell(platform::TableViewCell::Style::Default, "courseCell");
        QCOMPARE(cell.nameLab->text(), QStringLiteral("不将就"));
        QCOMPARE(cell.contentLab->geometry(), QRect(56, 40, 250, 30));
        QVERIFY(cell.contentLab->text().startsWith(QStringLiteral("人家日本公主")));
        QCOMPARE(cell.timeLab->text(), QString());
        QCOMPARE(cell.line->geometry().top(), 69);
        QVERIFY(!cell.headImg->image().isNull());
        cell.setDic(questionPage(1, 1).first().toMap());
        // Filling the row moves the text label from 40 up to 35 but leaves the line where it was.
        QCOMPARE(cell.line->geometry().top(), 69);
        const double h = TextViewHeight::heightForString(QStringLiteral("问题 1"), 14, 250);
        // The same rule as for the brief, with a line spacing of 5 and a width of 250. For h = 50
        // it gives 50 + 5 · 17 / 17 = 55, so the time stands at 55 + 35 = 90 and the row is 105
        // high.
        const float c = float(h + 5 * (h - 33) / 17);
        QCOMPARE(cell.contentLab->geometry(), QRectF(56, 35, 250, c).toRect());
        QCOMPARE(cell.timeLab->geometry(), QRectF(56, c + 35, 250, 10).toRect());
        QCOMPARE(cell.height(), qRound(c + 50));
        Screen::setPortraitSize(QSize(375, 667));
    }
};

QTEST_MAIN(TestCoursePage)
#include "tst_coursepage.moc"
