/*
 * Builds a two-page pager and keeps its first page in step with a record fetched at every
 * appearance. viewDidLoad makes the tabs, pager and list once; viewWillAppear then calls getData,
 * whose reply calls createXian when the record differs. The accepted record is kept twice, as
 * m_shown for comparing and as m_resultDic for baoming to hand to the order screen. Scrolling
 * comes back through scrollViewDidScroll to markTab. setviews has to run before a reply arrives,
 * since the reply puts its widgets inside m_footView.
 */
#include "V3MessViewController.h"

#include "V3MessTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "common/QDVText.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/wallet/V3OrderViewController.h"
#include "usercentre/CentreNavBar.h"
#include "usercentre/V3LoginViewController.h"

#include <QWidget>

using platform::Screen;

namespace {

const QString kMessCellIdentifier = QStringLiteral("mesCell");

// Centres the 70-wide line under a 160-wide tab: (160 - 70) / 2 = 45 for the first, and 160 + 45 =
// 205 for the second. The first frame must match the one setviews gives m_redLine.
QRectF lineFrame(bool first)
{
    return QRectF(Screen::rect(first ? 45 : 205, 33, 70, 2));
}

} // namespace

V3MessViewController::V3MessViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
}

void V3MessViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3MessViewControllerView");
    setNav();
    setviews();
}

void V3MessViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    getData();
}

void V3MessViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("消息"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V3MessViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3MessViewController::setviews()
{
    // Stays true until a first record has been built. It forces createXian for that record even if
    // it equals the empty m_shown, because the reply goes on to use m_labBg, m_moneyLab and
    // m_baoBtn, which are null until then.
    m_isSecond = true;
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);

    auto tabLabel
        = [this](const QRect &frame, const QString &text, const char *colour, const char *name) {
              auto *label = new platform::Label(frame, view());
              label->setObjectName(name);
              label->setText(text);
              label->setAlignment(Qt::AlignCenter);
              label->setFontSize(16);
              label->setTextColor(Extension::colorWithHexString(colour));
              return label;
          };
    m_activities = tabLabel(Screen::rect(0, 0, 160, 35), QStringLiteral("线下活动"), "#f25771",
                            "activities");
    m_push = tabLabel(Screen::rect(160, 0, 160, 35), QStringLiteral("官方推荐"), "#333333", "push");

    m_redLine = new platform::Label(Screen::rect(45, 33, 70, 2), view());
    m_redLine->setObjectName("redLine");
    m_redLine->setBackgroundColor(Qt::red);

    m_footView = new platform::ScrollView(view());
    m_footView->setObjectName("footView");
    m_footView->setBackgroundColor(Qt::transparent);
    m_footView->setPagingEnabled(true);
    m_footView->setDelegate(this);
    m_footView->setShowsHorizontalScrollIndicator(false);
    m_footView->setShowsVerticalScrollIndicator(false);
    m_footView->setContentSize(QSizeF(Screen::w(640), 0));
    // The pager runs from below the tabs to the view's height as the page is built (the
    // screen's), less a room the design sets per device; it keeps that frame afterwards.
    const int h = view()->height() + qRound(Screen::w(Screen::byDeviceClass(-84, -84, -99)));
    m_footView->setGeometry(QRect(Screen::rect(0, 35, 320, 0).topLeft(),
                                  QSize(Screen::rect(0, 0, 320, 0).width(), qMax(0, h))));

    // Sits on the first page before anything else, so the activity view, added later and as large
    // as the page, covers it once a record arrives.
    m_emptyImage
        = new platform::ImageView(platform::imageNamed("V3sheepX"), m_footView->contentView());
    m_emptyImage->setObjectName("emptyImage");
    m_emptyImage->setGeometry(Screen::rect(46, 120, 228, 229));

    m_mesTab = new platform::TableView(QRect(), platform::TableView::Style::Plain,
                                       m_footView->contentView());
    m_mesTab->setObjectName("mesTab");
    m_mesTab->setBackgroundColor(Qt::transparent);
    m_mesTab->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_mesTab->setShowsVerticalScrollIndicator(true);
    m_mesTab->setDelegate(this);
    m_mesTab->setDataSource(this);
    layoutPages();
}

// Places both pages from the pager's current height. It runs from setviews, before any activity
// view or bar exists, and again at the end of createXian, so those parts are optional here. The
// bar's three widgets are made and deleted together, so m_labBg answers for all of them.
void V3MessViewController::layoutPages()
{
    if (!m_footView)
        return;
    const int f = m_footView->height();
    const int width = Screen::rect(0, 0, 320, 0).width();
    m_mesTab->setGeometry(width, 0, width, f);
    if (m_xianView)
        m_xianView->setGeometry(0, 0, width, f);
    if (m_labBg) {
        const qreal k = Screen::designScale();
        // All three are measured up from the pager's bottom edge f. The price starts 31 above it
        // and is 20 high, which leaves 11 above and below within the 42-high bar; the button
        // starts 36 above and is 30 high, which leaves 6.
        m_labBg->setGeometry(QRectF(0, f - 42 * k, 320 * k, 42 * k).toRect());
        m_moneyLab->setGeometry(QRectF(25 * k, f - 31 * k, 100 * k, 20 * k).toRect());
        m_baoBtn->setGeometry(QRectF(210 * k, f - 36 * k, 80 * k, 30 * k).toRect());
    }
}

