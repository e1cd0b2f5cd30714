// The course and consultation pages against the local demo server: details, enrolment kept
// across appearances, a question asked and listed, the consultation's page and its rows.
#include "QueueIdle.h"
#include "TestHome.h"

#include "DemoHome.h"
#include "app/state/DefaultsKeys.h"
#include "common/PagedList.h"
#include "demoserver/DemoCatalog.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tabbar/content/V3CourseViewController.h"
#include "tabbar/content/V3ZixunViewController.h"

#include <QTextBrowser>
#include <QTextDocument>
#include <QtTest>

using platform::ViewHelpers::tag;

namespace {

// The raw values in row order, with the markers for line breaks still in them. A row without the
// key gives an empty string, so the result has one entry for each row.
QStringList contents(const PagedList &list)
{
    QStringList out;
    for (const auto &row : list.rows())
        out << row->value("content").toString();
    return out;
}

} // namespace

class TestContentDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One pass through both pages with one server, one user and one navigation stack. The steps
    // build on each other: the cancelled enrolment needs the one before it, and the question is
    // asked on the course page that is still on top. Results that come over the network are polled
    // for, and facts that the server keeps are also read from its store, so a button that merely
    // changes its look does not pass.
    void courseAndConsultation()
    {
        testsupport::DemoHome demoHome;
        QVERIFY(demoHome.isListening());
        // The server's pictures, as the demo server makes them before it listens.
        QVERIFY(demoHome.makeContent());
        demo::DemoServer &server = demoHome.server();
        // Held in a named variable so that it lives until the end of the test; an unnamed result
        // would be destroyed at the end of this statement. Q_UNUSED just silences the warning.
        const platform::LocalServices services = platform::Services::installLocal();
        Q_UNUSED(services);
        platform::Screen::setPortraitSize(QSize(320, 568));
        const qint64 user = server.store().createUser("13900000018", "secret18", "小舟", "");
        // The new user's id, stored as text, is what makes the pages act for this user. It has to
        // be there before the first page asks the server.
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);
        const demo::DemoCatalog::Video &video = demo::DemoCatalog::videos().first();
        const QString host = demo::DemoCatalog::uploaders().at(video.uploader).nickname;

        // From here the platform clock moves by the advance() calls in this test, until
        // setManual(false) near the end.
        platform::Clock::instance().setManual(true);
        platform::PhoneWindow window(QSize(320, 568));
        auto *nav = new platform::NavigationController(new platform::ViewController);
        window.setRootViewController(nav);
        window.show();

        auto *course = new V3CourseViewController;
        course->setDemand_id(QString::number(video.id));
        nav->pushViewController(course, false);
        // The wait is on one field of the details. The title and the button below are compared at
        // once, since they are filled from the same reply.
        QTRY_COMPARE_WITH_TIMEOUT(course->NameLab->text(), host, testsupport::kWorkWaitMs);
        QCOMPARE(course->titleLab->text(), video.title);
        QCOMPARE(tag(course->baominBtn), V3CourseViewController::notEnrolled);

        QTest::mouseClick(course->baominBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tag(course->baominBtn), V3CourseViewController::enrolled,
                                  testsupport::kWorkWaitMs);
        QVERIFY(course->hdView->isVisible());
        QVERIFY(server.store().isEnrolled(user, video.id));
        testsupport::saveScreen(&window, "course_demo_enrolled");

        // The enrolment comes back with the details on the next appearance.
        nav->pushViewController(new platform::ViewController, false);
        nav->popViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(tag(course->baominBtn), V3CourseViewController::enrolled);
        QTest::mouseClick(course->baominBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(tag(course->baominBtn), V3CourseViewController::notEnrolled,
                                  testsupport::kWorkWaitMs);
        QVERIFY(!server.store().isEnrolled(user, video.id));

        // A question, listed after the reload that follows it.
        course->changeItem(200);
        // The clock stands still by itself, so the time for the change of panes is passed by hand.
        platform::Clock::instance().advance(400);
        platform::Clock::instance().advance(400);
        course->commentBar()->setText(QStringLiteral("课后有练习吗？\n想提前准备"));
        QTest::mouseClick(course->commentBar()->sendBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(contents(course->questions())
                                     .contains(QStringLiteral("课后有练习吗？*n0X86想提前准备")),
                                 testsupport::kWorkWaitMs);
        // No check against cend() is needed before the dereference: the wait above ended only
        // because a row with this text is in the list, and the prefix is enough to find it.
        const auto mine = std::find_if(course->questions().rows().cbegin(),
                                       course->questions().rows().cend(), [](const auto &row) {
                                           return row->value("content").toString().startsWith(
                                               QStringLiteral("课后有练习吗"));
                                       });
        // Listed as the user's own question: a reply to it answers it and its asker.
        QCOMPARE((*mine)->value("return_user_id").toString(), QString::number(user));
        QCOMPARE((*mine)->value("return_id").toString(), (*mine)->value("id").toString());
        QCOMPARE((*mine)->value("nickname").toString(), QStringLiteral("小舟"));
        testsupport::saveScreen(&window, "course_demo_questions");
        nav->popViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());

        // The consultation: its page from the server, then a reply to someone else.
        auto *zixun = new V3ZixunViewController;
        // The path is joined to baseUrl() without a separator, so the base has to end in a slash;
        // the address of the cover below relies on the same.
        zixun->setHref(server.baseUrl() + QStringLiteral("Consultation/Page?id=%1").arg(video.id));
        zixun->setDemand_id(QString::number(video.id));
        nav->pushViewController(zixun, false);
        QTRY_VERIFY_WITH_TIMEOUT(zixun->webView()->isVisible(), testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(zixun->webView()->pendingPictures(), 0, testsupport::kWorkWaitMs);
        QVERIFY(zixun->webView()->plainText().contains(video.title));
        QTRY_VERIFY_WITH_TIMEOUT(zixun->questions().count() > 0, testsupport::kWorkWaitMs);
        platform::Clock::instance().advance(1100);
        testsupport::saveScreen(&window, "zixun_demo");
        // No picture pending is also what a picture that failed leaves: the cover the page
        // names has come and is drawn, as wide as the page, under the title and the label.
        const QString cover
            = server.baseUrl() + QStringLiteral("media/") + demo::DemoContent::coverFile(video.id);
        // Looked up under its full address in the document's own resources. If nothing usable is
        // stored there, the conversion gives a null image with width 0, and the check below fails
        // with that number in its message.
        const QImage shown = zixun->webView()
                                 ->browser()
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, QUrl(cover))
                                 .value<QImage>();
        QVERIFY2(shown.width() > 200, qPrintable(QString::number(shown.width())));
        // Counts the pixels that are not opaque white and wants more than a quarter of them. For a
        // grab of 320 by 400, which is 128,000 pixels, that means more than 32,000, far more than
        // a few lines of text would colour.
        const QImage page = zixun->webView()->grab().toImage();
        qsizetype coloured = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                coloured += page.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY2(coloured * 4 > qsizetype(page.width()) * page.height(),
                 qPrintable(QString("%1 of %2").arg(coloured).arg(page.width() * page.height())));
        // Stays -1 when no row qualifies, and the check after the loop then stops the test before
        // the value is used as an index.
        int other = -1;
        for (int i = 0; i < zixun->questions().count(); ++i) {
            // Someone else's question, which the self-reply rule (the user against the
            // row's `return_id`) lets through.
            const PagedList::Row row = zixun->questions().row(i);
            if (row->value("return_user_id").toString() != QString::number(user)
                && row->value("return_id").toString() != QString::number(user)) {
                other = i;
                break;
            }
        }
        QVERIFY(other >= 0);
        zixun->didSelectRowAtIndexPath(zixun->tabV, {0, other});
        // The reply points at the row's own `id`, not at the row's `return_id`, while the person
        // it answers comes from `return_user_id`.
        QCOMPARE(zixun->return_id(), zixun->questions().row(other)->value("id").toString());
        QCOMPARE(zixun->return_user_id(),
                 zixun->questions().row(other)->value("return_user_id").toString());
        QVERIFY(zixun->commentBar()->text().startsWith('@'));

        nav->popViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());
        QCoreApplication::processEvents();
        // The clock and the portrait size are shared by the whole process, so both are put back
        // for whatever runs next.
        platform::Clock::instance().setManual(false);
        platform::Screen::setPortraitSize(QSize(375, 667));
    }
};

QTEST_MAIN(TestContentDemo)
#include "tst_contentdemo.moc"
