#pragma once

#include "AccountEntryViewController.h"

// Step 2 of the first binding ("填写信息"): the bound account goes straight on to a
// withdrawal.
class V2TixianInfo2ViewController : public AccountEntryViewController
{
    Q_OBJECT
public:
    explicit V2TixianInfo2ViewController(QObject *parent = nullptr);

protected:
    void bound(const QString &account, const QString &name) override;
};
