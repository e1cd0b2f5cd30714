/*
 * Runs the live tab against a demo server in the same process and compares what the screen holds
 * with the server's catalogue and store. The first test builds the window and keeps the live
 * controller in m_live; the question and download tests need it, so the slots depend on running in
 * their declared order. Questions travel from the comment bar to the server and back through a
 * reload, and are checked at both ends. The last test skips the screen and posts through the
 * network manager.
 */
#include "LiveFixture.h"
#include "WallTime.h"

#include "DemoHome.h"
#include "app/state/DefaultsKeys.h"
#include "common/QDVWire.h"
#include "demoserver/DemoCatalog.h"
#include "demoserver/DemoStore.h"
#include "feed/player/JRPlayerView.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/services/Services.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "tabbar/live/V3DetailVideoViewController.h"
#include "tabbar/live/V3playerTableViewCell.h"
#include "tabbar/live/core/HSDownloadManager.h"

using namespace livetest;

// The live tab, made by the tab bar, against the local demo server.
class tst_LiveDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::DemoHome> m_demo;
    // Points into m_demo, so it must not be used after cleanupTestCase() resets that.
    demo::DemoServer *m_server = nullptr;
    // Lives across tests, unlike a window made anew for each one.
    std::unique_ptr<platform::PhoneWindow> m_window;
    // Set by theCurrentShowLoads(); null if that test did not get as far as the controller, which
    // the later users check first.
    QPointer<V3PlayerViewController> m_live;

