/*
 * Drives the home screen from two chained requests. Each appearance calls getLunbo, whose
 * completion fills the banner and then calls getJingxuan for page 1 of the picks; pulling down or
 * reaching the footer goes straight to the picks. Every pick request passes through load, and its
 * reply goes to finishPage together with the pager, the table and both refresh controls. The table
 * methods read rows only from m_pager, while the pager's callbacks, set in the constructor, store
 * and restore the first page.
 */
#include "V3IndexViewController.h"

#include "BannerView.h"
#include "V3CourseViewController.h"
#include "V3IndexTableViewCell.h"
#include "V3MessViewController.h"
#include "V3ZixunViewController.h"
#include "common/Extension.h"
#include "common/FirstPageStore.h"
#include "common/QDVText.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/MJDIYBackFooter.h"
#include "platform/screenkit/MJDIYHeader.h"
#include "platform/screenkit/PagedRows.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/content/core/LunboModel.h"
#include "tabbar/live/V3DetailVideoViewController.h"

using platform::Screen;

namespace {

// Used both to dequeue and to create cells; the two must agree or no cell would ever be reused.
const QString kPickCellIdentifier = QStringLiteral("zixunCell");
// The server's code for "no picks on this page".
constexpr qint64 kNoMorePicks = 1702;

// Only dictionaries make banner pages; anything else in a reply has nothing to show.
QVariantList dictionaries(const QVariantList &items)
{
    QVariantList out;
    out.reserve(items.size());
    for (const QVariant &item : items) {
        if (item.typeId() == QMetaType::QVariantMap)
            out.append(item);
    }
    return out;
}

} // namespace

V3IndexViewController::V3IndexViewController(QObject *parent)
    : RootViewController(parent)
{
    // The stored page stands in only while the list is empty, never after the server said
    // there are no picks; the table is shared with the home feed, whose videos are no picks.
    m_pager.fallback = PagedList::Fallback::WhileEmpty;
    // A dictionary payload whose code is 1702 makes this true, so an empty answer is not covered
    // up by stored rows. Payloads of other types, such as a list, give false before the code is
    // read.
    m_pager.hidesStored = [](const QVariant &payload) {
        return payload.typeId() == QMetaType::QVariantMap
            && QDV::integerValue(payload.toMap().value(QStringLiteral("code"))) == kNoMorePicks;
    };
    // The lambda captures this, which is sound because the pager is a member and lives no longer
    // than the controller.
    m_pager.saveFirstPage = [this](const QVariantList &list) {
        saveDB(list);
    };
    m_pager.loadFirstPage = [] {
        return FirstPageStore::indexModel(QStringLiteral("style_id")).load();
    };
}

V3IndexViewController::~V3IndexViewController() = default;

void V3IndexViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3IndexView");
    setNav();
    // The views must exist before the first appearance, because the banner reply writes to
    // m_banner without a null check.
    setviews();
}

void V3IndexViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // Runs again when the user comes back from a pushed page, so the banner and the first page of
    // picks are refreshed then too.
    getLunbo();
}

void V3IndexViewController::setNav()
{
    auto *title = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    title->setObjectName("titleLabel");
    title->setText(QStringLiteral("Velmora"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Extension::colorWithHexString("#333333"));
    title->setFontSize(20);
    navigationItem()->setTitleView(title);

    auto *message = new platform::Button(Screen::rect(0, 0, 40, 40), nullptr);
    message->setObjectName("messageBtn");
    message->setImage(platform::imageNamed("message"));
    message->setImageEdgeInsets(Screen::w(13), Screen::w(15), Screen::w(9), 0);
    connect(message, &platform::Button::clicked, this, [this] { goLog(); });
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(message));
}

void V3IndexViewController::setviews()
{
    m_banner = new BannerView(Screen::rect(0, 0, 320, 200));
    m_banner->setDelegate(this);
    m_banner->setBackgroundColor(Qt::black);

    m_tabV = new platform::TableView(QRect(), platform::TableView::Style::Plain, view());
    m_tabV->setObjectName("tabV");
    m_tabV->setBackgroundColor(Qt::transparent);
    m_tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tabV->setShowsVerticalScrollIndicator(true);
    m_tabV->setDelegate(this);
    m_tabV->setDataSource(this);
    m_tabV->setTableHeaderView(m_banner);
    layoutTable();

    m_header = new MJDIYHeader([this] { goFlash(); });
    m_tabV->setRefreshHeader(m_header);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_tabV->setRefreshFooter(m_footer);

    // The section header is an ordinary view of the table, so it scrolls away with the
    // list rather than staying pinned under the bar.
    auto *section = new platform::View(Screen::rect(0, 0, 320, 35), view());
    section->setObjectName("sectionHeader");
    // The view starts as a child of the page, where it would show at the top left;
    // viewForHeaderInSection hands this same instance to the table.
    section->hide();
    section->setBackgroundColor(Qt::white);
    auto *label = new platform::Label(Screen::rect(10, 7.5, 100, 20), section);
    label->setObjectName("sectionTitle");
    label->setText(QStringLiteral("Velmora精选"));
    label->setTextColor(Extension::colorWithHexString("#333333"));
    label->setFontSize(14);
    m_sectionHeader = section;
}

