#include "V2Tixian2ViewController.h"

#include "DCPaymentView.h"
#include "V2TXPWSViewController.h"
#include "V2YanZhengViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/AccountMask.h"
#include "tabbar/wallet/core/WithdrawAmount.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QLineEdit>

using platform::Screen;

V2Tixian2ViewController::V2Tixian2ViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2Tixian2ViewController");
}

void V2Tixian2ViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    WalletForm::setNav(this, QStringLiteral("填写信息"), [this] { goBack(); });
    setviews();
}

void V2Tixian2ViewController::setviews()
{
    m_uid = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(
        root, Extension::colorWithHexString(QStringLiteral("#f2f2f2")));

    QWidget *accountRow = WalletForm::whiteRow(root, 0, 10, 320, 60);
    accountRow->setObjectName("accountRow");
    WalletForm::label(accountRow, 15, 10, 80, 40, QStringLiteral("支付宝账户"),
                      QStringLiteral("#666666"), 14);
    m_phone = WalletForm::field(accountRow, 105, 10, 200, 40, QString(), QStringLiteral("phone"));
    if (m_accountStr.size() >= 8) {
        m_phone->setText(AccountMask::mask(m_accountStr));
        m_phone->setEnabled(false);
    }

    QWidget *amountRow = WalletForm::whiteRow(root, 0, 71, 320, 60);
    amountRow->setObjectName("amountRow");
    WalletForm::label(amountRow, 15, 10, 80, 40, QStringLiteral("羊毛（根）"),
                      QStringLiteral("#666666"), 14);
    // A missing balance shows as nothing, never as "(null)".
    const QString balance
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_rmb));
    m_phone1 = WalletForm::field(amountRow, 105, 10, 290, 40,
                                 QStringLiteral("可提现羊毛为%1根").arg(balance),
                                 QStringLiteral("phone1"));
    m_phone1->setInputMethodHints(Qt::ImhPreferNumbers);
    for (QLineEdit *field : {m_phone.data(), m_phone1.data()}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Extension::colorWithHexString(QStringLiteral("#666666")));
        field->setPalette(palette);
        connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });
    }

    platform::Label *note
        = WalletForm::label(root, 15, 141, 290, 20, QStringLiteral("注：最小提现1000根"),
                            QStringLiteral("#666666"), 12);
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_nextBtn = WalletForm::formButton(root, 45, 200, 230, 40, QStringLiteral("申请提现"),
                                       WalletForm::cjkFont(14), QStringLiteral("nextBtn"));
    connect(m_nextBtn, &platform::Button::clicked, this, &V2Tixian2ViewController::goTixian);

    auto *xx = new platform::View(Screen::rect(0, 0, 320, 200), root);
    xx->setObjectName("xx");
    platform::ViewHelpers::setUserInteractionEnabled(xx, false);
    m_xx = xx;
}

void V2Tixian2ViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    if (m_phone1)
        m_phone1->clearFocus();
}

void V2Tixian2ViewController::textChange(QLineEdit *)
{
    // The observer runs only while the screen is in front; once enabled, the button stays so.
    if (!isAppearing() || m_phone1->text().isEmpty())
        return;
    WalletForm::setFormButtonEnabled(m_nextBtn, true);
}

void V2Tixian2ViewController::goBack()
{
    auto *alert = new platform::AlertView(QString(), QStringLiteral("确认要退出提现？"), view());
    alert->setObjectName("alertview1");
    alert->addButton(QStringLiteral("取消"));
    alert->addButton(QStringLiteral("确认"));
    alert->setCancelButtonIndex(0);
    QPointer<V2Tixian2ViewController> guard(this);
    alert->setHandler([guard](int index) {
        if (guard && index == 1)
            WalletForm::popToPosition(guard, WalletForm::accountChoicePosition);
    });
    alert->show();
}

void V2Tixian2ViewController::setBusy(bool busy)
{
    // The button keeps its look; it only stops taking presses while a request is out.
    m_busy = busy;
    platform::ViewHelpers::setUserInteractionEnabled(m_nextBtn, !busy);
}

void V2Tixian2ViewController::goTixian()
{
    if (m_busy)
        return;
    const QString stored
        = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_rmb));
    const qint64 amount = WithdrawAmount::normalise(m_phone1->text());
    m_phone1->setText(QString::number(amount));
    switch (WithdrawAmount::judge(amount, WithdrawAmount::balance(stored))) {
    case WithdrawAmount::Verdict::OverBalance:
        m_phone1->setText(stored);
        Toast::showTitle(QStringLiteral("3"), QStringLiteral("超过最大余额数"), m_xx, 2.0f);
        return;
    case WithdrawAmount::Verdict::BelowMinimum:
        m_phone1->setText(QString::number(WithdrawAmount::minimum));
        Toast::showTitle(QStringLiteral("3"), QStringLiteral("最小提现1000根噢！"), m_xx, 2.0f);
        return;
    case WithdrawAmount::Verdict::Accepted:
        break;
    }
    // Both ways of sending carry the same amount, in 根: the one just accepted. The field
    // stays editable while the password is checked, and nothing typed meanwhile is sent.
    m_accepted = {{QStringLiteral("user_id"), m_uid},
                  {QStringLiteral("wool"), QString::number(amount)},
                  {QStringLiteral("zhifubao_xingming"), m_accountName},
                  {QStringLiteral("zhifubao"), m_accountStr}};
    PublicData::share().alipayInfo = m_accepted;
    if (!PublicData::share().isSecond) {
        navigationController()->pushViewController(new V2TXPWSViewController, true);
        return;
    }
    auto *sheet = new DCPaymentView;
    sheet->setTitle(QStringLiteral("提现"));
    sheet->setDetail(QStringLiteral("请输入提现密码"));
    sheet->show();
    QPointer<V2Tixian2ViewController> guard(this);
    sheet->setCompleteHandle([guard](const QString &password) {
        if (!guard || guard->m_busy)
            return;
        guard->setBusy(true);
        QDVNetworkManager::share()->yanzhengPwd(
            QDV::dataForm({{QStringLiteral("user_id"), guard->m_uid},
                           {QStringLiteral("password"), password}}),
            [guard](const QVariant &, bool ok) {
                if (!guard)
                    return;
                if (ok) {
                    // A user who left the flow meanwhile sends no withdrawal.
                    if (guard->isInNavigationStack())
                        guard->success();
                    return;
                }
                guard->setBusy(false);
                guard->wrongPassword();
            },
            guard);
    });
}

void V2Tixian2ViewController::wrongPassword()
{
    auto *alert = new platform::AlertView(QString(), QStringLiteral("密码输入错误"), view());
    alert->setObjectName("alertview2");
    alert->addButton(QStringLiteral("忘记密码"));
    alert->addButton(QStringLiteral("重试"));
    alert->setCancelButtonIndex(0);
    QPointer<V2Tixian2ViewController> guard(this);
    alert->setHandler([guard](int index) {
        if (guard && index == 0)
            guard->navigationController()->pushViewController(new V2YanZhengViewController, true);
    });
    alert->show();
}

void V2Tixian2ViewController::success()
{
    // Only an amount that passed the rules is ever sent.
    if (m_accepted.isEmpty())
        return;
    setBusy(true);
    const QVariantMap params = m_accepted;
    WalletForm::sendWithdrawal(this, params, [this] { setBusy(false); });
}
