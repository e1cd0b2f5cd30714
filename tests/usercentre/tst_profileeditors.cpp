/*
 * Drives the nickname and signature editors inside a real navigation stack and checks what they
 * show, what they cut and what they send to a loopback server. Editor pushes one of the two
 * screens and finds its field, tip and confirm button; the tests type, submit, then look at the
 * screen or at the recorded request. Fades are stepped by hand through platform::Clock, while
 * network replies are awaited in real time. A canned reply has to be set before submit(), since
 * the server answers from it.
 */
#include "../feed/FeedFixture.h"

#include "QueueIdle.h"
#include "ReplyRows.h"

#include "common/QDV.h"
#include "platform/core/PendingWork.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "usercentre/V5EditNameViewController.h"
#include "usercentre/V5signViewController.h"

#include <QLineEdit>

#include "platform/ui/Application.h"

using namespace feedtest;
using platform::Screen;

namespace {

const QString kEdit = QStringLiteral("PersonalInformationModification/Edit");

// The accessors dereference `editor`, so open() has to run before any of them. `stage` exists from
// construction, which lets a test set server replies before the screen is opened.
struct Editor
{
    Stage stage;
    ProfileTextEditor *editor = nullptr;

    // `which` is "name" or "sign"; `value` is what the profile screen hands over.
    void open(const QString &which, const QString &value = {})
    {
        // The request test expects this same id to come back as user_id.
        stage.signIn("7");
        stage.show(new platform::ViewController);
        // The screens' first style change would otherwise lay out a view not yet in the
        // window.
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        // Any `which` other than "name" opens the signature editor.
        if (which == QLatin1String("name")) {
            auto *name = new V5EditNameViewController;
            name->setNameStr(value);
            editor = name;
        } else {
            auto *sign = new V5signViewController;
            sign->setSignStr(value);
            editor = sign;
        }
        // Pushed over the plain controller from show(), so that closing the editor puts another
        // controller on top; isOpen() depends on that.
        stage.nav->pushViewController(editor, true);
        Stage::settle();
        // A widget gets keyboard focus only in an active window, and several tests read
        // hasFocus().
        stage.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
    }
    QLineEdit *field() const { return editor->userName(); }
    platform::View *tip() const { return editor->tipView(); }
    platform::Button *confirm() const
    {
        // The cast gives null when the bar item's custom view is not a Button;
        // theEditorAsItOpens() checks for that.
        return qobject_cast<platform::Button *>(
            editor->navigationItem()->rightBarButtonItem()->customView());
    }
    // Compares addresses without dereferencing `editor`, so it can still be asked after the screen
    // has been popped.
    bool isOpen() const { return stage.nav->topViewController() == editor; }
    void submit()
    {
        // This does not wait for a reply. Tests that expect a request follow it with
        // waitForCount().
        QTest::mouseClick(confirm(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestProfileEditors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theEditorAsItOpens_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("tipText");
        QTest::newRow("nickname") << "name"
                                  << "修改昵称"
                                  << "昵称，1-15字"
                                  << "请输入昵称";
        QTest::newRow("signature") << "sign"
                                   << "个性签名"
                                   << "个性签名，30字以内"
                                   << "请输入签名";
    }
    void theEditorAsItOpens()
    {
        QFETCH(QString, which);
        QFETCH(QString, title);
        QFETCH(QString, placeholder);
        QFETCH(QString, tipText);
        Editor e;
        e.open(which, "夜猫子");
        auto *titleLabel = qobject_cast<platform::Label *>(e.editor->navigationItem()->titleView());
        QVERIFY(titleLabel);
        QCOMPARE(titleLabel->text(), title);
        QCOMPARE(e.field()->text(), QString("夜猫子"));
        QCOMPARE(e.field()->placeholderText(), placeholder);
        QVERIFY(e.tip()->isHidden());
        QCOMPARE(e.tip()->findChild<platform::Label *>("tipLabel")->text(), tipText);
        QVERIFY(e.confirm());
        // The suffix keeps the pictures of the two rows apart.
        testsupport::saveScreen(e.stage.window.get(), "profile_editor_" + which);
    }

    void aMissingValueStartsEmptyWithTheTipHidden()
    {
        Editor e;
        e.open("name");
        QVERIFY(e.field()->text().isEmpty());
        QVERIFY(e.tip()->isHidden());
        // An empty field alone does not bring up the tip; emptying it by key does. The "a" is
        // there so that Backspace has something to delete.
        QTest::keyClicks(e.field(), "a");
        QVERIFY(e.tip()->isHidden());
        QTest::keyClick(e.field(), Qt::Key_Backspace);
        QVERIFY(!e.tip()->isHidden());
        testsupport::saveScreen(e.stage.window.get(), "profile_editor_tip");
        QTest::keyClicks(e.field(), "b");
        QVERIFY(e.tip()->isHidden());
    }

    void typingIsCutAtTheLimit_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        // Twenty characters: left(15) is the nickname limit, and the doubled string of 40 is cut
        // to the signature limit of 30.
        const QString twenty = QString("一二三四五六七八九十").repeated(2);
        QTest::newRow("nickname 20") << "name" << twenty << twenty.left(15);
        QTest::newRow("nickname 15 stays") << "name" << twenty.left(15) << twenty.left(15);
        QTest::newRow("signature 40")
            << "sign" << twenty.repeated(2) << twenty.repeated(2).left(30);
        // A character outside the basic plane is two units; a cut through it drops it whole.
        QTest::newRow("pair across the cut")
            << "name" << QString(14, 'a') + QString::fromUtf8("😀") << QString(14, 'a');
        // 13 letters and the pair fill exactly 15 units, so only the "b" goes. In the row above,
        // 14 letters and the pair make 16; a cut at 15 would keep half a pair, so 14 letters are
        // left.
        QTest::newRow("pair inside the limit")
            << "name" << QString(13, 'a') + QString::fromUtf8("😀b")
            << QString(13, 'a') + QString::fromUtf8("😀");
    }
    void typingIsCutAtTheLimit()
    {
        QFETCH(QString, which);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        Editor e;
        e.open(which);
        // insert() puts the text in as one edit, like a paste, so the cut has to cope with many
        // surplus characters at once rather than one key at a time.
        e.field()->insert(pasted);
        QCOMPARE(e.field()->text(), kept);
        QVERIFY(e.tip()->isHidden());
    }

    void theClearButtonEmptiesTheFieldAndKeepsTheTip()
    {
        Editor e;
        e.open("name", "夜猫子");
        auto *clear = e.editor->view()->findChild<platform::Button *>("clearBtn");
        // Unlike Backspace on the last character, the button empties the field without raising the
        // tip, and it leaves the focus there for typing to go on.
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(e.field()->text().isEmpty());
        QVERIFY(e.field()->hasFocus());
        QVERIFY(e.tip()->isHidden());
    }

    void anEmptySubmitShowsTheTipAndSendsNothing()
    {
        Editor e;
        e.open("sign");
        e.submit();
        QVERIFY(!e.tip()->isHidden());
        // The card: 180 x 80 units with corners of 4 units.
        QCOMPARE(e.tip()->size(), Screen::rect(0, 0, 180, 80).size());
        QCOMPARE(e.tip()->cornerRadius(), Screen::w(4));
        // "好哒～" lets it fade away over 0.2 seconds.
        QTest::mouseClick(e.tip()->findChild<platform::Button *>("okBtn"), Qt::LeftButton);
        // Halfway through, the tip is partly transparent but not yet hidden; it is hidden only
        // when the fade ends. The loose bound of 0.9 avoids depending on the exact curve.
        platform::Clock::instance().advance(ProfileTextEditor::tipHideMs / 2);
        QVERIFY(!e.tip()->isHidden());
        QVERIFY(platform::ViewHelpers::alpha(e.tip()) < 0.9);
        platform::Clock::instance().advance(ProfileTextEditor::tipHideMs / 2);
        QVERIFY(e.tip()->isHidden());
        // A count of zero proves nothing while a request could still be on its way, so the queue
        // is given time to empty first.
        Stage::settle(200);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(e.stage.server->count(), 0);
        QVERIFY(e.isOpen());
        // Shown again whole, and typing during a fade shows it at once.
        e.submit();
        QVERIFY(!e.tip()->isHidden());
        QCOMPARE(platform::ViewHelpers::alpha(e.tip()), 1.0);
        e.editor->ok();
        // The second submit comes halfway through this fade. The full tipHideMs after it is long
        // enough for the old fade to finish, so a fade that was not stopped would hide the tip or
        // leave it transparent.
        platform::Clock::instance().advance(ProfileTextEditor::tipHideMs / 2);
        e.submit();
        platform::Clock::instance().advance(ProfileTextEditor::tipHideMs);
        QVERIFY(!e.tip()->isHidden());
        QCOMPARE(platform::ViewHelpers::alpha(e.tip()), 1.0);
    }

    void theReplyDecidesWhetherTheEditorCloses_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::addColumn<bool>("closes");
        // The message is "ok" in each envelope, so the code alone can make the difference between
        // those rows.
        const auto code = [](int value) {
            return LoopbackServer::envelope(value, "ok");
        };
        // The nickname editor closes on 8002 and the signature editor on 8004. The rows also swap
        // the two codes, to show that one editor's success is not taken for the other's.
        QTest::newRow("nickname 8002") << "name" << code(8002) << true;
        QTest::newRow("nickname 8004") << "name" << code(8004) << false;
        QTest::newRow("nickname 8001") << "name" << code(8001) << false;
        QTest::newRow("signature 8004") << "sign" << code(8004) << true;
        QTest::newRow("signature 8002") << "sign" << code(8002) << false;
        QTest::newRow("HTML page")
            << "name" << LoopbackServer::html("<div>Server Error</div>") << false;
        QTest::newRow("connection lost") << "sign" << testsupport::closedReply() << false;
    }
    void theReplyDecidesWhetherTheEditorCloses()
    {
        QFETCH(QString, which);
        QFETCH(LoopbackServer::Reply, reply);
        QFETCH(bool, closes);
        Editor e;
        e.stage.server->setReply(kEdit, reply);
        e.open(which, "旧的");
        // Selecting everything makes insert() replace the old value instead of adding to it. The
        // new value holds a space, which must arrive intact.
        e.field()->selectAll();
        e.field()->insert("新的 值");
        e.submit();
        QVERIFY(e.stage.server->waitForCount(1));
        const wire::WireRequest r = e.stage.server->last();
        QCOMPARE(r.path, kEdit);
        QVERIFY(!r.isMultipart);
        const bool name = which == QLatin1String("name");
        QCOMPARE(r.params.value("user_id").toString(), QString("7"));
        QCOMPARE(r.params.value("nickname").toString(), name ? QString("新的 值") : QString());
        QCOMPARE(r.params.value("label").toString(), name ? QString() : QString("新的 值"));
        QCOMPARE(r.params.value("type").toString(), name ? QString("nickname") : QString("label"));
        // A missing parameter also reads as an empty string above, so the count matters: user_id,
        // type and the filled field are three, and one more must have been sent.
        QCOMPARE(r.params.size(), 4);
        if (closes) {
            QTRY_VERIFY(!e.isOpen());
        } else {
            // The completion has run once the editor's call is no longer pending.
            QTRY_COMPARE(platform::PendingWork::instance().count(e.editor), 0);
            // Lets a pop that the completion may have started finish, so that isOpen() means the
            // editor really stays.
            Stage::settle();
            QVERIFY(e.isOpen());
            QCOMPARE(e.field()->text(), QString("新的 值"));
        }
    }

    void aHandedOverValueIsSentUncutUnlessTyped()
    {
        Editor e;
        // Forty characters are ten over the signature limit. Nothing is typed between open() and
        // submit(), so the limit is not applied and all forty are sent.
        const QString forty = QString("abcdefghij").repeated(4);
        e.stage.server->setReply(kEdit, LoopbackServer::envelope(8004, "ok"));
        e.open("sign", forty);
        e.submit();
        QVERIFY(e.stage.server->waitForCount(1));
        QCOMPARE(e.stage.server->last().params.value("label").toString(), forty);
        QTRY_VERIFY(!e.isOpen());
    }

    void aTouchOutsideTheFieldDropsTheKeyboard()
    {
        Editor e;
        e.open("name", "x");
        e.field()->setFocus();
        QVERIFY(e.field()->hasFocus());
        // The click goes to the editor's own view, not to the field. Focus is set and checked
        // first so that there is something to lose.
        QTest::mouseClick(e.editor->view(), Qt::LeftButton, {}, QPoint(100, 300));
        QVERIFY(!e.field()->hasFocus());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it, or
// the link fails.
QTEST_MAIN(TestProfileEditors)
#include "tst_profileeditors.moc"
