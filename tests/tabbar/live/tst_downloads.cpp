/*
 * Drives the download screen with real button clicks while a loopback server supplies the sample,
 * and reads the results from the label, the bar, the button title, the cached file and the
 * server's request count. Tests that need a screen build a Screen, which brings its own server and
 * window, choose how the server replies, then call open(). Between those tests the shared state is
 * the HSDownloadManager singleton with its cache directory, which the Screen destructor empties.
 * The body served is written once, in initTestCase().
 */
#include "../content/TabbarFixture.h"

#include "common/PropertyList.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"
#include "tabbar/live/V3DownloadViewController.h"
#include "tabbar/live/core/HSDownloadManager.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::LoopbackServer;

namespace {

// 1048653 bytes, so the size is not a whole number of kilobytes.
constexpr qint64 sampleSize = 1024 * 1024 + 77;
// Must stay below sampleSize, so that a transfer stopped here is a partial one.
constexpr qint64 breakAt = 262144;

// The i / 1021 term shifts the pattern every 1021 bytes; without it the bytes would repeat every
// 256. For example, byte 1021 is (13273 + 1) & 0xff = 218.
QByteArray sampleBytes()
{
    QByteArray bytes(sampleSize, Qt::Uninitialized);
    for (qint64 i = 0; i < sampleSize; ++i)
        bytes[i] = char((i * 13 + i / 1021) & 0xff);
    return bytes;
}

// The sample address starts with the base URL of the running server, so this is called only while
// a Screen exists.
QString cached()
{
    return HSDownloadManager::fileOf(V3DownloadViewController::sampleAddress());
}

// Gives -1 for a missing file, which keeps it apart from an empty one with size 0.
qint64 sizeOf(const QString &path)
{
    return QFileInfo::exists(path) ? QFileInfo(path).size() : -1;
}

} // namespace

class TestDownloads : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the body that the server sends; it lies in m_dir and goes away with it.
    QString m_file;

    // One test's window, server and screen. The widget pointers are null until open() and are
    // usable only while the controller's view lives; vc turns null by itself once the controller
    // is destroyed, which popDuringTransfer() relies on.
    struct Screen
    {
        tabtest::Stage stage;
        QPointer<V3DownloadViewController> vc;
        platform::Label *label = nullptr;
        platform::ProgressView *bar = nullptr;
        platform::Button *button = nullptr;

        explicit Screen(const QString &file)
        {
            stage.server->setReply("media/sample.mp4", LoopbackServer::fileReply(file));
        }
        // A plain root goes in first, so the download screen is second on the stack and has
        // something to go back to. Stored files and server replies that should affect the first
        // display must be in place before this call.
        void open()
        {
            auto *root = new platform::ViewController;
            stage.show(root);
            vc = new V3DownloadViewController;
            stage.nav->pushViewController(vc, false);
            QCoreApplication::processEvents();
            label = vc->view()->findChild<platform::Label *>("progressLabel1");
            bar = vc->view()->findChild<platform::ProgressView *>("progressView1");
            button = vc->view()->findChild<platform::Button *>("downloadButton1");
        }
        // A failed QVERIFY here marks the test as failed but returns only from tap(), not from the
        // calling test.
        void tap(const char *name)
        {
            auto *b = vc->view()->findChild<platform::Button *>(name);
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
        }
        // Replaces the reply for the same path, so it affects later requests. A mode other than
        // the three tested below, such as "file", gives the plain full reply.
        void set(const QString &mode, const QString &file)
        {
            LoopbackServer::Reply reply = LoopbackServer::fileReply(file);
            if (mode == "stall")
                reply.stallAfter = breakAt;
            if (mode == "cut")
                reply.cutAfter = breakAt;
            if (mode == "hold")
                reply.hold = true;
            stage.server->setReply("media/sample.mp4", reply);
        }
        // Runs even when a failed check leaves a test early, so stored files do not reach the next
        // test. The directory is created first because a test may have stored nothing.
        ~Screen()
        {
            QDir().mkpath(HSDownloadManager::cacheDirectory());
            HSDownloadManager::sharedInstance().deleteAllFile();
        }
    };

