/*
 * Shows the stored messages in a table and marks them read, one by one or all together. getData
 * copies them from V5MessInbox into m_dataArray and measures a height for each, and the table's
 * methods answer from these two lists by row index. Marking changes both the inbox and the copy,
 * so the screen need not read the inbox again. A tap also asks the server for the message's video
 * and opens the player on success, while the bar button leads through showReady to the dialog
 * whose confirm button marks everything.
 */
#include "V5MessViewController.h"

#include "CentreNavBar.h"
#include "V5MessTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "feed/V4playerViewController.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "usercentre/core/V5MessInbox.h"

using platform::Screen;

namespace {
const QString kPage = QStringLiteral("PageMessage");
}

V5MessViewController::V5MessViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V5MessViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    // The order matters: getData, called at the end of setviews, places the button that setNav
    // makes, and createReady comes last so that its dim layer and dialog lie over the table.
    setNav();
    setviews();
    createReady();
}

void V5MessViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    platform::Services::analytics().beginLogPageView(kPage);
    // A tapped message is marked in m_dataArray without a reload there; this reload takes its dot
    // away when the player is closed.
    m_tabV->reloadData();
}

void V5MessViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    platform::Services::analytics().endLogPageView(kPage);
}

void V5MessViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("消息"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });

    // 40 x 20 units, plus the 10 units its title is pushed right by: the phone draws a
    // title past the button's edge, this button clips it.
    m_btn = new platform::Button(Screen::rect(0, 0, 50, 20), nullptr);
    m_btn->setObjectName("btn");
    m_btn->setTitle(QStringLiteral("已读"));
    m_btn->setTitleColor(Qt::white);
    m_btn->setTitleFont(platform::ViewHelpers::systemFont(16));
    // Equal and opposite insets move the title 10 units to the right without narrowing its space.
    m_btn->setTitleEdgeInsets(0, Screen::w(10), 0, Screen::w(-10));
    connect(m_btn, &platform::Button::clicked, this, [this] { goready(); });
}

void V5MessViewController::setviews()
{
    QWidget *root = view();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);
    root->setAutoFillBackground(true);

    m_tabV = new platform::TableView(root);
    m_tabV->setObjectName("tabV");
    m_tabV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tabV->setShowsVerticalScrollIndicator(true);
    m_tabV->setDataSource(this);
    m_tabV->setDelegate(this);

    m_kongLab = new platform::Label(root);
    m_kongLab->setObjectName("kongLab");
    m_kongLab->hide();
    m_kongLab->setTextColor(Extension::colorWithHexString("#666666"));
    m_kongLab->setFontSize(16);
    m_kongLab->setAlignment(Qt::AlignCenter);
    m_kongLab->setNumberOfLines(0);
    m_kongLab->setText(QStringLiteral("还没有收到任何消息\n\n稍后再来看看吧"));

    layoutViews();
    getData();
}

// Appends to the messages already held, then measures the whole list afresh, so that m_heights[i]
// belongs to m_dataArray[i]. Rows are measured here once, and heightForRowAtIndexPath only looks
// the result up.
void V5MessViewController::getData()
{
    m_dataArray.append(V5MessInbox::messages());
    m_heights.clear();
    for (const V5TuisongModel &model : std::as_const(m_dataArray))
        m_heights.append(V5MessTableViewCell::heightForDic(model.getDic()));
    const bool empty = m_dataArray.isEmpty();
    m_kongLab->setVisible(empty);
    // The bar shows every item it holds, so an empty list keeps the button out of it.
    if (empty) {
        m_btn->setParent(view());
        m_btn->hide();
    } else {
        navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(m_btn));
    }
}

void V5MessViewController::createReady()
{
    QWidget *root = view();
    m_topView = new platform::View(root);
    m_topView->setObjectName("topView");
    m_topView->setBackgroundColor(QColor(0, 0, 0, 26));
    m_topView->hide();

    m_readyView = new platform::View(root);
    m_readyView->setObjectName("readyView");
    m_readyView->setBackgroundColor(Qt::white);
    m_readyView->setCornerRadius(4);
    m_readyView->setClipsToBounds(true);
    // Only the size is set here; layoutViews finds the place. The 180 by 80 box holds a 40-unit
    // text over two buttons, each 90 units wide.
    m_readyView->resize(Screen::rect(0, 0, 180, 80).size());
    m_readyView->hide();

    const QColor rule = Extension::colorWithHexString("#eaeaea");
    const QColor theme = Extension::colorWithHexString("#f25771");
    auto *text = new platform::Label(Screen::rect(0, 0, 180, 40), m_readyView);
    text->setText(QStringLiteral("将所有消息标记为已读"));
    text->setAlignment(Qt::AlignCenter);
    text->setTextColor(Extension::colorWithHexString("#333333"));
    text->setFontSize(16);
    auto *line = new platform::Label(Screen::rect(0, 40, 180, 1), m_readyView);
    line->setBackgroundColor(rule);

    auto *cancel = new platform::Button(Screen::rect(0, 40, 90, 40), m_readyView);
    cancel->setObjectName("cancle");
    cancel->setTitle(QStringLiteral("取消"));
    cancel->setTitleColor(theme);
    cancel->setTitleFont(platform::ViewHelpers::systemFont(14));
    connect(cancel, &platform::Button::clicked, this, [this] { cancle(); });

    auto *divider = new platform::View(Screen::rect(89.5, 40, 1, 40), m_readyView);
    divider->setBackgroundColor(rule);

    auto *confirm = new platform::Button(Screen::rect(90, 40, 90, 40), m_readyView);
    confirm->setObjectName("queding");
    confirm->setTitle(QStringLiteral("确定"));
    confirm->setTitleColor(theme);
    confirm->setTitleFont(platform::ViewHelpers::systemFont(14));
    connect(confirm, &platform::Button::clicked, this, [this] { queding(); });

    layoutViews();
}