void V3MessViewController::getData()
{
    // A guest asks with no user at all.
    QString user = CurrentUser::userId();
    if (CurrentUser::isGuestId(user))
        user.clear();
    // With requests 1 and 2 under way, reply 2 sets m_applied to 2 and a later reply 1 is dropped,
    // since 1 < 2. A failed reply leaves m_applied alone, so an older good one can still be shown.
    const quint64 request = ++m_requests;
    QDVNetworkManager::share()->V3ActiveList(
        QStringLiteral("user_id=%1&activity_id=").arg(user),
        [this, request](const QVariant &result, bool success) {
            // Only a dictionary is a record, and a reply older than the one shown is stale.
            if (!success || result.typeId() != QMetaType::QVariantMap || request < m_applied)
                return;
            m_applied = request;
            const QVariantMap record = result.toMap();
            // What the sign-up orders must be what the page shows: another record rebuilds
            // the view; the same one keeps it, and where it was scrolled to.
            if (m_isSecond || record != m_shown) {
                createXian(record);
                m_isSecond = false;
            }
            const bool hidden = QDV::isText1(record.value(QStringLiteral("is_activity")));
            m_labBg->setHidden(hidden);
            m_moneyLab->setHidden(hidden);
            m_baoBtn->setHidden(hidden);
            m_resultDic = record;
        },
        this);
}

QString V3MessViewController::priceText(const QVariant &cost)
{
    return QStringLiteral("%1元/人").arg(QDV::integerValue(cost));
}

void V3MessViewController::createXian(const QVariantMap &record)
{
    // On the first call these pointers are null and delete does nothing. Later, Qt takes each
    // deleted widget out of its parent, and every pointer gets a new widget below before
    // layoutPages reads it.
    delete m_xianView;
    delete m_labBg;
    delete m_moneyLab;
    delete m_baoBtn;
    m_shown = record;

    m_xianView = new platform::ScrollView;
    m_xianView->setObjectName("xianView");
    m_xianView->setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1));
    m_activityView = ActivityView::build(m_xianView, record);
    QWidget *page = m_footView->contentView();
    // Qt hides a widget when its parent is set and does not show children added to a visible
    // parent, hence the show() calls. Creation order matters too: the bar, then its price and
    // button, stack above the activity view.
    m_xianView->setParent(page);
    m_xianView->show();

    m_labBg = new platform::Label(page);
    m_labBg->setObjectName("labBg");
    m_labBg->setBackgroundColor(QColor(0, 0, 0, qRound(0.8 * 255)));
    m_labBg->show();

    m_moneyLab = new platform::Label(page);
    m_moneyLab->setObjectName("moneyLab");
    m_moneyLab->setText(priceText(record.value(QStringLiteral("cost"))));
    m_moneyLab->setFontSize(18);
    m_moneyLab->setTextColor(Qt::white);
    m_moneyLab->show();

    m_baoBtn = new platform::Button(page);
    m_baoBtn->setObjectName("baoBtn");
    m_baoBtn->setTitle(QStringLiteral("立即报名"));
    m_baoBtn->setTitleColor(Qt::white);
    m_baoBtn->setTitleFont(platform::ViewHelpers::systemFont(14));
    m_baoBtn->setCornerRadius(15);
    m_baoBtn->setBorder(Screen::w(1), Qt::white);
    connect(m_baoBtn, &platform::Button::clicked, this, [this] { baoming(); });
    m_baoBtn->show();
    layoutPages();
}

void V3MessViewController::baoming()
{
    // The button is created and m_resultDic filled in the same accepted reply, so a tap orders the
    // record on show. A guest goes to sign-in and has to tap again afterwards.
    if (CurrentUser::isGuest()) {
        navigationController()->pushViewController(new V3LoginViewController, true);
        return;
    }
    auto *order = new V3OrderViewController;
    order->setResultDic(m_resultDic);
    navigationController()->pushViewController(order, true);
}

void V3MessViewController::markTab(bool first)
{
    m_activities->setTextColor(Extension::colorWithHexString(first ? "#f25771" : "#333333"));
    m_push->setTextColor(Extension::colorWithHexString(first ? "#333333" : "#f25771"));
    // This runs on every pager scroll, so an earlier move may be under way. It is cancelled and
    // the new one starts from where the line now is, which avoids a jump. From 45 to 205, t = 0.5
    // puts the line at 125.
    if (m_lineAnimation)
        m_lineAnimation->cancel();
    const QRectF from = QRectF(m_redLine->geometry());
    const QRectF to = lineFrame(first);
    QPointer<platform::Label> line = m_redLine;
    m_lineAnimation = platform::Animation::start(this, lineMoveMs, [line, from, to](qreal t) {
        if (line)
            line->setGeometry(
                QRectF(from.topLeft() + (to.topLeft() - from.topLeft()) * t, to.size()).toRect());
    });
}

void V3MessViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // Only the pager changes the tab; the recommendations list and the activity view scroll
    // up and down only.
    if (scrollView != m_footView)
        return;
    // The second tab is marked only when the offset reaches a full screen width: at a width of
    // 320, 319 still marks the first and 320 the second.
    markTab(scrollView->contentOffset().x() < Screen::bounds().width());
}

int V3MessViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return 10;
}

platform::TableViewCell *V3MessViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                                     const platform::IndexPath &)
{
    auto *cell
        = qobject_cast<V3MessTableViewCell *>(tableView->dequeueReusableCell(kMessCellIdentifier));
    if (!cell) {
        cell
            = new V3MessTableViewCell(platform::TableViewCell::Style::Default, kMessCellIdentifier);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    return cell;
}

qreal V3MessViewController::heightForRowAtIndexPath(platform::TableView *,
                                                    const platform::IndexPath &)
{
    return Screen::w(192);
}
