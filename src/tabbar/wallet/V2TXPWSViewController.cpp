#include "V2TXPWSViewController.h"

#include "PasswordScreen.h"
#include "SixDigitEntry.h"
#include "V2TXPWS2ViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/PasswordEntry.h"

#include "common/Extension.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

V2TXPWSViewController::V2TXPWSViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2TXPWSViewController");
}

V2TXPWSViewController::~V2TXPWSViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void V2TXPWSViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, errorNotification, [this](const platform::Notification &) { cuowu(); });
    platform::ViewHelpers::setBackgroundColor(
        view(), Extension::colorWithHexString(QStringLiteral("#f2f2f2")));
    WalletForm::setNav(this, QStringLiteral("设置提现密码"), [this] { goBack(); });
    setviews();
}

void V2TXPWSViewController::setviews()
{
    m_entry = PasswordScreen::build(this, QStringLiteral("请输入6位数字密码"));
    connect(m_entry, &SixDigitEntry::entryChanged, this, &V2TXPWSViewController::entryChanged);
    connect(m_entry, &platform::View::tapped, this, &V2TXPWSViewController::showKeyboard);

    m_liangci = WalletForm::label(view(), 0, 180, 320, 20, QStringLiteral("两次输入不一致"),
                                  QStringLiteral("#f25771"), 14);
    m_liangci->setObjectName("liangci");
    // The named colour the design reads is never stored, and a clear warning could not be
    // read: it is shown in the theme colour.
    m_liangci->setFont(WalletForm::cjkFont(14));
    m_liangci->setAlignment(Qt::AlignCenter);
    m_liangci->setHidden(true);
}

void V2TXPWSViewController::entryChanged(const QString &entry)
{
    if (!PasswordEntry::isComplete(entry))
        return;
    auto *confirm = new V2TXPWS2ViewController;
    confirm->setPwd(entry);
    navigationController()->pushViewController(confirm, true);
}

void V2TXPWSViewController::showKeyboard()
{
    if (m_entry)
        m_entry->becomeFirstResponder();
}

void V2TXPWSViewController::cuowu()
{
    if (!m_entry)
        return;
    m_liangci->setHidden(false);
    m_entry->clear();
    m_entry->becomeFirstResponder();
}

void V2TXPWSViewController::goBack()
{
    auto *alert
        = new platform::AlertView(QString(), QStringLiteral("确认要退出密码设置吗？"), view());
    alert->setObjectName("backAlert");
    alert->addButton(QStringLiteral("取消"));
    alert->addButton(QStringLiteral("确认"));
    alert->setCancelButtonIndex(0);
    QPointer<V2TXPWSViewController> guard(this);
    alert->setHandler([guard](int index) {
        if (guard && index == 1)
            WalletForm::popToPosition(guard, WalletForm::accountChoicePosition);
    });
    alert->show();
}
