/*
 * Declares a table screen that is its own data source and delegate and keeps its rows in one
 * PagedList. getData and goFlash restart that list, footer extends it, and all three go through
 * the private load.
 */
#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class MJDIYBackFooter;
class MJDIYHeader;

namespace platform {
class TableView;
}

// "我的预约": the signed-in user's reservations, page by page, read-only, with the tab bar
// hidden while it shows.
class V3VideoViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3VideoViewController(QObject *parent = nullptr);
    ~V3VideoViewController() override;

    void setNav();
    void goBack();
    void setviews();
    // The list request for the current page.
    void getData();
    void goFlash();
    void footer();

    platform::TableView *mesTab() const { return m_mesTab; }
    MJDIYHeader *header() const { return m_header; }
    // Named apart from footer(), which is the action this control triggers.
    MJDIYBackFooter *refreshFooter() const { return m_footer; }
    const PagedList &pager() const { return m_pager; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // Takes a ticket that m_pager gave out, from reload() or for the next page; the list request
    // is sent from here alone.
    void load(const PagedList::Ticket &ticket);
    void layoutTable();

    PagedList m_pager;
    // These three are null until setviews has run, which viewDidLoad sees to; the accessors hand
    // out the same pointers.
    platform::TableView *m_mesTab = nullptr;
    MJDIYHeader *m_header = nullptr;
    MJDIYBackFooter *m_footer = nullptr;
};
