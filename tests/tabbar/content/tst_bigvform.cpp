/*
 * Drives the application form as a user would, with clicks, focus changes and committed text, and
 * checks its layout, the request it sends, how it scrolls and what it shows afterwards. Each test
 * makes its own Stage and calls present(), which sets the server's reply before the form goes up
 * over a Root. A loopback server records the submissions, so a test waits for the queue to go idle
 * before it reads them. The code in the reply decides whether the panel bigVx() appears: 4504
 * shows it, 4505 leaves the form alone.
 */
#include "TabbarFixture.h"

#include "QueueIdle.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "tabbar/content/V3BigVViewController.h"

#include <QLineEdit>

using namespace tabtest;
using platform::Screen;

namespace {

const QString kApply = QStringLiteral("ApplyGuest/Information");
// The whole set of parameters of one application. A new field in the form has to be added here
// too, because the test compares the number of parameters as well as their names.
const QStringList kKeys {"user_id",  "career_info", "skilful_info",
                         "telphone", "weixin",      "information"};

// A root that writes down its appearance calls.
class Root : public platform::ViewController
{
public:
    // In order of arrival and never cleared, so a test that wants only the later calls skips the
    // earlier ones by position.
    QStringList calls;

protected:
    void viewWillAppear(bool animated) override
    {
        platform::ViewController::viewWillAppear(animated);
        calls << "willAppear";
    }
    void viewDidAppear(bool animated) override
    {
        platform::ViewController::viewDidAppear(animated);
        calls << "didAppear";
    }
    void viewWillDisappear(bool animated) override
    {
        platform::ViewController::viewWillDisappear(animated);
        calls << "willDisappear";
    }
    void viewDidDisappear(bool animated) override
    {
        platform::ViewController::viewDidDisappear(animated);
        calls << "didDisappear";
    }
};

struct Form
{
    Root *root = nullptr;
    V3BigVViewController *form = nullptr;
};

// Works for a first and for a repeated presentation. Without a window it makes the Root and shows
// it; with one it takes the Root from the bottom of the navigation stack. The static_cast there
// holds only because this function put a Root in that place, so a test must not show the stage
// with another controller first.
Form present(Stage &stage,
             const LoopbackServer::Reply &reply = LoopbackServer::envelope(4504, "ok"))
{
    stage.server->setReply(kApply, reply);
    Form f;
    if (!stage.window) {
        f.root = new Root;
        stage.show(f.root, QSize(320, 568));
    } else {
        f.root = static_cast<Root *>(stage.nav->viewControllers().first());
    }
    f.form = new V3BigVViewController;
    f.root->presentViewController(f.form, true);
    // The presentation is animated; the appearance calls and the geometry are read straight after
    // this returns, so it has to be over by then.
    Stage::settle();
    return f;
}

// Text as the user types it (an input method commit).
void type(QWidget *input, const QString &text)
{
    // Focus comes first, as it does for a user, so typing into a lower input also scrolls the
    // form: into ziliao() it ends at offset 140.
    input->setFocus();
    testsupport::commitText(input, text);
}

qreal offsetY(V3BigVViewController *form)
{
    return form->bigV()->contentOffset().y();
}

} // namespace

class TestBigVForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void theFormAtItsPlaces()
    {
        Stage stage;
        Form f = present(stage);
        QWidget *v = f.form->view();
        QCOMPARE(v->findChild<QWidget *>("statusStrip")->geometry(), QRect(0, 0, 320, 20));
        QCOMPARE(v->findChild<platform::Label *>("statusStrip")->backgroundColor(),
                 QColor("#f25771"));
        QCOMPARE(v->findChild<platform::Label *>("titleLabel")->text(), QString("申请成为大V"));
        QCOMPARE(v->findChild<QWidget *>("backBtn")->geometry(), QRect(10, 20, 40, 40));
        // The scroll area starts where the back button ends, 20 + 40 = 60, and is 508 high on this
        // screen. Its content is 568 high, so plain scrolling has 60 to go, while the lifts tested
        // further down reach 190.
        QCOMPARE(f.form->bigV()->geometry(), QRect(0, 60, 320, 568 - 60));
        QCOMPARE(f.form->bigV()->contentSize(), QSizeF(0, 568));
        QCOMPARE(f.form->zhiye()->geometry(), QRect(20, 50, 280, 31));
        QCOMPARE(f.form->zhiye()->placeholderText(), QString("例如职业信息"));
        QCOMPARE(f.form->didai()->geometry(), QRect(20, 122, 280, 31));
        QCOMPARE(f.form->ziliao()->geometry(), QRect(10, 193, 300, 93));
        QCOMPARE(f.form->wexin()->geometry(), QRect(20, 327, 280, 31));
        QCOMPARE(f.form->phone()->geometry(), QRect(20, 399, 280, 31));
        QCOMPARE(f.form->submitButton()->geometry(), QRect(45, 448, 230, 40));
        QCOMPARE(f.form->submitButton()->title(), QString("提交"));
        // The panel starts at 64, not at 60 like the scroll area, so its height is 504.
        QCOMPARE(f.form->bigVx()->geometry(), QRect(0, 64, 320, 568 - 64));
        QVERIFY(f.form->bigVx()->isHidden());
        testsupport::saveScreen(stage.window.get(), "bigv_form_320x568");
    }

    // An untouched form may be submitted too: the "empty" row expects the same six keys with empty
    // values for all but the user.
    void sendsTheSixKeys_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::newRow("empty") << false;
        QTest::newRow("filled") << true;
    }

    void sendsTheSixKeys()
    {
        QFETCH(bool, filled);
        Stage stage;
        Stage::signIn("42");
        Form f = present(stage);
        if (filled) {
            type(f.form->zhiye(), "摄影师");
            type(f.form->didai(), "文化，艺术");
            type(f.form->ziliao(), "我拍了十年纪录片");
            type(f.form->wexin(), "wx_abc");
            // Letters in the phone number are deliberate input: the value has to arrive as typed,
            // with no check or clean-up on the way.
            type(f.form->phone(), "1390000abc");
        }
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        Stage::waitIdle();
        const QList<wire::WireRequest> sent = stage.requestsOf(kApply);
        QCOMPARE(sent.size(), 1);
        const wire::WireRequest &r = sent.first();
        // Each key is present and the count is equal, which together rule out both a missing and
        // an extra parameter.
        for (const QString &key : kKeys)
            QVERIFY2(r.hasArg(key), qPrintable(key));
        QCOMPARE(r.params.size(), kKeys.size());
        QCOMPARE(r.arg("user_id"), QString("42"));
        // Listed from the top input to the bottom one, the order in which they were typed, so two
        // swapped fields show up as a mismatch.
        const QStringList values {r.arg("career_info"), r.arg("skilful_info"), r.arg("information"),
                                  r.arg("weixin"), r.arg("telphone")};
        if (filled)
            QCOMPARE(
                values,
                (QStringList {"摄影师", "文化，艺术", "我拍了十年纪录片", "wx_abc", "1390000abc"}));
        else
            QCOMPARE(values, QStringList(5, QString()));
        QVERIFY(f.form->bigVx()->isVisible());
        testsupport::saveScreen(stage.window.get(), "bigv_form_panel");

        // Back to the form as it was, and the same application again.
        QTest::mouseClick(f.form->bigVx()->findChild<platform::Button *>("backEditBtn"),
                          Qt::LeftButton);
        QVERIFY(f.form->bigVx()->isHidden());
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        Stage::waitIdle();
        // The second request equals the first in every parameter, so the inputs must keep their
        // text while the panel is up.
        QCOMPARE(stage.requestsOf(kApply).size(), 2);
        QCOMPARE(stage.requestsOf(kApply).last().params, r.params);
    }

    void aLongApplicationIsSentWhole()
    {
        Stage stage;
        Form f = present(stage);
        // 1,048,576 characters, compared in full at the end, so a cut anywhere between the input
        // and the server fails the test.
        const QString text = QString(1024 * 1024, QChar(u'资'));
        f.form->ziliao()->setText(text);
        // Text put in by code moves nothing.
        QCOMPARE(offsetY(f.form), 0.0);
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        // Under the sanitizers every repaint of a megabyte of text while the request is out
        // takes about a second, and a loaded machine makes it several.
        Stage::waitIdle(200000);
        QCOMPARE(stage.requestsOf(kApply).size(), 1);
        QCOMPARE(stage.requestsOf(kApply).first().arg("information"), text);
    }

    void theLowerInputsLiftTheForm()
    {
        Stage stage;
        Form f = present(stage);
        // The two upper inputs are tried while the form still stands at 0, so any lift of theirs
        // would show. The lower ones get fixed offsets that bring them up: wexin() at 327 ends 157
        // below the top of the scroll area, phone() at 399 ends at 209.
        f.form->zhiye()->setFocus();
        QCOMPARE(offsetY(f.form), 0.0);
        f.form->didai()->setFocus();
        QCOMPARE(offsetY(f.form), 0.0);
        f.form->wexin()->setFocus();
        QCOMPARE(offsetY(f.form), 170.0);
        f.form->phone()->setFocus();
        QCOMPARE(offsetY(f.form), 190.0);
        // Every keystroke in the information box, even after the user scrolled elsewhere.
        type(f.form->ziliao(), "a");
        QCOMPARE(offsetY(f.form), 140.0);
        f.form->bigV()->setContentOffset(QPointF(0, 30));
        QTest::keyClick(f.form->ziliao(), Qt::Key_B);
        QCOMPARE(f.form->ziliao()->text(), QString("ab"));
        QCOMPARE(offsetY(f.form), 140.0);
        // Moved away from 140 again, otherwise a lift caused by setText() would leave the offset
        // unchanged and go unnoticed.
        f.form->bigV()->setContentOffset(QPointF(0, 30));
        f.form->ziliao()->setText("by code");
        QCOMPARE(offsetY(f.form), 30.0);
    }

    void aTapOutsideEndsEditingAndGoesBackToTheTop()
    {
        Stage stage;
        Form f = present(stage);
        f.form->wexin()->setFocus();
        QVERIFY(platform::Keyboard::shared().isVisible());
        QCOMPARE(offsetY(f.form), 170.0);
        // A press on an empty place of the form.
        QWidget *content = f.form->bigV()->contentView();
        // In content coordinates, y = 300 lies between the information box, which ends at 193 + 93
        // = 286, and the next input, which starts at 327.
        QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(300, 300));
        QVERIFY(!f.form->wexin()->hasFocus());
        QVERIFY(!platform::Keyboard::shared().isVisible());
        QCOMPARE(offsetY(f.form), 0.0);
    }

    void oneSubmissionAtATime()
    {
        Stage stage;
        LoopbackServer::Reply held = LoopbackServer::envelope(4504, "ok");
        held.hold = true;
        Form f = present(stage, held);
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        // The first request has to be at the server before the next clicks, so that they surely
        // fall into the time when it is unanswered.
        QTRY_COMPARE(stage.server->heldCount(), 1);
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        QVERIFY(f.form->isSubmitting());
        stage.server->release();
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kApply), 1);
        QVERIFY(f.form->bigVx()->isVisible());
        QVERIFY(!f.form->isSubmitting());
        // Once it reported, the button sends again.
        stage.server->setReply(kApply, LoopbackServer::envelope(4505, "失败"));
        QTest::mouseClick(f.form->bigVx()->findChild<platform::Button *>("backEditBtn"),
                          Qt::LeftButton);
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kApply), 2);
        // A failure leaves the form as it is, with no message.
        QVERIFY(f.form->bigVx()->isHidden());
        // A third click after the failed reply: the form must accept a new submission after a
        // failure just as after a success.
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kApply), 3);
    }

    void aNewPresentationStartsEmpty()
    {
        Stage stage;
        Form f = present(stage);
        QCOMPARE(f.root->calls,
                 (QStringList {"willAppear", "didAppear", "willDisappear", "didDisappear"}));
        type(f.form->zhiye(), "摄影师");
        QTest::mouseClick(f.form->submitButton(), Qt::LeftButton);
        Stage::waitIdle();
        QVERIFY(f.form->bigVx()->isVisible());
        // A QPointer turns null when its object is destroyed, so it can show that going back
        // really deletes the form and does not merely hide it. The check below polls, which leaves
        // the event loop time for a deferred deletion.
        QPointer<V3BigVViewController> old = f.form;
        QTest::mouseClick(f.form->view()->findChild<platform::Button *>("backBtn"), Qt::LeftButton);
        Stage::settle();
        // The first four entries belong to the presentation; only the two calls made on the way
        // back are compared.
        QCOMPARE(f.root->calls.mid(4), (QStringList {"willAppear", "didAppear"}));
        QVERIFY(!f.root->presentedViewController());
        QTRY_VERIFY(!old);

        // The stage already has its window, so this presents over the same Root, with a newly made
        // controller.
        Form again = present(stage);
        QVERIFY(again.form->zhiye()->text().isEmpty());
        QVERIFY(again.form->ziliao()->text().isEmpty());
        QVERIFY(again.form->bigVx()->isHidden());
    }
};

QTEST_MAIN(TestBigVForm)
#include "tst_bigvform.moc"