void V3IndexViewController::layoutTable()
{
    if (!m_tabV)
        return;
    // All three values are negative, so the table ends above the bottom of the view: with -95 its
    // height is the view's height less 95 scaled units.
    const qreal g = Screen::byDeviceClass(-95, -86, -108);
    m_tabV->setGeometry(0, 0, Screen::portraitSize().width(),
                        view()->height() + qRound(Screen::w(g)));
}

void V3IndexViewController::getLunbo()
{
    // Each call takes a new number and its reply compares it. If the screen appears twice quickly,
    // the requests hold 1 and 2; the reply to 1 finds the member at 2 and returns before touching
    // the banner or asking for picks.
    const quint64 generation = ++m_bannerGeneration;
    QDVNetworkManager::share()->V3getBanner(
        QString(),
        [this, generation](const QVariant &result, bool success) {
            // Only the latest appearance goes on to the picks, and only while the screen is
            // still in its stack.
            if (generation != m_bannerGeneration || !isInNavigationStack())
                return;
            // An empty list still counts as an answer and is both shown and saved. A successful
            // reply of another type is treated like a failure and falls through to the stored
            // banners.
            if (success && result.typeId() == QMetaType::QVariantList) {
                const QVariantList items = dictionaries(result.toList());
                m_banner->resume(items);
                LunbosaveDB(items);
            } else if (const std::optional<QVariantList> stored = LunboModel::storedList()) {
                // Stored items pass through the same filter as fresh ones. With nothing stored,
                // the banner keeps whatever it was showing.
                m_banner->resume(dictionaries(*stored));
            }
            // The picks follow in every case, so a banner failure never leaves them unasked.
            getJingxuan();
        },
        this);
}

void V3IndexViewController::getJingxuan()
{
    load(m_pager.reload());
}

void V3IndexViewController::goFlash()
{
    // A pull refreshes the picks alone; the banner is asked for only on appearance.
    load(m_pager.reload());
}

void V3IndexViewController::footer()
{
    // An empty result means there is no page to ask for now, so no request goes out.
    if (const std::optional<PagedList::Ticket> next = nextPageOrStop(m_pager, m_footer))
        load(*next);
}

void V3IndexViewController::load(const PagedList::Ticket &ticket)
{
    // The callback keeps its own copy of the ticket, so finishPage knows which request a reply
    // belongs to even if another has been started since. Passing this as the last argument ties
    // the request to the controller.
    QDVNetworkManager::share()->V3getIndex(
        QStringLiteral("page=%1").arg(ticket.page),
        [this, ticket](const QVariant &result, bool success) {
            finishPage(m_pager, ticket, result, success, m_tabV, m_header, m_footer);
        },
        this);
}

void V3IndexViewController::LunbosaveDB(const QVariantList &list)
{
    LunboModel::saveList(list);
}

void V3IndexViewController::saveDB(const QVariantList &list)
{
    // Entries that are not dictionaries are dropped before saving, so they never reach the store
    // by this path.
    FirstPageStore::indexModel(QStringLiteral("style_id")).save(dictionaries(list));
}

void V3IndexViewController::goLog()
{
    navigationController()->pushViewController(new V3MessViewController, true);
}

void V3IndexViewController::goBeat(const QVariantMap &item)
{
    auto *course = new V3CourseViewController;
    // Set before the push, because the course page fetches its details when it appears.
    course->setDemand_id(QDV::textValue(item.value(QStringLiteral("demand_id"))));
    navigationController()->pushViewController(course, true);
}

int V3IndexViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return m_pager.count();
}

platform::TableViewCell *
V3IndexViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                             const platform::IndexPath &path)
{
    auto *cell
        = qobject_cast<V3IndexTableViewCell *>(tableView->dequeueReusableCell(kPickCellIdentifier));
    if (!cell) {
        cell = new V3IndexTableViewCell(platform::TableViewCell::Style::Default,
                                        kPickCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    // Without a row for this index setDic is skipped, and a reused cell keeps the content it had.
    if (const PagedList::Row row = m_pager.row(path.row))
        cell->setDic(*row);
    return cell;
}

qreal V3IndexViewController::heightForRowAtIndexPath(platform::TableView *,
                                                     const platform::IndexPath &)
{
    // Equals the height of the cell's picture, so rows meet without a gap.
    return Screen::w(192);
}

qreal V3IndexViewController::heightForHeaderInSection(platform::TableView *, int)
{
    // Must match the height given to the section view in setviews.
    return Screen::w(35);
}

QWidget *V3IndexViewController::viewForHeaderInSection(platform::TableView *, int)
{
    return m_sectionHeader;
}

void V3IndexViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &path)
{
    const PagedList::Row row = m_pager.row(path.row);
    if (!row)
        return;
    // Both destinations receive the pick's style_id through their demand_id setter.
    const QString styleId = QDV::textValue(row->value(QStringLiteral("style_id")));
    // Only the text "1" is a video programme; a number 1 is not.
    if (QDV::isText1(row->value(QStringLiteral("type")))) {
        auto *detail = new V3DetailVideoViewController;
        detail->setDemand_id(styleId);
        navigationController()->pushViewController(detail, true);
        return;
    }
    // Every type other than the text "1" ends here, including a missing one, and this page also
    // needs the pick's href.
    auto *zixun = new V3ZixunViewController;
    zixun->setHref(QDV::textValue(row->value(QStringLiteral("href"))));
    zixun->setDemand_id(styleId);
    navigationController()->pushViewController(zixun, true);
}
