/*
 * Runs a screen with two paged tables, each with its own pager, footer and request, while one
 * object serves both as data source and delegate. viewDidLoad() builds the views and reads the
 * user id, and viewWillAppear() then requests each pager's current page. A pull on a footer asks
 * for the next page instead. Requests of both kinds pass through load() and come back to finish(),
 * which updates the pager first and then inserts the rows into the table. The callbacks tell the
 * two lists apart by table pointer or by Which.
 */
#include "V2DetialHistoryViewController.h"

#include "V2DhistoryTableViewCell.h"
#include "tabbar/wallet/core/WoolHistoryText.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/CentreNavBar.h"

using platform::Screen;

namespace {

// Cells are created and dequeued under this same identifier; if the two differed, no cell would be
// reused.
const QString kHistoryCell = QStringLiteral("histroyCell");
PagedList historyPager()
{
    // No pull-down here: every reply, page 1 included, adds its rows to what is listed, and
    // a failed page stays the page asked.
    PagedList list;
    list.firstPage = PagedList::FirstPage::Appends;
    list.failedPage = PagedList::FailedPage::Kept;
    return list;
}

} // namespace

V2DetialHistoryViewController::V2DetialHistoryViewController(QObject *parent)
    : RootViewController(parent)
    , m_history(historyPager())
    , m_money(historyPager())
{
    setHidesTabBar(true);
    setObjectName("V2DetialHistoryViewController");
}

V2DetialHistoryViewController::~V2DetialHistoryViewController() = default;

void V2DetialHistoryViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V2DetialHistoryView");
    setNav();
    setviews();
}

// Relies on viewDidLoad() having run: the requests need m_uid, and their replies need the tables.
void V2DetialHistoryViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData1();
    getData2();
}

void V2DetialHistoryViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的羊毛"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V2DetialHistoryViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V2DetialHistoryViewController::setviews()
{
    // Read once when the view loads; every request of this screen carries this value.
    m_uid = platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);

    // The strip has to be made first, because its pages() view is the parent of both tables.
    m_strip.make(
        view(),
        TwoPageStrip::Look::standard(QStringLiteral("收支记录"), QStringLiteral("提现记录")), this);

    m_historyTable
        = new platform::TableView(QRect(), platform::TableView::Style::Plain, m_strip.pages());
    m_historyTable->setObjectName("historyTable");
    m_historyTable->setBackgroundColor(Qt::transparent);
    m_historyTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_historyTable->setDataSource(this);
    m_historyTable->setDelegate(this);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_historyTable->setRefreshFooter(m_footer);

    // The header is 55 units high and its white label 50, which leaves a grey band of 5 units
    // between the total and the first row. It has no parent until the table receives it below.
    auto *header = new platform::View(Screen::rect(0, 0, 320, 55), nullptr);
    header->setObjectName("moneyHeader");
    header->setBackgroundColor(Extension::hex("#f2f2f2"));
    // Stays empty until a withdrawal request succeeds; finish() writes the text.
    m_countValue1 = new platform::Label(Screen::rect(0, 0, 320, 50), header);
    m_countValue1->setObjectName("countValue1");
    m_countValue1->setBackgroundColor(Qt::white);
    m_countValue1->setAlignment(Qt::AlignCenter);
    m_countValue1->setFontSize(18);
    m_countValue1->setTextColor(Extension::hex("#333333"));

    m_moneyTable
        = new platform::TableView(QRect(), platform::TableView::Style::Plain, m_strip.pages());
    m_moneyTable->setObjectName("moneyTable");
    m_moneyTable->setBackgroundColor(Qt::transparent);
    m_moneyTable->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_moneyTable->setTableHeaderView(header);
    m_moneyTable->setDataSource(this);
    m_moneyTable->setDelegate(this);
    m_footer1 = new MJDIYBackFooter([this] { footer1(); });
    m_moneyTable->setRefreshFooter(m_footer1);
    // Both tables were made with an empty rectangle, so they get their place only now that the
    // strip knows them and is laid out.
    m_strip.setPages(m_historyTable, m_moneyTable);
    layoutPages();
}

void V2DetialHistoryViewController::layoutPages()
{
    // The view's height in points less 50 design units.
    m_strip.layout(view()->height() - qRound(Screen::w(50)));
}

