#include "V2TXPWS2ViewController.h"

#include "PasswordScreen.h"
#include "SixDigitEntry.h"
#include "V2TXPWSViewController.h"
#include "V2ZhifubaoInfoViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/PasswordEntry.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

V2TXPWS2ViewController::V2TXPWS2ViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2TXPWS2ViewController");
}

void V2TXPWS2ViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    // The named colour the design reads is never stored, so the background comes out clear.
    const QVariantMap colours
        = platform::UserDefaults::standard().dictionaryForKey(QString(DefaultsKeys::kAllColorDict));
    platform::ViewHelpers::setBackgroundColor(
        view(),
        Extension::colorWithHexString(QDV::textValue(colours.value(QStringLiteral("Color3")))));
    WalletForm::setNav(this, QStringLiteral("设置提现密码"), [this] { goBack(); });
    setviews();
}

void V2TXPWS2ViewController::setviews()
{
    m_entry = PasswordScreen::build(this, QStringLiteral("请再次输入确认"));
    connect(m_entry, &SixDigitEntry::entryChanged, this, [this](const QString &entry) {
        // Once six digits were typed the button stays usable; fewer digits then count as a
        // mismatch.
        if (PasswordEntry::isComplete(entry))
            WalletForm::setFormButtonEnabled(m_nextBtn, true);
    });
    m_nextBtn
        = WalletForm::formButton(view(), 45, 200, 230, 40, QStringLiteral("下一步"),
                                 platform::ViewHelpers::systemFont(16), QStringLiteral("nextBtn"));
    connect(m_nextBtn, &platform::Button::clicked, this, &V2TXPWS2ViewController::goNext);
}

void V2TXPWS2ViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V2TXPWS2ViewController::setBusy(bool busy)
{
    m_busy = busy;
    platform::ViewHelpers::setUserInteractionEnabled(m_nextBtn, !busy);
}

void V2TXPWS2ViewController::goNext()
{
    if (m_busy)
        return;
    const QString entry = m_entry->text();
    if (m_pwd != entry) {
        platform::NotificationCenter::defaultCenter().postNotification(
            V2TXPWSViewController::errorNotification);
        navigationController()->popViewController(true);
        return;
    }
    setBusy(true);
    const QString uid
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    QPointer<V2TXPWS2ViewController> guard(this);
    QDVNetworkManager::share()->setPWD(
        QDV::dataForm({{QStringLiteral("user_id"), uid}, {QStringLiteral("zhifu_mima"), entry}}),
        [guard](const QVariant &, bool ok) {
            if (!guard)
                return;
            if (!ok) {
                guard->setBusy(false);
                return;
            }
            // The password is stored; a user who left the flow meanwhile sends no withdrawal.
            if (!guard->isInNavigationStack())
                return;
            if (PublicData::share().isAccount) {
                guard->setBusy(false);
                guard->navigationController()->pushViewController(new V2ZhifubaoInfoViewController,
                                                                  true);
                return;
            }
            guard->succes();
        },
        this);
}

void V2TXPWS2ViewController::succes()
{
    setBusy(true);
    const QVariantMap pending = PublicData::share().alipayInfo;
    const QVariantMap params {
        {QStringLiteral("user_id"),
         platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid))},
        {QStringLiteral("wool"), QDV::textValue(pending.value(QStringLiteral("wool")))},
        {QStringLiteral("zhifubao_xingming"),
         QDV::textValue(pending.value(QStringLiteral("zhifubao_xingming")))},
        {QStringLiteral("zhifubao"), QDV::textValue(pending.value(QStringLiteral("zhifubao")))}};
    WalletForm::sendWithdrawal(this, params, [this] { setBusy(false); });
}
