/*
 * Loads one activity and shows it in a scroll view. viewDidLoad sets up the bar and sends the
 * request; only a successful reply holding a dictionary leads to setviews, which creates the
 * scroll view and lets ActivityView::build fill it. Until then m_xianView is null, and that null
 * also marks the page as not yet built.
 */
#include "V3MainActivityViewController.h"

#include "common/CurrentUser.h"
#include "common/Extension.h"
#include "network/QDVNetworkManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "usercentre/CentreNavBar.h"

#include <QWidget>

using platform::Screen;

V3MainActivityViewController::V3MainActivityViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
}

void V3MainActivityViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3MainActivityView");
    platform::ViewHelpers::setBackgroundColor(view(), Qt::white);
    setNav();
    getData();
}

void V3MainActivityViewController::setNav()
{
    platform::Label *title = CentreNavBar::setTitle(this, QStringLiteral("线下活动"));
    title->setTextColor(Extension::colorWithHexString("#333333"));
    CentreNavBar::setBackButton(this, [this] { goBack(); });
}

void V3MainActivityViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V3MainActivityViewController::getData()
{
    // A guest asks as "0", the id the page reads as it is.
    const QString query
        = QStringLiteral("user_id=%1&activity_id=%2").arg(CurrentUser::userId(), m_activityId);
    // For a guest and activity "12" the query reads "user_id=0&activity_id=12". The activity id is
    // read here, so setting it after the view has loaded has no effect on this request.
    QDVNetworkManager::share()->V3ActiveList(
        query,
        [this](const QVariant &result, bool success) {
            // Only a dictionary is a record; the page stays empty otherwise.
            if (success && result.typeId() == QMetaType::QVariantMap && !m_xianView)
                setviews(result.toMap());
        },
        this);
}

void V3MainActivityViewController::setviews(const QVariantMap &record)
{
    // Assigning the member first makes getData's null check reject any later reply, so the content
    // is never built twice.
    m_xianView = new platform::ScrollView(view());
    m_xianView->setObjectName("xianView");
    m_xianView->setGeometry(view()->rect());
    m_xianView->setBackgroundColor(QColor::fromRgbF(0.95f, 0.95f, 0.95f, 1));
    m_activityView = ActivityView::build(m_xianView, record);
    // A child widget added to a parent that is already visible stays hidden until it is shown
    // explicitly.
    m_xianView->show();
}