// Asks for the page the pager is on without advancing it; footer() is what moves to the next.
void V2DetialHistoryViewController::getData1()
{
    load(Which::Income, m_history.current());
}

void V2DetialHistoryViewController::getData2()
{
    load(Which::Withdrawals, m_money.current());
}

void V2DetialHistoryViewController::footer()
{
    // Without a ticket no request is sent. The footer is passed along so that the helper can
    // settle it in that case.
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_history, m_footer))
        load(Which::Income, *next);
}

void V2DetialHistoryViewController::footer1()
{
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_money, m_footer1))
        load(Which::Withdrawals, *next);
}

void V2DetialHistoryViewController::load(Which which, const PagedList::Ticket &ticket)
{
    // The page goes as a JSON number, 64 bits wide.
    const QVariantMap form = QDV::dataForm(
        {{QStringLiteral("user_id"), m_uid}, {QStringLiteral("page"), ticket.page}});
    QPointer<V2DetialHistoryViewController> guard(this);
    // The ticket is copied into the callback, so the reply is matched to the page it was asked for
    // even if the pager has moved on. The guard covers a reply that arrives after the screen is
    // gone.
    auto done = [guard, which, ticket](const QVariant &result, bool success) {
        if (guard)
            guard->finish(which, ticket, result, success);
    };
    if (which == Which::Income)
        QDVNetworkManager::share()->getShouru(form, done, this);
    else
        QDVNetworkManager::share()->getTixian(form, done, this);
}

void V2DetialHistoryViewController::finish(Which which, const PagedList::Ticket &ticket,
                                           const QVariant &result, bool success)
{
    const bool income = which == Which::Income;
    PagedList &list = income ? m_history : m_money;
    platform::TableView *table = income ? m_historyTable : m_moneyTable;
    // Done before any return and for failures too, so the footer does not go on showing a load
    // that has ended.
    if (MJDIYBackFooter *footer = income ? m_footer : m_footer1)
        footer->endRefreshing();
    // If the table no longer exists the reply is dropped whole, and the pager is left unchanged as
    // well.
    if (!table)
        return;
    // A success whose `info` is not a list is an empty page: it adds nothing and paging goes
    // on, as after any other page.
    const QVariant rows = success ? result.toMap().value(QStringLiteral("info")) : QVariant();
    // Only the withdrawal list has a total. Each successful reply refreshes it, even one without
    // rows, while a failure leaves the previous total on screen.
    if (success && !income) {
        m_tixian = WoolHistoryText::total(result);
        m_countValue1->setText(WoolHistoryText::totalCaption(m_tixian));
    }
    // The pager must take the rows before the table inserts them, since numberOfRowsInSection()
    // answers from the pager's count.
    if (list.apply(ticket, success, rows) == PagedList::Outcome::Appended)
        insertAppendedRows(table, list);
}

int V2DetialHistoryViewController::numberOfRowsInSection(platform::TableView *tableView, int)
{
    // Any table other than the income one is treated as the withdrawal list; the section is
    // ignored.
    return tableView == m_historyTable ? m_history.count() : m_money.count();
}

platform::TableViewCell *
V2DetialHistoryViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                     const platform::IndexPath &path)
{
    // The cast gives null both for an empty reuse pool and for a cell of another class, and either
    // way a new cell is made.
    auto *cell
        = qobject_cast<V2DhistoryTableViewCell *>(tableView->dequeueReusableCell(kHistoryCell));
    if (!cell) {
        cell = new V2DhistoryTableViewCell(platform::TableViewCell::Style::Default, kHistoryCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    const bool income = tableView == m_historyTable;
    // The pager may have no row at this index, so the result is tested before it is dereferenced.
    if (const PagedList::Row row = (income ? m_history : m_money).row(path.row)) {
        if (income)
            cell->setDic(*row);
        else
            cell->setDic2(*row);
    }
    return cell;
}

qreal V2DetialHistoryViewController::heightForRowAtIndexPath(platform::TableView *,
                                                             const platform::IndexPath &)
{
    // The cell's lowest label ends at 37 + 15 = 52 units, so 63 leaves 11 below it for the gap and
    // the separator.
    return Screen::w(63);
}

void V2DetialHistoryViewController::goMove(int tag)
{
    m_strip.goMove(tag);
}

void V2DetialHistoryViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // The lists report here too, but they never move sideways; an offset of 0 changes
    // nothing.
    m_strip.didScroll(scrollView);
}
