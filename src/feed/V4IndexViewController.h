#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class MJDIYBackFooter;
class MJDIYHeader;

namespace platform {
class Label;
class TableView;
} // namespace platform

// The home feed: the server's videos page by page, pull-down to reload, pull-up for the next
// page, the first page kept for when the server cannot be reached, and a tap opens the video
// page. Its navigation bar leads to the user centre and the message inbox and shows how many
// push messages are unread.
class V4IndexViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V4IndexViewController(QObject *parent = nullptr);
    ~V4IndexViewController() override;

    void setNav();
    void setviews();
    // Loads page 1 (the first load and every pull-down).
    void getData();
    // Replaces the stored first page by `list`.
    void saveDB(const QVariantList &list);
    void goFlash();
    void footer();
    void goPerson();
    void goMes();
    void goBack();

    // The unread badge on the message button; the push handling sets it too.
    platform::Label *countLab() const { return m_countLab; }
    void setCountLab(platform::Label *label) { m_countLab = label; }
    // Counts the unread push messages again and shows them on the badge.
    void refreshBadge();

    platform::TableView *tabV() const { return m_tabV; }
    MJDIYHeader *header() const { return m_header; }
    MJDIYBackFooter *refreshFooter() const { return m_footer; }
    const PagedList &pager() const { return m_pager; }

    // The unread messages counted at most.
    static constexpr int kBadgeLimit = 100;

    // Table answers.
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
    void viewWillDisappear(bool animated) override;

private:
    void load(const PagedList::Ticket &ticket);

    PagedList m_pager;
    platform::TableView *m_tabV = nullptr;
    platform::Label *m_countLab = nullptr;
    MJDIYHeader *m_header = nullptr;
    MJDIYBackFooter *m_footer = nullptr;
};
