#pragma once

#include "app/RootViewController.h"
#include "common/PagedList.h"
#include "platform/screenkit/TwoPageStrip.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

#include <QPointer>
#include <QRect>

class MJDIYBackFooter;

namespace platform {
class Label;
class ScrollView;
class TableView;
} // namespace platform

// The wallet's two histories side by side: "收支记录" (income and spending) and "提现记录"
// (withdrawals, under the total withdrawn). A tap on a caption or a swipe changes the page;
// each list appends further pages as the user pulls up at its end, and stops for good after
// a failed load. Every appearance asks both lists' current pages again.
class V2DetialHistoryViewController
    : public RootViewController
    , public platform::TableViewDataSource
    , public platform::TableViewDelegate
{
    Q_OBJECT
public:
    explicit V2DetialHistoryViewController(QObject *parent = nullptr);
    ~V2DetialHistoryViewController() override;

    void setNav();
    void setviews();
    void goBack();
    // The income list's current page, and the withdrawal list's.
    void getData1();
    void getData2();
    // Pull-up on the income list, and on the withdrawal list.
    void footer();
    void footer1();
    // A caption was tapped: 200 shows the first page, any other tag the second.
    void goMove(int tag);

    platform::Label *activities() const { return m_strip.first(); }
    platform::Label *push() const { return m_strip.second(); }
    platform::Label *redLine() const { return m_strip.line(); }
    platform::ScrollView *footView() const { return m_strip.pager(); }
    platform::TableView *historyTable() const { return m_historyTable; }
    platform::TableView *moneyTable() const { return m_moneyTable; }
    platform::Label *countValue1() const { return m_countValue1; }
    MJDIYBackFooter *historyFooter() const { return m_footer; }
    MJDIYBackFooter *moneyFooter() const { return m_footer1; }
    const PagedList &historyArray() const { return m_history; }
    const PagedList &moneyArray() const { return m_money; }
    qint64 page() const { return m_history.page(); }
    qint64 Gpage() const { return m_money.page(); }
    bool canMove() const { return m_history.canMove(); }
    bool canMove1() const { return m_money.canMove(); }
    QString tixian() const { return m_tixian; }
    QString uid() const { return m_uid; }

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &path) override;
    qreal heightForRowAtIndexPath(platform::TableView *tableView,
                                  const platform::IndexPath &path) override;
    void scrollViewDidScroll(platform::ScrollView *scrollView) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    enum class Which { Income, Withdrawals };
    void load(Which which, const PagedList::Ticket &ticket);
    void finish(Which which, const PagedList::Ticket &ticket, const QVariant &result, bool success);
    void layoutPages();

    QString m_uid;
    QString m_tixian;
    PagedList m_history;
    PagedList m_money;
    TwoPageStrip m_strip;
    QPointer<platform::TableView> m_historyTable;
    QPointer<platform::TableView> m_moneyTable;
    QPointer<platform::Label> m_countValue1;
    MJDIYBackFooter *m_footer = nullptr;
    MJDIYBackFooter *m_footer1 = nullptr;
};
