/*
 * Lets the user pick one of the bound accounts to prove their identity with. Loading the view
 * builds the title and table and then starts the single request for the list; the reply fills
 * m_source and reloads the table. Choosing a row passes that account and its phone number to
 * V2Yan2ViewController. Unlike the withdrawal hub, this page does not fetch again when it
 * reappears.
 */
#include "V2YanZhengViewController.h"

#include "V2Yan2ViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/AccountListReply.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

using platform::Screen;

V2YanZhengViewController::V2YanZhengViewController(QObject *parent)
    : RootViewController(parent)
    , m_source([this](const QVariantMap &account) {
        // Both values must be set before the push, because the next page reads them only while
        // building its form; set later, they would not reach the fields.
        auto *next = new V2Yan2ViewController;
        next->setCodeStr(QDV::textValue(account.value(QStringLiteral("zhifubao"))));
        next->setPhoneNum(QDV::textValue(account.value(QStringLiteral("zhifu_telphone"))));
        navigationController()->pushViewController(next, true);
    })
{
    setHidesTabBar(true);
    setObjectName("V2YanZhengViewController");
}

V2YanZhengViewController::~V2YanZhengViewController() = default;

void V2YanZhengViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    // The named colour the design reads is never stored, so it comes out clear.
    const QVariantMap colours
        = platform::UserDefaults::standard().dictionaryForKey(QString(DefaultsKeys::kAllColorDict));
    platform::ViewHelpers::setBackgroundColor(
        view(),
        Extension::colorWithHexString(QDV::textValue(colours.value(QStringLiteral("Color3")))));
    WalletForm::setNav(this, QStringLiteral("身份验证"), [this] { goBack(); });
    setviews();
}

void V2YanZhengViewController::setviews()
{
    platform::Label *title = WalletForm::label(view(), 0, 10, 320, 20,
                                               QStringLiteral("请选择以下支付宝账号进行身份验证"),
                                               QStringLiteral("#333333"), 16);
    title->setAlignment(Qt::AlignCenter);
    m_accountTable = new platform::TableView(view(), platform::TableView::Style::Plain);
    m_accountTable->setObjectName("accountTable");
    // Starts at 40, leaving ten design points below the title, which ends at 30.
    m_accountTable->setGeometry(0, qRound(Screen::w(40)), qRound(Screen::w(320)),
                                qRound(view()->height() - Screen::w(64)));
    m_accountTable->setBackgroundColor(Qt::transparent);
    m_accountTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_accountTable->setDataSource(&m_source);
    m_accountTable->setDelegate(&m_source);
    // Comes last, so that the table and its source are connected before a reply can fill them.
    getData();
}

// Takes only the accounts from the reply and leaves the flags in PublicData alone. On failure
// nothing changes, so a first load that fails leaves the table without accounts and shows no
// message.
void V2YanZhengViewController::getData()
{
    const QString uid
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    QPointer<V2YanZhengViewController> guard(this);
    QDVNetworkManager::share()->getZhifuList(
        QDV::dataForm({{QStringLiteral("user_id"), uid}}),
        [guard](const QVariant &result, bool success) {
            if (!guard || !success)
                return;
            guard->m_source.accountArray = AccountListReply::accountsOf(result);
            // The table belongs to the view and can be gone before the controller, so it is
            // checked separately.
            if (guard->m_accountTable)
                guard->m_accountTable->reloadData();
        },
        this);
}

void V2YanZhengViewController::goBack()
{
    navigationController()->popViewController(true);
}
