#include "V5CollectViewController.h"

#include "CentreNavBar.h"
#include "V5CollectTableViewCell.h"
#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "common/ui/MJDIYBackFooter.h"
#include "feed/V4playerViewController.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <QPointer>

using platform::Screen;

namespace {

const QString collectCell = QStringLiteral("collectCell");

QString userId()
{
    return platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid));
}

} // namespace

V5CollectViewController::V5CollectViewController(QObject *parent)
    : RootViewController(parent)
{ }

QStringList V5CollectViewController::resultKeys()
{
    return {QStringLiteral("is_collection"), QStringLiteral("comment_num"),
            QStringLiteral("is_like"), QStringLiteral("click_like_num")};
}

void V5CollectViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V5CollectView");
    m_page = 1;
    m_canMove = false;
    setNav();
    setviews();
    getData();
}

void V5CollectViewController::setNav()
{
    CentreNavBar::setTitle(this, QStringLiteral("我的收藏"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V5CollectViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, QColor::fromRgbF(0.95f, 0.95f, 0.95f));
    const int width = Screen::portraitSize().width();

    m_tableV = new platform::TableView(root);
    m_tableV->setObjectName("tableV");
    m_tableV->setGeometry(0, 0, width, root->height() - qRound(Screen::w(64)));
    m_tableV->setBackgroundColor(Qt::transparent);
    m_tableV->setSeparatorStyle(platform::TableView::SeparatorStyle::None);
    m_tableV->setDataSource(this);
    m_tableV->setDelegate(this);
    m_footer = new MJDIYBackFooter([this] { footer(); });
    m_tableV->setRefreshFooter(m_footer);

    const QSize size(width, qRound(Screen::w(60)));
    m_kongLab = new platform::Label(root);
    m_kongLab->setObjectName("kongLab");
    m_kongLab->setGeometry(QRect(
        QPoint(width / 2 - size.width() / 2, qRound(Screen::w(210)) - size.height() / 2), size));
    m_kongLab->setTextColor(Extension::colorWithHexString(QStringLiteral("#666666")));
    m_kongLab->setFontSize(16);
    m_kongLab->setAlignment(Qt::AlignCenter);
    m_kongLab->setNumberOfLines(0);
    m_kongLab->setText(QStringLiteral("还没有收藏任何视频\n\n快去看看吧"));
    m_kongLab->hide();
}

void V5CollectViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V5CollectViewController::getData()
{
    const int requested = m_page;
    const QString query = QStringLiteral("user_id=%1&page=%2").arg(userId()).arg(requested);
    QPointer<V5CollectViewController> guard(this);
    QDVNetworkManager::share()->V5collectXX(
        query,
        [guard, requested](const QVariant &result, bool success) {
            if (guard)
                guard->pageArrived(requested, result, success);
        },
        this);
}

void V5CollectViewController::pageArrived(int requestedPage, const QVariant &result, bool success)
{
    if (m_footer)
        m_footer->endRefreshing();
    if (success) {
        if (result.typeId() == QMetaType::QVariantList) {
            const QVariantList rows = result.toList();
            if (requestedPage == 1) {
                m_array.clear();
                for (const QVariant &row : rows)
                    m_array.append(std::make_shared<QVariantMap>(row.toMap()));
                m_tableV->reloadData();
            } else {
                const int first = int(m_array.size());
                QList<platform::IndexPath> paths;
                for (const QVariant &row : rows) {
                    paths.append(platform::IndexPath::forRow(int(m_array.size())));
                    m_array.append(std::make_shared<QVariantMap>(row.toMap()));
                }
                if (int(m_array.size()) > first)
                    m_tableV->insertRowsAtIndexPaths(paths);
            }
            m_canMove = false;
        }
    } else if (result.typeId() == QMetaType::QString
               && result.toString() == ReplyRule::timeoutText()) {
        // No answer came: the page is not known to be missing, so the next pull-up asks
        // for it again instead of stopping the list for good.
        m_page = qMin(m_page, requestedPage - 1);
        return;
    } else {
        m_canMove = true;
    }
    if (m_kongLab)
        m_kongLab->setVisible(m_array.isEmpty());
}

void V5CollectViewController::footer()
{
    if (m_canMove) {
        if (m_footer)
            m_footer->endRefreshing();
        return;
    }
    ++m_page;
    getData();
}

int V5CollectViewController::numberOfRowsInSection(platform::TableView *, int)
{
    return int(m_array.size());
}

qreal V5CollectViewController::heightForRowAtIndexPath(platform::TableView *,
                                                       const platform::IndexPath &)
{
    return qRound(Screen::w(V5CollectTableViewCell::designHeight));
}

platform::TableViewCell *
V5CollectViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                               const platform::IndexPath &path)
{
    auto *cell
        = qobject_cast<V5CollectTableViewCell *>(tableView->dequeueReusableCell(collectCell));
    if (!cell) {
        cell = new V5CollectTableViewCell(platform::TableViewCell::Style::Default, collectCell);
        cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    }
    if (path.row >= 0 && path.row < m_array.size())
        cell->setDic(*m_array.at(path.row));
    return cell;
}

void V5CollectViewController::commitEditingStyle(platform::TableView *, EditingStyle style,
                                                 const platform::IndexPath &path)
{
    if (style != EditingStyle::Delete || path.row < 0 || path.row >= m_array.size())
        return;
    deleteRow(m_array.at(path.row));
}

void V5CollectViewController::deleteRow(const Row &row)
{
    const QVariantMap parameters {
        {QStringLiteral("user_id"), userId()},
        {QStringLiteral("collection_id"), row->value(QStringLiteral("demand_id"))}};
    const QVariantMap dic = QDV::dataForm(parameters);
    QPointer<V5CollectViewController> guard(this);
    std::weak_ptr<QVariantMap> weak = row;
    QDVNetworkManager::share()->V5delCollect(
        dic,
        [guard, weak](const QVariant &, bool success) {
            const Row target = weak.lock();
            if (!guard || !success || !target)
                return;
            // The row is looked up again: other deletions may have moved it meanwhile.
            const qsizetype index = guard->m_array.indexOf(target);
            if (index < 0)
                return;
            guard->m_array.removeAt(index);
            guard->m_tableV->deleteRowsAtIndexPaths({platform::IndexPath::forRow(int(index))});
        },
        this);
}

void V5CollectViewController::didSelectRowAtIndexPath(platform::TableView *,
                                                      const platform::IndexPath &path)
{
    if (path.row < 0 || path.row >= m_array.size())
        return;
    platform::Services::analytics().event(QStringLiteral("MineCollectVideo"));
    const Row row = m_array.at(path.row);
    auto *player = new V4playerViewController;
    player->setPlayDic(*row);
    std::weak_ptr<QVariantMap> weak = row;
    player->setBlock([weak](const QVariantMap &state) {
        const Row target = weak.lock();
        if (!target)
            return;
        for (const QString &key : resultKeys()) {
            if (state.contains(key))
                target->insert(key, state.value(key));
            else
                target->remove(key);
        }
    });
    navigationController()->pushViewController(player, true);
}
