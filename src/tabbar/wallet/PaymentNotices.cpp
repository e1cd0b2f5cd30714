/*
 * Connects an order payment's two notice callbacks to a screen, replacing those set before. The
 * payment must not be null.
 */
#include "PaymentNotices.h"

#include "platform/screenkit/Toast.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "tabbar/wallet/payment/OrderPayment.h"

void showPaymentNotices(OrderPayment *payment, platform::ViewController *screen)
{
    // The payment dies with the screen, so the screen outlives every notice.
    payment->toast = [screen](const QString &icon, const QString &text) {
        // The callback may run while the screen has no view; the notice is then dropped, since it
        // needs one as its parent.
        if (screen->isViewLoaded())
            Toast::showTitle(icon, text, screen->view(), 2);
    };
    payment->configurationAlert = [screen] {
        if (!screen->isViewLoaded())
            return;
        auto *alert = new platform::AlertView(
            QStringLiteral("提示"), QStringLiteral("缺少partner或者seller。"), screen->view());
        alert->addButton(QStringLiteral("确定"));
        alert->show();
    };
}
