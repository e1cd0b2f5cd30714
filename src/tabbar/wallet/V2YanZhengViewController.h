#pragma once

#include "AccountListSource.h"

#include "app/RootViewController.h"

#include "platform/ui/TableView.h"

#include <QPointer>

namespace platform {
class TableView;
} // namespace platform

// The identity check of a forgotten withdrawal password, step 1 ("身份验证"): the bound
// accounts, loaded once; the one chosen is proved on the next screen.
class V2YanZhengViewController : public RootViewController
{
    Q_OBJECT
public:
    explicit V2YanZhengViewController(QObject *parent = nullptr);
    ~V2YanZhengViewController() override;

    void goBack();
    void getData();

    QVariantList accountArray() const { return m_source.accountArray; }
    platform::TableView *accountTable() const { return m_accountTable; }

protected:
    void viewDidLoad() override;

private:
    void setviews();

    AccountListSource m_source;
    QPointer<platform::TableView> m_accountTable;
};
