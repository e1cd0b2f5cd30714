/*
 * Walks the account screens as a user would, with typed keys and taps, against a demo server
 * running in the test's own process. The stored user id is the measure of who is signed in, with
 * "0" for the guest, and the title of the name button shows the same on the centre. Each test
 * opens a new user centre with openCentre, and signOut takes it back to the guest. Timers run on a
 * manual clock moved by settle, while server replies take real time and are awaited with the QTRY
 * macros.
 */
#include "TestHome.h"

#include "DemoHome.h"
#include "UserInput.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "usercentre/V3ForgetViewController.h"
#include "usercentre/V3LoginViewController.h"
#include "usercentre/V3RegistViewController.h"
#include "usercentre/V5CenterViewController.h"

#include <QLineEdit>
#include <QtTest>

using platform::Clock;

namespace {

// Moves the manual clock one second on, so that timers and animations due by then fire, and then
// handles the events they posted. It relies on initTestCase having made the clock manual, and does
// not wait for server replies.
void settle()
{
    Clock::instance().advance(1000);
    QCoreApplication::processEvents();
}

// Reads the stored id afresh at each call, which lets the QTRY macros poll it.
QString userId()
{
    return platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
}

// A widget of the screen: its view first (the screens below carry fields of the same
// names), then its bar items.
template<class T> T *child(platform::ViewController *screen, const char *name)
{
    if (T *found = screen->view()->findChild<T *>(QString::fromLatin1(name)))
        return found;
    // Bar items are not inside the screen's view, so the second search takes in the whole window.
    return screen->view()->window()->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// The account road against the demo server: register with the code it prints, sign out,
// sign in by phone, reset the password, sign in through an outside platform.
class TestAccountRoad : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The callback collects the lines the server prints, the registration codes among them. It
        // captures this object, so the demo home is taken down in cleanupTestCase while the object
        // still exists.
        m_demo = std::make_unique<testsupport::DemoHome>(
            [this](const QString &line) { m_printed << line; });
        QVERIFY(m_demo->isListening());
        m_server = &m_demo->server();
        // The chat address is set before the services are installed and before any screen opens,
        // so that chat calls go to the demo server.
        qputenv("VELMORA_CHAT_API", (m_server->baseUrl() + "chat/").toUtf8());
        platform::Services::installLocal();
        // The manual clock is set in milliseconds. From here on its time moves when a test
        // advances it.
        Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
    }

    void cleanupTestCase()
    {
        // The window goes first and the deferred deletions follow while the server is still up, so
        // no screen outlives what it talks to. m_server points into m_demo and is cleared before
        // its owner is destroyed.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_server = nullptr;
        m_demo.reset();
        Clock::instance().setManual(false);
    }

    void registerSignOutAndSignInAgain()
    {
        openCentre(QStringLiteral("0"));
        // This pointer serves the whole test: the centre stays at the bottom of the stack while
        // other screens come and go above it.
        auto *name = child<platform::Button>(m_centre, "loginUname");
        QCOMPARE(name->title(), QStringLiteral("点击登录"));

        // Registration, with the code the server printed.
        QTest::mouseClick(name, Qt::LeftButton);
        settle();
        auto *login = qobject_cast<V3LoginViewController *>(m_nav->topViewController());
        // The cast gives null when another screen is on top, so this stops the test before the
        // pointer is used.
        QVERIFY(login);
        QTest::mouseClick(login->registerBtn, Qt::LeftButton);
        settle();
        auto *regist = qobject_cast<V3RegistViewController *>(m_nav->topViewController());
        QVERIFY(regist);
        testsupport::typeKeys(child<QLineEdit>(regist, "TFUserName"), QStringLiteral("夜游人"));
        testsupport::typeKeys(child<QLineEdit>(regist, "TFphone"), "13912345678");
        QTest::mouseClick(child<platform::Button>(regist, "codeButton"), Qt::LeftButton);
        // The server lives in this process, so the wait has to keep the event loop running for the
        // request to reach it.
        QTRY_VERIFY(!m_server->lastCode("13912345678").isEmpty());
        // The code must also have been printed, as that is how a person running the demo gets to
        // know it.
        QVERIFY(m_printed.last().contains(m_server->lastCode("13912345678")));
        testsupport::typeKeys(child<QLineEdit>(regist, "TFCode"),
                              m_server->lastCode("13912345678"));
        testsupport::typeKeys(child<QLineEdit>(regist, "TFPW"), "secret1");
        QTest::mouseClick(child<platform::Button>(regist, "BtnLogin"), Qt::LeftButton);
        // Signing in is done once the id is no longer "0". It is kept, to be compared with the id
        // of the later sign-in.
        QTRY_VERIFY(userId() != "0");
        m_user = userId();
        settle();
        // Registering closes two screens, the registration and the sign-in below it, and lands on
        // the centre.
        QCOMPARE(m_nav->topViewController(), m_centre);
        // The name may come with a later reply than the id, so it is awaited and not compared at
        // once.
        QTRY_COMPARE(name->title(), QStringLiteral("夜游人"));
        testsupport::saveScreen(m_window.get(), "account_road_registered");

        signOut();

        // Sign-in by phone and password.
        QTest::mouseClick(name, Qt::LeftButton);
        settle();
        login = qobject_cast<V3LoginViewController *>(m_nav->topViewController());
        testsupport::typeKeys(login->TFphone, "13912345678");
        testsupport::typeKeys(login->TFPW, "secret1");
        QTest::mouseClick(login->BtnLogin, Qt::LeftButton);
        // The same phone must lead back to the account registered above, not to a new one.
        QTRY_COMPARE(userId(), m_user);
        QTRY_COMPARE(m_nav->topViewController(), m_centre);
        settle();
        QTRY_COMPARE(name->title(), QStringLiteral("夜游人"));
    }

