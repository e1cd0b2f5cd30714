/*
 * Lists the user's accounts and routes each press to the right next page. viewDidLoad() reads the
 * user id and builds the table, and each viewWillAppear() then fetches the list again, so an
 * account added on a later page shows up on return. Choosing a row opens a withdrawal for that
 * account, while the footer runs goInfo(), which either starts the first binding or asks for the
 * withdrawal password first. PublicData carries two flags to other screens: isSecond from the list
 * reply, and isAccount, which is raised for the forgotten-password route and lowered when this
 * page appears.
 */
#include "V2TixianViewController.h"

#include "DCPaymentView.h"
#include "V2Tixian2ViewController.h"
#include "V2TixianInfoViewController.h"
#include "V2YanZhengViewController.h"
#include "V2ZhifubaoInfoViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/AccountListReply.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

using platform::Screen;

// The source gets a callback for a chosen account. It fills in the account and the payee's name
// before the push, so the next page has both when its view loads.
V2TixianViewController::V2TixianViewController(QObject *parent)
    : RootViewController(parent)
    , m_source([this](const QVariantMap &account) {
        auto *next = new V2Tixian2ViewController;
        next->setAccountStr(QDV::textValue(account.value(QStringLiteral("zhifubao"))));
        next->setAccountName(QDV::textValue(account.value(QStringLiteral("zhifubao_xingming"))));
        navigationController()->pushViewController(next, true);
    })
{
    setHidesTabBar(true);
    setObjectName("V2TixianViewController");
}

V2TixianViewController::~V2TixianViewController() = default;

void V2TixianViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    platform::ViewHelpers::setBackgroundColor(
        view(), Extension::colorWithHexString(QStringLiteral("#f2f2f2")));
    WalletForm::setNav(this, QStringLiteral("选择提现到支付宝账户"), [this] { goBack(); });
    setviews();
}

void V2TixianViewController::setviews()
{
    // Read once here, which is early enough because the view loads before viewWillAppear() makes
    // the first request with it.
    m_uid = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    m_accountTable = new platform::TableView(view(), platform::TableView::Style::Plain);
    m_accountTable->setObjectName("accountTable");
    m_accountTable->setGeometry(0, qRound(Screen::w(20)), qRound(Screen::w(320)),
                                qRound(view()->height() - Screen::w(64)));
    m_accountTable->setBackgroundColor(Qt::transparent);
    m_accountTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_accountTable->setDataSource(&m_source);
    m_accountTable->setDelegate(&m_source);

    // Created without a parent; it gets its place when it is handed to the table as the footer
    // below.
    auto *footer = new platform::View(Screen::rect(0, 0, 320, 50), nullptr);
    footer->setObjectName("addAccount");
    footer->setBackgroundColor(Qt::white);
    footer->setTapHandler([this] { goInfo(); });
    auto *plus = new platform::ImageView(platform::imageNamed(QStringLiteral("TXtianjia")), footer);
    plus->setGeometry(Screen::rect(15, 15, 25, 25));
    WalletForm::label(footer, 55, 17, 250, 20, QStringLiteral("添加支付宝账户"),
                      QStringLiteral("#999999"), 14);
    auto *arrow = new platform::ImageView(platform::imageNamed(QStringLiteral("jiantou")), footer);
    arrow->setGeometry(Screen::rect(300, 18, 8, 13));
    // The children take no input themselves, so a press on the icon, the text or the arrow still
    // counts as a press on the footer and reaches its tap handler.
    for (QWidget *child : footer->findChildren<QWidget *>())
        platform::ViewHelpers::setUserInteractionEnabled(child, false);
    m_accountTable->setTableFooterView(footer);
}

void V2TixianViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData();
    // Ends the forgotten-password route: forgotPassword() raises this flag, and it must not stay
    // up once the user is back here.
    PublicData::share().isAccount = false;
}

void V2TixianViewController::goBack()
{
    navigationController()->popViewController(true);
}

// Replies are handled in three stages: the shared flag is stored in any case, m_isSet only if this
// page still exists, and the rows only if the request succeeded. After a failed reload the table
// therefore keeps the accounts it had.
void V2TixianViewController::getData()
{
    QPointer<V2TixianViewController> guard(this);
    QDVNetworkManager::share()->getZhifuList(
        QDV::dataForm({{QStringLiteral("user_id"), m_uid}}),
        [guard](const QVariant &result, bool success) {
            const AccountListReply reply = AccountListReply::read(result, success);
            // The flags are the flow's, whether or not this screen is still there.
            PublicData::share().isSecond = reply.isSecond;
            if (!guard)
                return;
            guard->m_isSet = reply.isSet;
            if (!success)
                return;
            guard->m_source.accountArray = reply.accounts;
            if (guard->m_accountTable)
                guard->m_accountTable->reloadData();
        },
        this);
}

void V2TixianViewController::goInfo()
{
    // A press while a sheet, a check or a push is under way starts nothing more.
    if (m_sheet || m_checking || navigationController()->topViewController() != this)
        return;
    // When set, the first binding starts with a phone check and no password is asked. The flag is
    // false until a reply has been read, so a press before that takes the password route.
    if (m_isSet) {
        navigationController()->pushViewController(new V2TixianInfoViewController, true);
        return;
    }
    auto *sheet = new DCPaymentView;
    // A QPointer, so it turns null by itself when the sheet is destroyed, and no code has to reset
    // it for the next press to work.
    m_sheet = sheet;
    sheet->setTitle(QStringLiteral("提现密码验证身份"));
    sheet->setDetail(QStringLiteral("请输入提现密码"));
    sheet->show();
    QPointer<V2TixianViewController> guard(this);
    sheet->setCompleteHandle([guard](const QString &password) {
        // A second completion while the first password is still being checked is ignored.
        if (!guard || guard->m_checking)
            return;
        guard->m_checking = true;
        QDVNetworkManager::share()->yanzhengPwd(
            QDV::dataForm({{QStringLiteral("user_id"), guard->m_uid},
                           {QStringLiteral("password"), password}}),
            [guard](const QVariant &, bool success) {
                if (!guard)
                    return;
                // Cleared before the checks below, so that no outcome leaves the footer blocked.
                guard->m_checking = false;
                // The user may have gone back while the password was being checked; a page no
                // longer in the stack must neither push nor raise an alert.
                if (!guard->isInNavigationStack())
                    return;
                if (success) {
                    guard->navigationController()->pushViewController(
                        new V2ZhifubaoInfoViewController, true);
                    return;
                }
                auto *alert = new platform::AlertView(QString(), QStringLiteral("密码输入错误"),
                                                      guard->view());
                alert->setObjectName("passwordAlert");
                alert->addButton(QStringLiteral("忘记密码"));
                alert->addButton(QStringLiteral("重试"));
                alert->setCancelButtonIndex(0);
                // Index 0 is the forgotten-password button, as the buttons count in the order they
                // were added. Index 1, retry, has no action here: a new press on the footer opens
                // a fresh sheet.
                alert->setHandler([guard](int index) {
                    if (guard && index == 0)
                        guard->forgotPassword();
                });
                alert->show();
            },
            guard);
    });
}

// The flag is raised before the push so that the pages of this route find it already set.
void V2TixianViewController::forgotPassword()
{
    PublicData::share().isAccount = true;
    navigationController()->pushViewController(new V2YanZhengViewController, true);
}
