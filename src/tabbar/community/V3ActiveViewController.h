#pragma once

#include "PagedTable.h"

#include "app/RootViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace platform {
class TableView;
}

// "我的活动": the offline activities the signed-in user booked, page by page, as picture
// rows that open the activity's page; the tab bar hides while it shows.
class V3ActiveViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3ActiveViewController(QObject *parent = nullptr);
    ~V3ActiveViewController() override;

    void setNav();
    void setviews();
    void goBack();
    // The list request for the current page.
    void getData();
    void goFlash();
    void footer();

    platform::TableView *tabV() const { return m_list.table(); }
    PagedTable &list() { return m_list; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void layoutTable();

    PagedTable m_list;
};
