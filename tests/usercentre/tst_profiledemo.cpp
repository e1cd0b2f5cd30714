/*
 * Runs the collection, profile and feedback screens against a demo server that keeps its own
 * store, so a change made on a screen can be checked on both sides. init() starts the server,
 * creates a user and signs that user in; open() then shows one screen in a phone-sized window.
 * After each action settle() waits for the screen's pending work and moves the manual clock on,
 * and only then are the store and the widgets compared.
 */
#include "TestHome.h"

#include "DemoHome.h"
#include "app/state/DefaultsKeys.h"
#include "demoserver/DemoStore.h"
#include "platform/core/Clock.h"
#include "platform/core/PendingWork.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "usercentre/HeadPicturePicker.h"
#include "usercentre/V5AdviceViewController.h"
#include "usercentre/V5CollectViewController.h"
#include "usercentre/V5EditNameViewController.h"
#include "usercentre/V5EditViewController.h"

#include <QLineEdit>
#include <QtTest>

using platform::IndexPath;

// The profile, collection and feedback screens against the local demo server.
class TestProfileDemo : public QObject
{
    Q_OBJECT
    std::unique_ptr<testsupport::DemoHome> demoHome;
    // Borrowed from demoHome and valid just as long as it; cleanup() clears it before the home is
    // dropped.
    demo::DemoServer *server = nullptr;
    std::unique_ptr<platform::PhoneWindow> window;
    platform::NavigationController *nav = nullptr;
    // The id the demo store gave the user made in init(). It signs the app in and is the key for
    // looking up the stored profile and collections.
    qint64 user = 0;

