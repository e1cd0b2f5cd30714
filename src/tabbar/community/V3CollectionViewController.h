#pragma once

#include "PagedTable.h"

#include "app/RootViewController.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QList>
#include <QVariantMap>

namespace platform {
class Button;
class TableView;
} // namespace platform

// "我的收藏": the videos the signed-in user collected, page by page, as picture rows that
// open the video's detail screen; in edit mode rows are marked and deleted together.
class V3CollectionViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3CollectionViewController(QObject *parent = nullptr);
    ~V3CollectionViewController() override;

    void setNav();
    void setviews();
    void goBack();
    // The list request for the current page.
    void getList();
    void goFlash();
    void footer();
    // The edit button: into edit mode, or out of it sending the marked rows' deletion.
    void goDelete(platform::Button *button);
    void deleteArr();

    platform::TableView *tabV() const { return m_list.table(); }
    const PagedTable &list() const { return m_list; }
    platform::Button *editButton() const { return m_edit; }
    bool isDelet() const { return m_isDelet; }
    const QList<QVariantMap> &deleteArray() const { return m_deleteArray; }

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
    QList<QVariantMap> m_deleteArray;
    bool m_isDelet = false;
    platform::Button *m_edit = nullptr;
};
