#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <memory>

// "我的收藏": the signed-in user's collected videos, page by page with the pull-up footer.
// A swipe deletes a collection on the server; a tap opens the video page, whose result
// copies its collect and like marks and counts back into the row.
class V5CollectViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    // One collected video; rows are told apart by the object, never by their contents.
    using Row = PagedList::Row;

    explicit V5CollectViewController(QObject *parent = nullptr);

    void goBack();
    // Requests the page `page`.
    void getData();
    // The pull-up footer's action.
    void footer();

    int page() const { return int(m_list.page()); }
    bool canMove() const { return m_list.canMove(); }
    const QList<Row> &array() const { return m_list.rows(); }
    platform::TableView *tableV() const { return m_tableV; }
    platform::Label *kongLab() const { return m_kongLab; }
    MJDIYBackFooter *refreshFooter() const { return m_footer; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    bool canEditRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override
    {
        return true;
    }
    void commitEditingStyle(platform::TableView *tableView, EditingStyle style,
                            const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *, const platform::IndexPath &) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;

protected:
    void viewDidLoad() override;

private:
    void setNav();
    void setviews();
    void pageArrived(const PagedList::Ticket &ticket, const QVariant &result, bool success);
    void deleteRow(const Row &row);

    QPointer<platform::TableView> m_tableV;
    QPointer<platform::Label> m_kongLab;
    QPointer<MJDIYBackFooter> m_footer;
    PagedList m_list;
};
