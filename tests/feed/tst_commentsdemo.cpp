// A video's comments against the local demo server: every page lists, the re-poll every
// five seconds brings no comment twice, and a new text comment shows once.
#include "QueueIdle.h"
#include "TestHome.h"

#include "DemoHome.h"
#include "app/state/DefaultsKeys.h"
#include "demoserver/DemoCatalog.h"
#include "feed/V4playerViewController.h"
#include "feed/VideoCommentList.h"
#include "network/NetworkQueue.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/Clock.h"
#include "platform/core/DeviceFacts.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

#include <QtTest>

namespace {

// A row without a comment_id, or one that is no map, gives an empty string, so two such rows count
// as a repeat in distinct().
QStringList ids(const QVariantList &rows)
{
    QStringList out;
    for (const QVariant &row : rows)
        out << row.toMap().value("comment_id").toString();
    return out;
}

// The set drops repeats, so the two sizes agree only when no id occurs twice. An empty list
// passes, which is why the callers also check the row count.
bool distinct(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend()).size() == list.size();
}

} // namespace

class TestCommentsDemo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // One page and one server go through every stage, and each stage builds on the counts the one
    // before it left. The order is therefore fixed: load all, re-poll without change, send,
    // re-poll again.
    void listPollAndSend()
    {
        testsupport::DemoHome demoHome;
        QVERIFY(demoHome.isListening());
        demo::DemoServer &server = demoHome.server();
        const platform::LocalServices services = platform::Services::installLocal();
        Q_UNUSED(services);
        platform::VideoBackendFake::install();
        platform::DeviceFacts::instance().reset();
        platform::DeviceFacts::instance().setNetworkTypeCodes({5});
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::Screen::setPortraitSize(QSize(375, 667));
        // The id comes from the server's own store, so the user set in the defaults is one the
        // server knows.
        const qint64 user = server.store().createUser("13900000002", "secret2", "夜猫", "");
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);

        // The video with the most comments, so that they span pages.
        int video = 0;
        // Starting below zero lets even a video without comments be picked. With the strict
        // comparison the first of equals wins.
        qsizetype most = -1;
        for (const auto &v : demo::DemoCatalog::videos()) {
            if (demo::DemoCatalog::comments(v.id).size() > most) {
                most = demo::DemoCatalog::comments(v.id).size();
                video = v.id;
            }
        }
        // With no more than one page of comments the load below would prove nothing about paging.
        QVERIFY(most > demo::DemoServer::commentPageSize);

        // Set before the page exists, so that its re-poll comes due through advance() and not
        // through real time passing.
        platform::Clock::instance().setManual(true);
        platform::PhoneWindow window;
        auto *nav = new platform::NavigationController(new platform::ViewController);
        window.setRootViewController(nav);
        window.show();
        auto *page = new V4playerViewController;
        page->setPlayDic({{"demand_id", QString::number(video)},
                          {"video", server.baseUrl() + "media/none.mp4"},
                          {"is_portrait", 1},
                          {"comment_num", QString::number(most)},
                          {"click_like_num", "0"}});
        nav->pushViewController(page, false);
        QCoreApplication::processEvents();

        QTest::mouseClick(page->commentBtn, Qt::LeftButton);
        // The test asks for no further page itself: after the one click the list has to fetch them
        // all. Replies arrive through the event loop, hence the retrying compare.
        QTRY_COMPARE_WITH_TIMEOUT(page->comments->pages().detailArray().size(), most,
                                  testsupport::kWorkWaitMs);
        QTRY_VERIFY(page->comments->pages().canMove());
        QVERIFY(distinct(ids(page->comments->pages().detailArray())));
        QCOMPARE(page->tabV->numberOfRowsInSection(0), int(most));
        testsupport::saveScreen(&window, "comments_demo");

        // Each re-poll asks the server again and lands before the next one.
        NetworkQueue *queue = QDVNetworkManager::share()->networkQueue();
        // The queue must be empty first, or a request left from loading could pass for a re-poll
        // below.
        QVERIFY(testsupport::waitForIdleQueue());
        for (int i = 0; i < 3; ++i) {
            platform::Clock::instance().advance(VideoCommentList::repollMs);
            // Nothing waits between advance() and this check, so the request has to be queued
            // while the clock is being advanced.
            QVERIFY(queue->requestsCount() > 0);
            QVERIFY(testsupport::waitForIdleQueue());
        }
        QTRY_VERIFY(page->comments->pages().canMove());
        // Three re-polls over unchanged comments must leave the size as it was. The ids are
        // checked as well, since a repeat that took another row's place would not change the size.
        QCOMPARE(page->comments->pages().detailArray().size(), most);
        QVERIFY(distinct(ids(page->comments->pages().detailArray())));

        page->comments->Gomes();
        // The line break is deliberate: the row is expected to hold it as the marker *n0X86, on
        // one line.
        page->comments->speakInput->setPlainText(QStringLiteral("半夜看猫\n真好"));
        QTest::mouseClick(page->comments->sendBtn, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(page->comments->pages().detailArray().size(), most + 1,
                                  testsupport::kWorkWaitMs);
        QCOMPARE(page->mesLab->text(), QString::number(most + 1));
        // The new comment is looked for at the end of the list.
        QCOMPARE(page->comments->pages().detailArray().last().toMap().value("content").toString(),
                 QStringLiteral("半夜看猫*n0X86真好"));
        QVERIFY(testsupport::waitForIdleQueue());
        // This re-poll can bring back the comment just sent, which must not be added to the row
        // already there.
        platform::Clock::instance().advance(VideoCommentList::repollMs);
        QVERIFY(queue->requestsCount() > 0);
        QVERIFY(testsupport::waitForIdleQueue());
        QTRY_VERIFY(page->comments->pages().canMove());
        QCOMPARE(page->comments->pages().detailArray().size(), most + 1);
        QVERIFY(distinct(ids(page->comments->pages().detailArray())));

        // The page is popped while the manual clock and the fake video backend still stand. Both
        // are shared by the whole process, so they are put back last.
        nav->popViewController(false);
        QCoreApplication::processEvents();
        platform::Clock::instance().setManual(false);
        platform::VideoBackendFake::uninstall();
    }
};

QTEST_MAIN(TestCommentsDemo)
#include "tst_commentsdemo.moc"