private Q_SLOTS:
    // The file is closed when f goes out of scope, so the whole body is on disk before a test
    // serves it.
    void initTestCase()
    {
        m_file = m_dir.filePath("sample.mp4");
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sampleBytes());
    }

    // A suspended and a failed download share the title that offers a start; values outside 0 to 3
    // give an empty title.
    void titles_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("title");
        QTest::newRow("running") << 0 << "暂停";
        QTest::newRow("suspended") << 1 << "开始";
        QTest::newRow("completed") << 2 << "完成";
        QTest::newRow("failed") << 3 << "开始";
        QTest::newRow("other") << 4 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void titles()
    {
        QFETCH(int, state);
        QTEST(V3DownloadViewController::getTitleWithDownloadState(state), "title");
    }

    void percentTexts()
    {
        QCOMPARE(V3DownloadViewController::percentText(0.374), QString("37%"));
        QCOMPARE(V3DownloadViewController::percentText(0.0), QString("0%"));
        QCOMPARE(V3DownloadViewController::percentText(1.0), QString("100%"));
    }

    // With no file and no recorded length the screen must start at zero, and the address must
    // point at the test server, or the other tests would not reach it.
    void nothingStored()
    {
        Screen s(m_file);
        s.open();
        QCOMPARE(V3DownloadViewController::sampleAddress(),
                 s.stage.server->baseUrl() + "media/sample.mp4");
        QCOMPARE(s.label->text(), QString("0%"));
        QCOMPARE(s.bar->progress(), 0.0f);
        QCOMPARE(s.button->currentTitle(), QString("开始"));
        QCOMPARE(s.label->geometry(), QRect(130, 100, 80, 20));
        QCOMPARE(s.bar->geometry(), QRect(20, 100, 100, 10));
        QCOMPARE(s.button->geometry(), QRect(210, 100, 60, 40));
        testsupport::saveScreen(s.stage.window.get(), "downloads_empty");
        // Deleting with nothing stored leaves it so.
        s.tap("deleteButton1");
        QCOMPARE(s.label->text(), QString("0%"));
        QCOMPARE(s.button->currentTitle(), QString("开始"));
    }

    // A finished download needs both the cached bytes and their recorded total length, here
    // 1048653 each, stored before the screen opens.
    void completeFile()
    {
        Screen s(m_file);
        QDir().mkpath(HSDownloadManager::cacheDirectory());
        QFile f(cached());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(sampleBytes());
        f.close();
        QVERIFY(PropertyList::write(
            HSDownloadManager::totalLengthFile(),
            QVariantMap {{HSDownloadManager::keyOf(V3DownloadViewController::sampleAddress()),
                          sampleSize}}));
        s.open();
        QCOMPARE(s.label->text(), QString("100%"));
        QCOMPARE(s.bar->progress(), 1.0f);
        // The title still offers a start although the progress is full; it changes only after the
        // tap, which must finish without any request to the server.
        QCOMPARE(s.button->currentTitle(), QString("开始"));
        testsupport::saveScreen(s.stage.window.get(), "downloads_complete");
        s.tap("downloadButton1");
        QTRY_COMPARE_WITH_TIMEOUT(s.button->currentTitle(), QString("完成"),
                                  testsupport::kWorkWaitMs);
        QCOMPARE(s.stage.server->count(), 0);
        QCOMPARE(HSDownloadManager::sharedInstance().taskCount(), 0);
    }

    // Two requests make one file: the first stalls at 262144 bytes and is paused, the second asks
    // for the rest.
    void startPauseResumeFinish()
    {
        Screen s(m_file);
        s.set("stall", m_file);
        s.open();
        s.tap("downloadButton1");
        QTRY_COMPARE_WITH_TIMEOUT(s.button->currentTitle(), QString("暂停"),
                                  testsupport::kWorkWaitMs);
        // Waiting for the exact size before pausing fixes the offset that the second request has
        // to name.
        QTRY_COMPARE_WITH_TIMEOUT(sizeOf(cached()), breakAt, testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            s.label->text(),
            V3DownloadViewController::percentText(double(breakAt) / double(sampleSize)),
            testsupport::kWorkWaitMs);
        testsupport::saveScreen(s.stage.window.get(), "downloads_running");
        s.tap("downloadButton1");
        QTRY_COMPARE_WITH_TIMEOUT(s.button->currentTitle(), QString("开始"),
                                  testsupport::kWorkWaitMs);
        // The reply is swapped before the tap, otherwise the resumed request would get the
        // stalling one again.
        s.set("file", m_file);
        s.tap("downloadButton1");
        QTRY_COMPARE_WITH_TIMEOUT(s.button->currentTitle(), QString("完成"),
                                  testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.label->text(), QString("100%"), testsupport::kWorkWaitMs);
        QCOMPARE(s.bar->progress(), 1.0f);
        // One request for the start and one for the resume; the second must carry "bytes=262144-",
        // which proves that the stored part is not fetched again.
        QCOMPARE(s.stage.server->count(), 2);
        QCOMPARE(s.stage.server->last().header("Range"),
                 "bytes=" + QByteArray::number(breakAt) + '-');
        testsupport::saveScreen(s.stage.window.get(), "downloads_done");

        s.tap("deleteButton1");
        QCOMPARE(s.label->text(), QString("0%"));
        QCOMPARE(s.bar->progress(), 0.0f);
        QCOMPARE(s.button->currentTitle(), QString("开始"));
        // The file itself must be gone, not just emptied, hence -1 and not 0.
        QCOMPARE(sizeOf(cached()), -1);
    }

    void failureKeepsTheLastProgress()
    {
        Screen s(m_file);
        s.set("cut", m_file);
        s.open();
        s.tap("downloadButton1");
        // The title offered a start before the tap too, so it cannot show by itself that the
        // transfer has ended; the task count is waited for first.
        QTRY_COMPARE_WITH_TIMEOUT(HSDownloadManager::sharedInstance().taskCount(), 0,
                                  testsupport::kWorkWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(s.button->currentTitle(), QString("开始"),
                                  testsupport::kWorkWaitMs);
        const QString shown
            = V3DownloadViewController::percentText(double(breakAt) / double(sampleSize));
        QCOMPARE(s.label->text(), shown);
        testsupport::saveScreen(s.stage.window.get(), "downloads_failed");
    }

    void popDuringTransfer()
    {
        Screen s(m_file);
        s.set("hold", m_file);
        s.open();
        s.tap("downloadButton1");
        // Once the server holds the request, the transfer is surely under way when the screen is
        // popped.
        QTRY_COMPARE_WITH_TIMEOUT(s.stage.server->heldCount(), 1, testsupport::kWorkWaitMs);
        testsupport::saveScreen(s.stage.window.get(), "downloads_before_pop");
        auto *back = s.stage.window->findChild<platform::Button *>("backBtn");
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        s.stage.settle();
        QTRY_VERIFY_WITH_TIMEOUT(s.stage.nav->viewControllers().size() == 1,
                                 testsupport::kWorkWaitMs);
        // Delivers pending deleteLater() requests now, so the controller is really destroyed
        // before the reply is released.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY_WITH_TIMEOUT(s.vc.isNull(), testsupport::kWorkWaitMs);
        // The transfer goes on and ends with the screen gone; its blocks touch nothing of it.
        s.stage.server->release();
        QTRY_COMPARE_WITH_TIMEOUT(HSDownloadManager::sharedInstance().taskCount(), 0,
                                  testsupport::kWorkWaitMs);
        // Lets callbacks that are still queued run while the test can notice a crash in them.
        QCoreApplication::processEvents();
        QVERIFY(HSDownloadManager::sharedInstance().isCompletion(
            V3DownloadViewController::sampleAddress()));
        testsupport::saveScreen(s.stage.window.get(), "downloads_after_pop");
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDownloads)
#include "tst_downloads.moc"