    void resetThePasswordAndSignInThroughAPlatform()
    {
        // A user of its own, signed in on a fresh centre: this road needs nothing from the
        // one above.
        const QString phone = QStringLiteral("13912345670");
        // The user is put straight into the server's store, without the screens. The phone differs
        // from that of the other test, so both can run in any order or alone.
        m_user = QString::number(
            m_server->store().createUser(phone, "secret1", QStringLiteral("夜游人"), QString()));
        QVERIFY(m_user != "0");
        openCentre(m_user);
        auto *name = child<platform::Button>(m_centre, "loginUname");
        QTRY_COMPARE(name->title(), QStringLiteral("夜游人"));
        signOut();
        QTest::mouseClick(name, Qt::LeftButton);
        settle();
        auto *login = qobject_cast<V3LoginViewController *>(m_nav->topViewController());
        QTest::mouseClick(login->forgetBtn, Qt::LeftButton);
        settle();
        auto *forget = qobject_cast<V3ForgetViewController *>(m_nav->topViewController());
        QVERIFY(forget);
        // Waiting for a code that differs from this one, and not just for a filled one, makes sure
        // that the code typed below is the new one.
        const QString before = m_server->lastCode(phone);
        testsupport::typeKeys(child<QLineEdit>(forget, "TFphone"), phone);
        QTest::mouseClick(child<platform::Button>(forget, "codeButton"), Qt::LeftButton);
        QTRY_VERIFY(m_server->lastCode(phone) != before);
        testsupport::typeKeys(child<QLineEdit>(forget, "TFCode"), m_server->lastCode(phone));
        testsupport::typeKeys(child<QLineEdit>(forget, "TFPW"), "newpass2");
        testsupport::typeKeys(child<QLineEdit>(forget, "TFREPW"), "newpass2");
        QTest::mouseClick(child<platform::Button>(forget, "BtnLogin"), Qt::LeftButton);
        // signOut left the id at "0", so its return to m_user shows that the reset signs the user
        // in by itself.
        QTRY_COMPARE(userId(), m_user);
        settle();
        QCOMPARE(m_nav->topViewController(), m_centre);
        QTRY_COMPARE(name->title(), QStringLiteral("夜游人"));

        // The new password signs in; the old one no longer does.
        signOut();
        QTest::mouseClick(name, Qt::LeftButton);
        settle();
        login = qobject_cast<V3LoginViewController *>(m_nav->topViewController());
        testsupport::typeKeys(login->TFphone, phone);
        testsupport::typeKeys(login->TFPW, "secret1");
        QTest::mouseClick(login->BtnLogin, Qt::LeftButton);
        // A refused sign-in shows the tip and stays on the screen. The tip is awaited before the
        // id is checked, since "0" would also hold while the reply is on its way.
        QTRY_VERIFY(!login->tipMes->isHidden());
        QCOMPARE(userId(), QString("0"));

        // The chat platform's stand-in account.
        QTest::mouseClick(login->wechatBtn, Qt::LeftButton);
        QTRY_VERIFY(userId() != "0");
        // The platform account is a user of its own and is not joined to the one with the phone.
        QVERIFY(userId() != m_user);
        QTRY_COMPARE(m_nav->topViewController(), m_centre);
        settle();
        // Any title but the guest's will do: the test does not rely on the name of that account.
        QTRY_VERIFY(name->title() != QStringLiteral("点击登录"));
        testsupport::saveScreen(m_window.get(), "account_road_platform");
    }

private:
    // A fresh window whose root is the user centre, with `user` signed in ("0": the guest).
    void openCentre(const QString &user)
    {
        // The old window and its deferred deletions are finished before the user changes, so that
        // no old screen reacts to the new id.
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Stored before the centre is built, so that it opens with this user from the start.
        platform::UserDefaults::standard().setObject(user, DefaultsKeys::vy_userid);
        m_window = std::make_unique<platform::PhoneWindow>(QSize(375, 667));
        m_centre = new V5CenterViewController;
        // The controller and the centre are set anew with each window; pointers taken from an
        // earlier one must not be used after this.
        m_nav = new platform::NavigationController(m_centre);
        m_window->setRootViewController(m_nav);
        m_window->show();
        settle();
    }

    // Taps the exit button and confirms in the alert. The id and the title are compared without
    // waiting, so signing out must take effect within the tap and not depend on a reply. A failed
    // check returns from this helper alone.
    void signOut()
    {
        QTest::mouseClick(child<platform::Button>(m_centre, "exitBtn"), Qt::LeftButton);
        // value(0) gives null for an empty list, so a missing alert fails the check below and does
        // not crash.
        platform::AlertView *alert = platform::AlertView::visibleAlerts(m_centre->view()).value(0);
        QVERIFY(alert);
        QTest::mouseClick(alert->buttonAtIndex(1), Qt::LeftButton);
        QCOMPARE(userId(), QString("0"));
        QCOMPARE(child<platform::Button>(m_centre, "loginUname")->title(),
                 QStringLiteral("点击登录"));
    }

    // Owns the demo server; m_server below is a plain pointer into it and is valid as long as this
    // is.
    std::unique_ptr<testsupport::DemoHome> m_demo;
    demo::DemoServer *m_server = nullptr;
    QStringList m_printed;
    std::unique_ptr<platform::PhoneWindow> m_window;
    platform::NavigationController *m_nav = nullptr;
    V5CenterViewController *m_centre = nullptr;
    // The account of the running test, as text like the stored id. Both tests set it themselves.
    QString m_user;
};

QTEST_MAIN(TestAccountRoad)
#include "tst_accountroad.moc"
