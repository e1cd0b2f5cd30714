#pragma once

#include "AccountEntryViewController.h"

// A further account ("填写支付宝信息"): once bound, the flow returns to the account choice.
class V2ZhifubaoInfoViewController : public AccountEntryViewController
{
    Q_OBJECT
public:
    explicit V2ZhifubaoInfoViewController(QObject *parent = nullptr);

protected:
    void bound(const QString &account, const QString &name) override;
};
