/*
 * Stages the withdrawal flow for screen tests. FakeWallet holds accounts and a password and
 * answers the flow's requests from them, while Stage installs it as the loopback server's handler,
 * resets the shared app state and builds the navigation stack in open(). A test calls open()
 * first, because the lookups and taps work on the window and navigation controller made there. It
 * then acts through click, paste, tapRow or confirmOnSheet, calls flush() or settle() so that
 * replies and animations finish, and reads back the stack, toast, alert or last request.
 */
#pragma once

#include "QueueIdle.h"
#include "ScreenStage.h"
#include "UserInput.h"

#include "app/RootViewController.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"
#include "tabbar/wallet/DCPaymentView.h"
#include "tabbar/wallet/SixDigitEntry.h"
#include "tabbar/wallet/V2TixianViewController.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSet>
#include <QtTest>
#include <memory>

namespace wallettest {

using testsupport::LoopbackServer;

inline const QString kAccounts = QStringLiteral("WoolAccountNumber/Information");
inline const QString kPhoneCode = QStringLiteral("Code/WidthCode");
inline const QString kForgetCode = QStringLiteral("Code/ForgetWidthCode");
inline const QString kPhoneCheck = QStringLiteral("WoolVerification/Telphone");
inline const QString kBind = QStringLiteral("WoolWidth/ZhifubaoBinding");
inline const QString kPasswordCheck = QStringLiteral("WoolVerification/Password");
inline const QString kSetPassword = QStringLiteral("WoolPassword/Information");
inline const QString kIdentity = QStringLiteral("WoolVerification/ForgetPassword");
inline const QString kWithdraw = QStringLiteral("WoolWidth/Information");

inline const QString kGoodCode = QStringLiteral("2468");
inline const QString kBoundPhone = QStringLiteral("13700000000");

// The phone is the same for each account made here, so one bound through kBind also carries
// kBoundPhone, whatever phone the request held.
inline QVariantMap account(const QString &zhifubao, const QString &name = QStringLiteral("王五"))
{
    return {{"zhifubao", zhifubao}, {"zhifubao_xingming", name}, {"zhifu_telphone", kBoundPhone}};
}

// A small wallet behind the loopback server, answering the flow's calls in the wire format:
// accounts, a password, codes. A path in `failing` answers with a failing code; one in
// `holding` is answered only when the test releases it.
struct FakeWallet
{
    QVariantList accounts;
    // Empty means that no password is set; the accounts reply then carries the flag "0".
    QString password;
    QSet<QString> failing;
    QSet<QString> holding;

    // The route runs before the hold is applied, so a held bind or password request has already
    // changed the wallet while its reply still waits. A path in both sets gives a failure that is
    // held.
    LoopbackServer::Reply answer(const wire::WireRequest &r)
    {
        LoopbackServer::Reply reply = route(r);
        reply.hold = holding.contains(r.path);
        return reply;
    }

    LoopbackServer::Reply route(const wire::WireRequest &r)
    {
        const QString flag = password.isEmpty() ? QStringLiteral("0") : QStringLiteral("1");
        // Tested ahead of the routes, so a failing bind adds no account and a failing password
        // request keeps the old password.
        if (failing.contains(r.path))
            return LoopbackServer::envelope(1, QStringLiteral("失败"));
        if (r.path == kAccounts) {
            // With no accounts the code differs and there is no "info" key at all, but the
            // password flag is sent either way.
            if (accounts.isEmpty())
                return LoopbackServer::json(
                    QVariantMap {{"code", 3604}, {"message", "无"}, {"is_zhifumima", flag}});
            return LoopbackServer::json(QVariantMap {
                {"code", 3603}, {"message", ""}, {"info", accounts}, {"is_zhifumima", flag}});
        }
        if (r.path == kPhoneCode || r.path == kForgetCode)
            return LoopbackServer::envelope(7002, "ok");
        if (r.path == kPhoneCheck)
            return r.arg("code") == kGoodCode ? LoopbackServer::envelope(3902, "ok")
                                              : LoopbackServer::envelope(3901, "错");
        // Nothing looks for duplicates: binding the same account twice gives two rows in the next
        // accounts reply.
        if (r.path == kBind) {
            accounts.append(account(r.arg("zhifubao"), r.arg("zhifubao_xingming")));
            return LoopbackServer::envelope(4402, "ok");
        }
        // Without the emptiness test, an empty typed password would match a wallet that has none.
        if (r.path == kPasswordCheck)
            return !password.isEmpty() && r.arg("password") == password
                ? LoopbackServer::envelope(4103, "ok")
                : LoopbackServer::envelope(4101, "错");
        if (r.path == kSetPassword) {
            password = r.arg("zhifu_mima");
            return LoopbackServer::envelope(3702, "ok");
        }
        if (r.path == kIdentity)
            return r.arg("code") == kGoodCode ? LoopbackServer::envelope(4204, "ok")
                                              : LoopbackServer::envelope(4201, "错");
        // The amount is not checked and no balance changes; a test that cares about the amount
        // reads it from the recorded request.
        if (r.path == kWithdraw)
            return LoopbackServer::envelope(4303, "ok");
        return LoopbackServer::envelope(0, "unknown");
    }
};

// A plain screen standing for the mine tab and for the wallet home below the flow.
class StandIn : public RootViewController
{
public:
    explicit StandIn(const QString &name) { setObjectName(name); }

protected:
    void viewDidLoad() override
    {
        RootViewController::viewDidLoad();
        platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    }
};

// The server's handler captures this object's address, so a Stage has to stay where it was built
// for as long as requests can arrive.
struct Stage : testsupport::ScreenStage
{
    FakeWallet wallet;

