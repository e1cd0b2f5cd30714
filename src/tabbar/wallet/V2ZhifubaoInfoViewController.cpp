/*
 * Configures the shared account entry page for this step; when bound() is called, it ignores both
 * strings and returns to the account choice position.
 */
#include "V2ZhifubaoInfoViewController.h"

#include "WalletForm.h"

V2ZhifubaoInfoViewController::V2ZhifubaoInfoViewController(QObject *parent)
    : AccountEntryViewController({QStringLiteral("V2ZhifubaoInfoViewController"),
                                  QStringLiteral("填写支付宝信息"), false, 0, true, 200, 230, true},
                                 parent)
{ }

void V2ZhifubaoInfoViewController::bound(const QString &, const QString &)
{
    WalletForm::popToPosition(this, WalletForm::accountChoicePosition);
}