private Q_SLOTS:
    void initTestCase()
    {
        m_demo = std::make_unique<testsupport::DemoHome>();
        QVERIFY(m_demo->isListening());
        m_server = &m_demo->server();
        platform::Services::installLocal();
        // A clock set by hand keeps anything derived from the time the same from run to run.
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(320, 568));
        // "0" stands for no signed-in user; aQuestionAndAReply() puts a real id here for its own
        // duration.
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
    }
    // The window goes first and its deferred deletions are delivered, so no screen object outlives
    // the server it talks to.
    void cleanupTestCase()
    {
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::Clock::instance().setManual(false);
        m_demo.reset();
    }

    // The current show, its card, episodes, questions and both pages of guest replies; a
    // tile opens its episode.
    void theCurrentShowLoads()
    {
        m_window = std::make_unique<platform::PhoneWindow>(QSize(320, 568));
        auto *bar = new TabbarViewController;
        // Index 1 is chosen before the window shows the bar, and the same index picks the
        // navigation controller below.
        bar->setIndex(1);
        m_window->setRootViewController(bar);
        m_window->show();
        auto *nav = qobject_cast<platform::NavigationController *>(bar->viewControllers().at(1));
        auto *live = qobject_cast<V3PlayerViewController *>(nav->viewControllers().first());
        m_live = live;
        // The checks below read loaded data directly, without retrying, so all requests must have
        // ended here.
        Stage::waitIdle();

        // The first catalogue entry is the current show; the others are the past ones, which is
        // why pastArray() is one shorter than the catalogue.
        const demo::DemoCatalog::Video &show = demo::DemoCatalog::videos().first();
        QCOMPARE(live->demand_id(), QString::number(show.id));
        QCOMPARE(live->player()->title(), show.title);
        QVERIFY(!live->anchorid().isEmpty());
        // Until a question is picked, a new one is addressed to the host.
        QCOMPARE(live->return_user_id(), live->anchorid());
        auto *card
            = qobject_cast<V3playerTableViewCell *>(live->tabV2()->cellForRowAtIndexPath({0, 0}));
        QVERIFY(card);
        QCOMPARE(card->NameLab->text(), demo::DemoCatalog::uploaders().at(show.uploader).nickname);
        QCOMPARE(live->pastArray().size(), demo::DemoCatalog::videos().size() - 1);

        const int questions = int(demo::DemoCatalog::comments(show.id).size());
        QCOMPARE(live->questions().count(), questions);
        const PagedList::Row first = live->questions().row(0);
        // A reply to a row answers that question and its asker.
        QCOMPARE(first->value("return_id"), first->value("id"));
        QCOMPARE(first->value("return_user_id"), first->value("user_id"));

        // Guest replies come in pages while the questions are already complete. One pull must
        // bring the rest, so the show's comments have to be more than one page and at most two;
        // then page1() is 2 and canMove1() is false.
        QCOMPARE(live->guestReplies().count(), demo::DemoServer::guestReplyPageSize);
        live->jiajiang();
        Stage::settle();
        tabtest::pullUp(live->JBTable());
        Stage::waitIdle();
        QCOMPARE(live->guestReplies().count(), questions);
        QCOMPARE(live->page1(), 2);
        QVERIFY(!live->canMove1());
        testsupport::saveScreen(m_window.get(), "livetab_demo_guests");
        live->shouJia();
        live->footView()->setContentOffset(QPointF(0, 0));
        Stage::settle();
        testsupport::saveScreen(m_window.get(), "livetab_demo_intro");

        // Tile 0 belongs to the first entry of pastArray(), so the opened detail must carry that
        // entry's id.
        QTest::mouseClick(live->pastPlayView()->findChild<QWidget *>("pastTile0"), Qt::LeftButton,
                          {}, QPoint(10, 10));
        Stage::settle();
        auto *detail = qobject_cast<V3DetailVideoViewController *>(nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->demand_id(), live->pastArray().first().toMap().value("id").toString());
    }

    // A signed-in user asks the host a text question, then replies to someone's question;
    // both are listed after the reload that follows each, and the server keeps each target.
    void aQuestionAndAReply()
    {
        QVERIFY(m_live);
        V3PlayerViewController *live = m_live;
        platform::NavigationController *nav = live->navigationController();
        // The previous test leaves an episode's detail screen on top of the live screen.
        nav->popToRootViewController(false);
        Stage::settle();
        // The user is created directly in the server's store, and saving its id under vy_userid is
        // what signs the app in.
        const qint64 user = m_server->store().createUser("13900000021", "secret21", "小溪", "");
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);
        // One page width to the right lies the questions page, where the comment bar is visible.
        live->footView()->setContentOffset(QPointF(live->footView()->width(), 0));
        Stage::settle();
        QuestionCommentBar *bar = live->commentBar();
        QVERIFY(!bar->barView->isHidden());
        const QString show = live->demand_id();

        bar->setText(QStringLiteral("主播好，\n今晚聊什么？"));
        QTest::mouseClick(bar->sendBtn, Qt::LeftButton);
        // The bar empties once the send has gone through; only then does waiting for idle cover
        // the reload that follows.
        QTRY_VERIFY_WITH_TIMEOUT(bar->text().isEmpty(), testsupport::kWorkWaitMs);
        Stage::waitIdle();
        QCOMPARE(live->page(), 1);
        // The list starts again from page 1; the new question is on it or on a later page.
        auto asked = live->questions().rows().cend();
        // Searches up to five times with a pull after each miss, so a question that landed on a
        // later page is still found. The search starts afresh each time because a pull changes the
        // rows and an old iterator may no longer fit them.
        for (int pulls = 0; pulls < 5; ++pulls) {
            asked = std::find_if(live->questions().rows().cbegin(), live->questions().rows().cend(),
                                 [](const auto &row) {
                                     // The line break typed into the bar comes back in the row as
                                     // *n0X86, so the match uses that form.
                                     return row->value("content").toString()
                                         == QStringLiteral("主播好，*n0X86今晚聊什么？");
                                 });
            if (asked != live->questions().rows().cend())
                break;
            tabtest::pullUp(live->tabV());
            Stage::waitIdle();
        }
        QVERIFY(asked != live->questions().rows().cend());
        // In a listed row return_user_id names the asker, the one a reply would go to. The stored
        // comment names its own target instead: question "0", meaning none, and the host.
        QCOMPARE((*asked)->value("return_user_id").toString(), QString::number(user));
        QList<demo::DemoStore::Comment> kept = m_server->store().comments(show.toLongLong());
        QCOMPARE(kept.last().returnId, QStringLiteral("0"));
        QCOMPARE(kept.last().returnUserId, live->anchorid());

        // A reply to a question of someone else.
        int other = -1;
        // Stops at the first row that the signed-in user did not ask, since only a reply to
        // someone else shows that the target changed from the user's own id.
        for (int i = 0; i < live->questions().count() && other < 0; ++i) {
            const PagedList::Row row = live->questions().row(i);
            if (row->value("return_user_id").toString() != QString::number(user)
                && row->value("return_id").toString() != QString::number(user))
                other = i;
        }
        QVERIFY(other >= 0);
        // A copy of the row's values, taken before sending because the reload afterwards replaces
        // the list.
        const QVariantMap target = *live->questions().row(other);
        live->didSelectRowAtIndexPath(live->tabV(), {0, other});
        QVERIFY(bar->text().startsWith('@'));
        // Selecting a row puts an @ mention into the bar; the text is appended so that the mention
        // stays, and the later check therefore looks only at the end of the content.
        bar->setText(bar->text() + QStringLiteral("同问"));
        QTest::mouseClick(bar->sendBtn, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(bar->text().isEmpty(), testsupport::kWorkWaitMs);
        Stage::waitIdle();
        kept = m_server->store().comments(show.toLongLong());
        // Both ids must come from the selected row, not from the host defaults used for the first
        // question.
        QCOMPARE(kept.last().returnId, target.value("id").toString());
        QCOMPARE(kept.last().returnUserId, target.value("user_id").toString());
        QVERIFY(kept.last().content.endsWith(QStringLiteral("同问")));
        testsupport::saveScreen(m_window.get(), "livetab_demo_questions");
        // Back to no user, as initTestCase() had it.
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
    }

    // The test download fetches the demo server's sample from the configured server, whole.
    void theTestDownloadCompletes()
    {
        QVERIFY(m_live);
        const QString url = m_live->downloadUrlx();
        QCOMPARE(url, m_server->baseUrl() + "media/test.mp4");
        // A stand-in for the sample that the demo content makes with ffmpeg.
        const QString sample
            = m_server->content().mediaDir() + '/' + demo::DemoContent::sampleFile();
        // An existing sample is used as it is. Otherwise 3145745 patterned bytes take its place;
        // the download only compares bytes, so they need not be playable.
        if (!QFile::exists(sample)) {
            QDir().mkpath(m_server->content().mediaDir());
            // Closed at the end of this block, which puts all bytes on disk before the file is
            // read back below.
            QFile out(sample);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char((i * 7 + i / 1021) & 0xff);
            out.write(bytes);
        }
        QFile in(sample);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray expected = in.readAll();
        HSDownloadManager &downloads = HSDownloadManager::sharedInstance();
        // Without this a copy from an earlier run would count as complete at once, and the wait
        // below would prove nothing.
        downloads.deleteFile(url);
        m_live->down();
        QTRY_VERIFY_WITH_TIMEOUT(downloads.isCompletion(url), testsupport::kWorkWaitMs);
        QFile got(HSDownloadManager::fileOf(url));
        QVERIFY(got.open(QIODevice::ReadOnly));
        // Compares the whole content, so a file of the right length with misplaced bytes fails
        // too.
        QVERIFY(got.readAll() == expected);
        downloads.deleteFile(url);
    }

    // A question posted with a target keeps it.
    void aPostedQuestionKeepsItsTarget()
    {
        bool done = false;
        bool ok = false;
        // Posts the form directly, with fixed target ids, so this checks the request and the
        // server without the screen's choice of target. The callback writes to the two locals by
        // reference, and the test waits for done before reading ok.
        QDVNetworkManager::share()->V3postQuestion(
            QDV::dataForm({{"user_id", "0"},
                           {"content", QStringLiteral("主播好")},
                           {"voice_time", ""},
                           {"return_id", "105"},
                           {"return_user_id", "9003"},
                           {"type", "1"},
                           {"demand_id", "1"}}),
            [&](const QVariant &, bool success) {
                done = true;
                ok = success;
            });
        QTRY_VERIFY(done);
        QVERIFY(ok);
        // The newest comment is last in the store's list for show 1, the demand_id posted above.
        const QList<demo::DemoStore::Comment> kept = m_server->store().comments(1);
        QVERIFY(!kept.isEmpty());
        QCOMPARE(kept.last().returnId, QStringLiteral("105"));
        QCOMPARE(kept.last().returnUserId, QStringLiteral("9003"));
    }
};

QTEST_MAIN(tst_LiveDemo)
#include "tst_livedemo.moc"