    Stage()
    {
        platform::Screen::setPortraitSize(QSize(375, 667));
        signIn(QStringLiteral("42"));
        // The defaults and PublicData are shared by the whole process, so each Stage sets them
        // anew; otherwise a flag or account left by one test would steer the next.
        platform::UserDefaults::standard().setObject(QStringLiteral("5000"), DefaultsKeys::vy_rmb);
        PublicData::share().isSecond = false;
        PublicData::share().isAccount = false;
        PublicData::share().alipayInfo.clear();
        server->setHandler([this](const wire::WireRequest &r) { return wallet.answer(r); });
    }

    // The window goes first, so its screens are destroyed while the wallet and the base stage
    // still exist.
    ~Stage()
    {
        window.reset();
        platform::Screen::setPortraitSize(QSize(375, 667));
    }

    // The flow's stack: [mine tab, wallet home, account choice], as the flow expects it.
    V2TixianViewController *open(const QSize &points = QSize(375, 667))
    {
        // The size is set before any window or screen is built, so that layout code reading it
        // sees the requested points.
        platform::Screen::setPortraitSize(points);
        window = std::make_unique<platform::PhoneWindow>(points);
        nav = new platform::NavigationController(new StandIn(QStringLiteral("mineTab")));
        window->setRootViewController(nav);
        window->show();
        auto *choice = new V2TixianViewController;
        nav->pushViewController(new StandIn(QStringLiteral("walletHome")), false);
        nav->pushViewController(choice, false);
        flush();
        return choice;
    }

    // Clocked work (slides, animations, delays) runs.
    static void settle(int ms = 500)
    {
        platform::Clock::instance().advance(ms);
        QCoreApplication::processEvents();
    }

    // Every request answered, every screen it pushed settled, and their requests too.
    static void flush()
    {
        // One round is not enough: a reply may push a screen that sends its own request, which the
        // next round waits for. A chain of more than three such steps may need another flush().
        for (int i = 0; i < 3; ++i) {
            QVERIFY(testsupport::waitForIdleQueue());
            settle(500);
        }
    }

    QStringList stack() const
    {
        QStringList names;
        for (platform::ViewController *screen : nav->viewControllers())
            names << screen->objectName();
        return names;
    }

    // Gives nullptr when the top screen is not a T, so a test can use it to check which screen is
    // showing.
    template<class T = platform::ViewController> T *top() const
    {
        return qobject_cast<T *>(nav->viewControllers().last());
    }

    template<class T> T *find(const QString &name) const
    {
        return top()->view()->findChild<T *>(name);
    }

    // Searched from the window rather than from the top screen's view, unlike find(); nullptr when
    // no sheet is there.
    DCPaymentView *sheet() const { return window->findChild<DCPaymentView *>(); }

    // At least one request to the path must have been made, since last() needs a list that is not
    // empty.
    wire::WireRequest last(const QString &path) const { return server->requestsTo(path).last(); }

    QString toast() const
    {
        const auto huds = top()->view()->findChildren<platform::ProgressHUD *>();
        return huds.isEmpty() ? QString() : huds.last()->labelText();
    }

    // The alert on show, or nullptr.
    platform::AlertView *alert() const
    {
        const auto alerts = platform::AlertView::visibleAlerts(window.get());
        return alerts.isEmpty() ? nullptr : alerts.last();
    }

    // QVERIFY leaves only this helper when no alert is up; the test itself carries on.
    void answerAlert(int index)
    {
        platform::AlertView *shown = alert();
        QVERIFY(shown);
        QTest::mouseClick(shown->buttonAtIndex(index), Qt::LeftButton);
        settle();
    }

    void click(QWidget *widget)
    {
        QVERIFY(widget);
        QTest::mouseClick(widget, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    // Pastes `text` into a field (the clipboard's text, then the paste keys).
    static void paste(QWidget *field, const QString &text)
    {
        // The clipboard is shared by the application, so the text stays there after the paste.
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        QTest::keySequence(field, QKeySequence::Paste);
    }

    // The six digits on the sheet, then "下一步"; the sheet goes.
    void confirmOnSheet(const QString &digits)
    {
        DCPaymentView *shown = sheet();
        QVERIFY(shown);
        // The opening animation has to run its course before the keys are sent.
        settle(DCPaymentView::showMs);
        QTest::keyClicks(shown->inputView(), digits);
        click(shown->nextBtn());
        // Covers the delay after the button and then the closing animation, with 50 ms to spare.
        settle(DCPaymentView::nextDelayMs + DCPaymentView::closeMs + 50);
    }

    // The row must have a cell in the table at that moment; otherwise the check fails and nothing
    // is clicked.
    void tapRow(int row)
    {
        auto *table = top()->view()->findChild<platform::TableView *>("accountTable");
        QVERIFY(table);
        platform::TableViewCell *cell
            = table->cellForRowAtIndexPath(platform::IndexPath::forRow(row));
        QVERIFY(cell);
        click(cell);
        settle();
    }
};

} // namespace wallettest
