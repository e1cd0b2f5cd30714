/*
 * Shows a fixed confirmation with a tick, two lines of text and one button. Nothing is loaded or
 * sent here. The navigation bar's back action and the button both end in goBack(), which returns
 * to the wallet home position instead of the page just below, so the user does not land on the
 * steps already finished.
 */
#include "V2TixianSuccessViewController.h"

#include "WalletForm.h"

#include "common/Extension.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

using platform::Screen;

V2TixianSuccessViewController::V2TixianSuccessViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2TixianSuccessViewController");
}

void V2TixianSuccessViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    WalletForm::setNav(this, QStringLiteral("提现"), [this] { goBack(); });
    setviews();
}

void V2TixianSuccessViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);
    // The tick and labels are children of root, not of this panel; they show over it because they
    // are created after it.
    auto *top = new platform::View(QRect(0, 0, root->width(), qRound(Screen::w(340))), root);
    top->setBackgroundColor(Qt::white);

    auto *tick = new platform::ImageView(platform::imageNamed(QStringLiteral("TXchenggong")), root);
    tick->setObjectName("TXchenggong");
    // Centred on the 320-point design width: 116.5 + 87 / 2 = 160.
    tick->setGeometry(Screen::rect(116.5, 45, 87, 87));

    platform::Label *done = WalletForm::label(root, 0, 147, 320, 20, QStringLiteral("提交成功"),
                                              QStringLiteral("#333333"), 18);
    done->setAlignment(Qt::AlignCenter);
    platform::Label *when = WalletForm::label(
        root, 0, 185, 320, 20, QStringLiteral("我们会在3个工作日内打款到您的支付宝账号"),
        QStringLiteral("#999999"), 14);
    when->setAlignment(Qt::AlignCenter);
    when->setNumberOfLines(0);

    m_nextBtn
        = WalletForm::formButton(root, 45, 280, 230, 40, QStringLiteral("返回我的钱包"),
                                 platform::ViewHelpers::systemFont(16), QStringLiteral("nextBtn"));
    // There is no input to wait for, so the button is enabled from the start.
    WalletForm::setFormButtonEnabled(m_nextBtn, true);
    connect(m_nextBtn, &platform::Button::clicked, this, &V2TixianSuccessViewController::goBack);
}

void V2TixianSuccessViewController::goBack()
{
    WalletForm::popToPosition(this, WalletForm::walletHomePosition);
}
