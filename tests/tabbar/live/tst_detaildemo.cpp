// The programme page against the local demo server: a programme with its counts and
// questions, a question and a reply posted and listed, the programme collected and
// uncollected, kept across a second visit.
#include "QueueIdle.h"
#include "TestHome.h"

#include "DemoHome.h"
#include "app/state/DefaultsKeys.h"
#include "common/PagedList.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoStore.h"
#include "feed/player/JRPlayerView.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/RefreshComponent.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3DetailVideoViewController.h"

#include <QtTest>

using platform::ViewHelpers::tag;

namespace {

// The texts of the loaded rows in list order, so a posted question can be looked for by what it
// says.
QStringList contents(const PagedList &list)
{
    QStringList out;
    for (const auto &row : list.rows())
        out << row->value("content").toString();
    return out;
}

// Drags up from the very bottom of the table, so the movement goes past the last row and sets off
// the footer. The clock is held manual in this test, so the slide-in ends only when time is
// advanced by hand; the extra 50 ms takes it past the end.
void pullUp(platform::TableView *table)
{
    table->setContentOffset(table->maximumOffset());
    table->beginDragging();
    table->dragBy(QPointF(0, -300));
    table->endDragging();
    platform::Clock::instance().advance(platform::RefreshComponent::slideInMs + 50);
    QCoreApplication::processEvents();
}

} // namespace

class TestDetailDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One visit told in sequence: each part works on the store and the list that the part before
    // it left, so the parts can't be reordered.
    void aProgrammeIsReadAskedAndCollected()
    {
        // Declared before the window, so the server is destroyed after the pages that talk to it.
        testsupport::DemoHome demoHome;
        QVERIFY(demoHome.isListening());
        demo::DemoServer &server = demoHome.server();
        const platform::LocalServices services = platform::Services::installLocal();
        Q_UNUSED(services);
        platform::Screen::setPortraitSize(QSize(320, 568));
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        // The user is put straight into the store and the new id is written to the defaults, which
        // signs the user in without the login page. The posted question is checked against this id
        // below.
        const qint64 user = server.store().createUser("13900000023", "secret23", "夜航", "");
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);
        const demo::DemoCatalog::Video &video = demo::DemoCatalog::videos().at(1);
        const QString host = demo::DemoCatalog::uploaders().at(video.uploader).nickname;
        // The catalogue's own questions only. The store's list for the same programme holds what
        // users post, so it starts empty and is counted separately.
        const int catalogued = int(demo::DemoCatalog::comments(video.id).size());

        // From here the clock moves only through advance(), so the waits below give the same
        // picture on every run.
        platform::Clock::instance().setManual(true);
        platform::PhoneWindow window(QSize(320, 568));
        auto *tabs = new platform::TabBarController;
        auto *nav = new platform::NavigationController(new platform::ViewController);
        tabs->setViewControllers({nav});
        window.setRootViewController(tabs);
        window.show();

        // Makes a new page for each visit, so nothing is carried over from the page before. The
        // programme id is set before the push, because pushing loads the page.
        auto open = [&] {
            auto *detail = new V3DetailVideoViewController;
            detail->setDemand_id(QString::number(video.id));
            nav->pushViewController(detail, false);
            return detail;
        };

        // The programme, its counts and its first page of questions.
        V3DetailVideoViewController *detail = open();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(detail->titleLab->text(), video.title);
        QCOMPARE(detail->authorLab->text(), host);
        QCOMPARE(detail->player()->title(), video.title);
        QVERIFY(detail->content->text().contains(video.title));
        const QString collections = detail->lab->text();
        // Nobody has collected the programme in this new store, so the catalogue's base count
        // appears unchanged.
        QCOMPARE(collections, QString::number(video.baseCollections));
        QCOMPARE(detail->lab2->text(), QString::number(catalogued));
        QCOMPARE(tag(detail->btnF), V3DetailVideoViewController::notCollected);
        QCOMPARE(detail->return_user_id(), QString::number(9000 + video.uploader));
        // The first page holds at most commentPageSize rows; a programme with fewer questions
        // shows them all.
        QCOMPARE(detail->questions().count(),
                 qMin(catalogued, int(demo::DemoServer::commentPageSize)));
        platform::Clock::instance().advance(1100);
        testsupport::saveScreen(&window, "detailvideo_demo");

        // A question to the programme's owner; the list starts again at page 1.
        QTest::mouseClick(detail->commentBtn, Qt::LeftButton);
        QVERIFY(detail->barView->isVisible());
        const QString asked = QStringLiteral("第一次听，节目什么时候更新？");
        detail->commentBar()->setText(asked);
        QTest::mouseClick(detail->commentBar()->sendBtn, Qt::LeftButton);
        // The post goes through the server, so the store is polled until it holds the question.
        // The idle wait after it covers the list being asked for again.
        QTRY_COMPARE_WITH_TIMEOUT(server.store().comments(video.id).size(), 1,
                                  testsupport::kWorkWaitMs);
        QVERIFY(testsupport::waitForIdleQueue());
        const demo::DemoStore::Comment mine = server.store().comments(video.id).last();
        QCOMPARE(mine.content, asked);
        QCOMPARE(mine.user, user);
        // A return id of "0" marks a question to the programme itself; its owner is then named by
        // the return user id.
        QCOMPARE(mine.returnId, QStringLiteral("0"));
        QCOMPARE(mine.returnUserId, QString::number(9000 + video.uploader));
        QCOMPARE(detail->page(), 1);
        QCOMPARE(detail->commentBar()->text(), QString());
        // The new question may lie beyond the first page, so further pages are pulled until it
        // turns up. Five tries bound the loop, and the check after it fails if the question never
        // came.
        for (int i = 0; i < 5 && !contents(detail->questions()).contains(asked); ++i) {
            pullUp(detail->tabV);
            QVERIFY(testsupport::waitForIdleQueue());
        }
        QVERIFY(contents(detail->questions()).contains(asked));

        // A reply to another asker's question.
        int other = -1;
        // The user's own question is in the list by now and can't be replied to, so the first row
        // with another asker is taken.
        for (int i = 0; i < detail->questions().count(); ++i) {
            if (detail->questions().row(i)->value("return_id").toString()
                != QString::number(user)) {
                other = i;
                break;
            }
        }
        QVERIFY(other >= 0);
        // Taken before the reply is sent: sending loads the list again, after which the same index
        // could name another row.
        const PagedList::Row target = detail->questions().row(other);
        detail->didSelectRowAtIndexPath(detail->tabV, {0, other});
        QVERIFY(detail->commentBar()->speakInput->hasFocus());
        // The tap has put the mention of the asker into the box. setText replaces the whole text,
        // so the mention is read back and kept in front.
        detail->commentBar()->setText(detail->commentBar()->text() + QStringLiteral("同感"));
        QTest::mouseClick(detail->commentBar()->sendBtn, Qt::LeftButton);
        // Two posts by now, the question and this reply.
        QTRY_COMPARE_WITH_TIMEOUT(server.store().comments(video.id).size(), 2,
                                  testsupport::kWorkWaitMs);
        const demo::DemoStore::Comment reply = server.store().comments(video.id).last();
        QCOMPARE(reply.returnId, target->value("return_id").toString());
        QCOMPARE(reply.returnUserId, target->value("return_user_id").toString());
        QVERIFY(reply.content.startsWith(QStringLiteral("@")));
        QVERIFY(testsupport::waitForIdleQueue());

        // Collected: the count goes up, and a second visit shows it collected.
        QTest::mouseClick(detail->btnF, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(server.store().isCollected(user, video.id));
        QCOMPARE(detail->lab->text(), QString::number(video.baseCollections + 1));
        QVERIFY(detail->showsCollected());
        platform::Clock::instance().advance(2500);
        testsupport::saveScreen(&window, "detailvideo_demo_collected");
        nav->popViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());

        // A new page has only the server's answer to go by, so the collected state seen here was
        // really stored.
        detail = open();
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(tag(detail->btnF), V3DetailVideoViewController::collected);
        QCOMPARE(detail->lab->text(), QString::number(video.baseCollections + 1));
        // Both the question and the reply count as comments, on top of the catalogue's own.
        QCOMPARE(detail->lab2->text(), QString::number(catalogued + 2));
        // The same button now takes the programme out of the collection, and the count returns to
        // the one read on the first visit.
        QTest::mouseClick(detail->btnF, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QVERIFY(!server.store().isCollected(user, video.id));
        QCOMPARE(detail->lab->text(), collections);
        QCOMPARE(tag(detail->btnF), V3DetailVideoViewController::notCollected);

        nav->popViewController(false);
        QVERIFY(testsupport::waitForIdleQueue());
        // The clock is shared by the whole process, so it is given back to real time.
        platform::Clock::instance().setManual(false);
    }
};

QTEST_MAIN(TestDetailDemo)
#include "tst_detaildemo.moc"
