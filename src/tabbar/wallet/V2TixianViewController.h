#pragma once

#include "AccountListSource.h"

#include "app/RootViewController.h"

#include "platform/ui/TableView.h"

#include <QPointer>
#include <memory>

namespace platform {
class TableView;
} // namespace platform

// The hub of the withdrawal flow ("选择提现到支付宝账户"): the bound payment accounts, each
// leading to a withdrawal, and "添加支付宝账户". Every appearance reloads the accounts and
// learns whether a withdrawal password exists, which it leaves in PublicData for the later
// screens of the flow.
class V2TixianViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2TixianViewController(QObject *parent = nullptr);
    ~V2TixianViewController() override;

    void goBack();
    void getData();
    void goInfo();

    bool isSet() const { return m_isSet; }
    QVariantList accountArray() const { return m_source.accountArray; }
    platform::TableView *accountTable() const { return m_accountTable; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setviews();
    void forgotPassword();

    QString m_uid;
    AccountListSource m_source;
    QPointer<platform::TableView> m_accountTable;
    bool m_isSet = false;
    // One way to a further account at a time: its sheet, then its password check.
    QPointer<QWidget> m_sheet;
    bool m_checking = false;
};