// Runs twice while the view loads, from setviews before the dialog exists and again from
// createReady, so each view is checked before it is placed.
void V5MessViewController::layoutViews()
{
    if (!isViewLoaded())
        return;
    const QSize size = view()->size();
    const int width = Screen::portraitSize().width();
    if (m_tabV)
        m_tabV->setGeometry(0, 0, width, qMax(0, int(size.height() - Screen::w(64))));
    if (m_kongLab) {
        const int kongHeight = qRound(Screen::w(60));
        m_kongLab->resize(width, kongHeight);
        m_kongLab->move(size.width() / 2 - width / 2, qRound(Screen::w(210)) - kongHeight / 2);
    }
    if (m_topView)
        m_topView->setGeometry(QRect(QPoint(0, 0), size));
    if (m_readyView) {
        // The dialog's centre lies 100 units above the middle: at one point per unit a view 568
        // high puts it at 184, and the top of the 80-unit box at 144.
        const int centreY = int(size.height() / 2.0 - Screen::w(100));
        m_readyView->move(size.width() / 2 - m_readyView->width() / 2,
                          centreY - m_readyView->height() / 2);
        m_readyView->raise();
    }
}

void V5MessViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V5MessViewController::goready()
{
    platform::Services::analytics().event("MessageReady");
    showReady(true);
}

// Fades the dim layer and the dialog together, from wherever they stand. Closing when an opening
// fade has reached 0.4 runs from 0.4 down to 0, with 0.2 at t = 0.5, so there is no jump.
void V5MessViewController::showReady(bool shown)
{
    if (m_readyFade)
        m_readyFade->cancel();
    // The callbacks run later and may find the views deleted, so they hold QPointers and test each
    // one.
    QPointer<platform::View> dim = m_topView;
    QPointer<platform::View> dialog = m_readyView;
    // A hidden view counts as 0, because the end of a closing fade sets the alpha back to 1 after
    // hiding.
    const qreal from = m_topView->isHidden() ? 0.0 : platform::ViewHelpers::alpha(m_topView);
    const qreal to = shown ? 1.0 : 0.0;
    if (shown) {
        // Alpha is set before show so that nothing flashes up at full strength, and the dialog is
        // raised second so that it ends above the dim layer.
        for (platform::View *view : {m_topView, m_readyView}) {
            platform::ViewHelpers::setAlpha(view, from);
            view->show();
            view->raise();
        }
    }
    m_readyFade = platform::Animation::start(
        this, readyFadeMs,
        [dim, dialog, from, to](qreal t) {
            for (platform::View *view : {dim.data(), dialog.data()}) {
                if (view)
                    platform::ViewHelpers::setAlpha(view, from + (to - from) * t);
            }
        },
        [dim, dialog, shown] {
            // After closing the views are hidden, since a view at alpha 0 would still cover the
            // table and take its taps.
            for (platform::View *view : {dim.data(), dialog.data()}) {
                if (view && !shown) {
                    view->hide();
                    platform::ViewHelpers::setAlpha(view, 1.0);
                }
            }
        });
}

void V5MessViewController::cancle()
{
    showReady(false);
}

void V5MessViewController::queding()
{
    showReady(false);
    // Taken by reference so that the models in the list change, not copies. The cell shows the dot
    // while isready is 0, so `1` clears it at the reload below.
    for (V5TuisongModel &model : m_dataArray) {
        model.isready = QStringLiteral("1");
        V5MessInbox::markAllRead(model.demand_id);
    }
    m_tabV->reloadData();
}

int V5MessViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return int(m_dataArray.size());
}

platform::TableViewCell *
V5MessViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                            const platform::IndexPath &path)
{
    auto *cell = qobject_cast<V5MessTableViewCell *>(
        tableView->dequeueReusableCell(V5MessTableViewCell::identifier));
    // The cast gives null both when no cell is handed back and when it is of another class; either
    // way a new cell is made under the same identifier.
    if (!cell) {
        cell = new V5MessTableViewCell;
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    if (path.row >= 0 && path.row < m_dataArray.size())
        cell->setDic(m_dataArray[path.row].getDic());
    return cell;
}

qreal V5MessViewController::heightForRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &path)
{
    return path.row >= 0 && path.row < m_heights.size() ? m_heights[path.row] : -1;
}

void V5MessViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                   const platform::IndexPath &path)
{
    if (path.row < 0 || path.row >= m_dataArray.size())
        return;
    V5TuisongModel &model = m_dataArray[path.row];
    // Marked before the request goes out, so the message stays read even if the video cannot be
    // fetched. The inbox is given localTime here, whereas queding passes demand_id.
    V5MessInbox::markRead(model.localTime);
    model.isready = QStringLiteral("1");
    const QString userId = platform::UserDefaults::standard().stringForKey(DefaultsKeys::vy_userid);
    // The two-argument arg fills both places in one pass, so a percent sign in the user id is not
    // taken for a marker.
    const QString query = QStringLiteral("user_id=%1&demand_id=%2").arg(userId, model.demand_id);
    QDVNetworkManager::share()->V5zhibo(
        query,
        [this](const QVariant &result, bool success) {
            // On failure no player opens and MessageVideo is not logged.
            if (!success)
                return;
            platform::Services::analytics().event("MessageVideo");
            auto *player = new V4playerViewController;
            player->setPlayDic(result.toMap());
            navigationController()->pushViewController(player, true);
        },
        this);
}