    // Inside this function Screen is the type of the screen to show, not platform::Screen. The
    // window has the same 375 x 667 size that init() gives the platform, so layout and window
    // agree.
    template<class Screen> Screen *open()
    {
        window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        nav = new platform::NavigationController(new platform::ViewController);
        window->setRootViewController(nav);
        window->show();
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        auto *screen = new Screen;
        nav->pushViewController(screen, false);
        settle(screen);
        return screen;
    }
    // The order matters: network work needs real time, so it is awaited first. The clock then
    // moves 1000 ms to finish animations the reply may have started, and the last call handles
    // events those left behind.
    static void settle(QObject *screen)
    {
        QTRY_COMPARE(platform::PendingWork::instance().count(screen), 0);
        platform::Clock::instance().advance(1000);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        demoHome = std::make_unique<testsupport::DemoHome>();
        QVERIFY(demoHome->isListening());
        server = &demoHome->server();
        platform::Services::installLocal();
        platform::VideoBackendFake::install();
        // Started from a fixed instant, so times shown or stored do not depend on when the tests
        // run.
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(375, 667));
        user = server->store().createUser("13800000000", "secret1", "夜猫子", QString());
        QVERIFY(user > 0);
        // Storing the id is what makes the app act as this user; it has to happen before a screen
        // is opened and asks for the user's data.
        platform::UserDefaults::standard().setObject(QString::number(user),
                                                     DefaultsKeys::vy_userid);
    }
    void cleanup()
    {
        window.reset();
        // Frees screens waiting for deletion while the server and the fakes are still there, since
        // their destructors may still reach for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        platform::VideoBackendFake::uninstall();
        platform::Clock::instance().setManual(false);
        // The camera picture is kept outside the test object and would otherwise still be there
        // for the next test.
        platform::ImagePickerController::setCameraImage({});
        server = nullptr;
        demoHome.reset();
    }

    void collectionsPageAndDelete()
    {
        const auto &videos = demo::DemoCatalog::videos();
        // Two more than a page if the catalogue has that many, so the first page is full and
        // something is left over. With a page of 10, 12 are collected, 10 are listed, and 9 remain
        // after the deletion below.
        const int count = qMin(int(videos.size()), demo::DemoServer::collectionPageSize + 2);
        for (int i = 0; i < count; ++i)
            QVERIFY(server->store().collect(user, videos.at(i).id));
        auto *list = open<V5CollectViewController>();
        QCOMPARE(list->array().size(), qMin(count, int(demo::DemoServer::collectionPageSize)));
        QVERIFY(list->kongLab()->isHidden());

        // Read before the deletion, as the entry is gone from the list afterwards and its id is
        // needed to ask the store.
        const QString first = list->array().first()->value("demand_id").toString();
        list->commitEditingStyle(list->tableV(),
                                 platform::TableViewDataSource::EditingStyle::Delete,
                                 IndexPath::forRow(0));
        settle(list);
        QVERIFY(!server->store().isCollected(user, first.toInt()));
        QCOMPARE(list->array().size(), qMin(count, int(demo::DemoServer::collectionPageSize)) - 1);
        testsupport::saveScreen(window.get(), "profile_demo_collections");
    }

    void anEmptyCollectionShowsTheEmptyText()
    {
        auto *list = open<V5CollectViewController>();
        QVERIFY(list->array().isEmpty());
        QVERIFY(!list->kongLab()->isHidden());
    }

    void theProfileIsEditedOnTheServer()
    {
        auto *edit = open<V5EditViewController>();
        QCOMPARE(edit->ziliaoDic().value("nickname").toString(), QString("夜猫子"));

        edit->didSelectRowAtIndexPath(edit->tableV(), IndexPath::forRow(0));
        settle(edit);
        auto *editor = qobject_cast<V5EditNameViewController *>(nav->topViewController());
        QVERIFY(editor);
        // Selecting the old name first makes insert() replace it; without that the new text would
        // be added to "夜猫子".
        editor->userName()->selectAll();
        editor->userName()->insert("晨跑的猫");
        editor->goWan();
        settle(editor);
        // The editor closes by itself after a successful save. The profile below is then settled
        // once more, because it has to fetch the new name before its dictionary is compared.
        QTRY_COMPARE(nav->topViewController(), edit);
        settle(edit);
        QCOMPARE(server->store().user(user)->nickname, QString("晨跑的猫"));
        QCOMPARE(edit->ziliaoDic().value("nickname").toString(), QString("晨跑的猫"));

        // A new head picture reaches the server's profile.
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        platform::ImagePickerController::setCameraImage(picture);
        edit->modifyHeadPic();
        // Choosing entry 0 of the sheet leads to the camera, which returns the picture set above.
        // Each clock step that follows lets one page finish moving before the next one is used:
        // sheet, camera, crop page.
        edit->picker()->actionSheetClicked(0);
        platform::Clock::instance().advance(1000);
        edit->picker()->picker()->takePicture();
        platform::Clock::instance().advance(1000);
        edit->picker()->cropViewController()->cropImage();
        platform::Clock::instance().advance(1000);
        // The upload counts as pending work of the profile screen, so this wait covers it.
        settle(edit);
        QVERIFY(!server->store().user(user)->headportrait.isEmpty());
        QVERIFY(platform::ProgressHUD::allHUDsForView(edit->view()).isEmpty());
        // The 400 x 300 picture leaves the crop page as a square of 800 x 800, and the profile
        // shows that result.
        QCOMPARE(edit->headImg()->image().size(), QSize(800, 800));
    }

    void feedbackIsTakenByTheServer()
    {
        auto *advice = open<V5AdviceViewController>();
        advice->speakInput()->setPlainText("夜里的视频能不能更安静一点");
        advice->sendText();
        settle(advice);
        // The sent text becomes the single entry of the conversation, and with the request
        // finished no progress or error message may remain over the screen.
        QCOMPARE(advice->dataArray().size(), 1);
        QVERIFY(platform::ProgressHUD::allHUDsForView(advice->view()).isEmpty());
    }
};

QTEST_MAIN(TestProfileDemo)
#include "tst_profiledemo.moc"
