#pragma once

#include "ADDelegate.h"
#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

class BannerView;
class MJDIYBackFooter;
class MJDIYHeader;

namespace platform {
class TableView;
}

// The home tab: a carousel of courses over the paged list of picks "Velmora精选". Both come
// from the server on every appearance (banner first, then page 1 of the picks) and are kept
// in the object store for when the server cannot be reached. A banner opens its course, a
// pick its video programme or consultation, the message button the activity notices.
class V3IndexViewController
    : public RootViewController
    , public ADDelegate
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3IndexViewController(QObject *parent = nullptr);
    ~V3IndexViewController() override;

    void setNav();
    void setviews();
    // The banner request of an appearance; the picks follow its completion.
    void getLunbo();
    // Page 1 of the picks.
    void getJingxuan();
    void LunbosaveDB(const QVariantList &list);
    void saveDB(const QVariantList &list);
    void goFlash();
    void footer();
    void goLog();
    void goBeat(const QVariantMap &item) override;

    BannerView *banner() const { return m_banner; }
    platform::TableView *tabV() const { return m_tabV; }
    MJDIYHeader *header() const { return m_header; }
    MJDIYBackFooter *refreshFooter() const { return m_footer; }
    const PagedList &pager() const { return m_pager; }
    QWidget *sectionHeader() const { return m_sectionHeader; }

    // Table answers.
    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    qreal heightForHeaderInSection(platform::TableView *tableView, int section) override;
    QWidget *viewForHeaderInSection(platform::TableView *tableView, int section) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void load(const PagedList::Ticket &ticket);
    void layoutTable();

    PagedList m_pager;
    BannerView *m_banner = nullptr;
    platform::TableView *m_tabV = nullptr;
    QWidget *m_sectionHeader = nullptr;
    MJDIYHeader *m_header = nullptr;
    MJDIYBackFooter *m_footer = nullptr;
    // Counts banner requests, so that only the latest appearance's reply goes on.
    quint64 m_bannerGeneration = 0;
};
