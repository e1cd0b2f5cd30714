#pragma once

#include "PagedTable.h"

#include "app/RootViewController.h"
#include "platform/screenkit/TwoPageStrip.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QVariantMap>

namespace platform {
class Button;
class Label;
class ScrollView;
class TableView;
} // namespace platform

// "我的评论": the comments the signed-in user received and those he sent, on two pages side
// by side that the user swipes between, each a paged list of comment rows whose voice rows
// play their clips. A row opens its programme's detail screen; on the sent page an edit
// mode marks comments and deletes them together.
class V3CommentViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V3CommentViewController(QObject *parent = nullptr);
    ~V3CommentViewController() override;

    void setNav();
    void setviews();
    void goBack();
    // The received list: its current page, pull-down and pull-up.
    void getData();
    void goFlash();
    void footer();
    // The same for the sent list.
    void getData1();
    void goFlash1();
    void footer1();
    // A caption was tapped: the page scroller moves to its page.
    void goMove(int tag);
    void goDelete(platform::Button *button);
    void deleteArr();

    platform::Label *activities() const { return m_strip.first(); }
    platform::Label *push() const { return m_strip.second(); }
    platform::Label *redLine() const { return m_strip.line(); }
    platform::ScrollView *footView() const { return m_strip.pager(); }
    platform::TableView *mineTabV() const { return m_mine.table(); }
    platform::TableView *sendTabV() const { return m_send.table(); }
    platform::Button *btnxx() const { return m_btnxx; }
    PagedTable &mine() { return m_mine; }
    PagedTable &send() { return m_send; }
    const QList<QVariantMap> &cellArray() const { return m_cellArray; }
    bool isDelet() const { return m_isDelet; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &path) override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void layoutPages();
    platform::TableView *makeTable(PagedTable &list, std::function<void()> pullDown,
                                   std::function<void()> pullUp);

    PagedTable m_mine;
    PagedTable m_send;
    QList<QVariantMap> m_cellArray;
    bool m_isDelet = false;
    TwoPageStrip m_strip;
    platform::Button *m_btnxx = nullptr;
};
