#pragma once

#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QVariantList>
#include <functional>

// The rows of the two lists of bound accounts (the account choice and the identity check):
// one masked account a row, 50 design points high, and what a tap on a row does.
class AccountListSource
    : public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
public:
    explicit AccountListSource(std::function<void(const QVariantMap &)> tapped)
        : m_tapped(std::move(tapped))
    { }

    QVariantList accountArray;

    int numberOfRowsInSection(platform::TableView *, int) override
    {
        return int(accountArray.size());
    }
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override;
    void didSelectRowAtIndexPath(platform::TableView *, const platform::IndexPath &path) override;

    static inline const QString identifier = QStringLiteral("tixianCell");

private:
    std::function<void(const QVariantMap &)> m_tapped;
};
