/*
 * Builds the three tabs once, when the view loads. viewDidLoad() runs the base class first and
 * then setviews(), which wraps each tab's root screen in a navigation controller, fills its bar
 * item, hands the list to the base class and only then picks the starting tab and the shared title
 * colours. The class is its own delegate and lets every selection through.
 */
#include "TabbarViewController.h"

#include "common/Extension.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "tabbar/community/V3CenterViewController.h"
#include "tabbar/content/V3IndexViewController.h"
#include "tabbar/live/V3PlayerViewController.h"

TabbarViewController::TabbarViewController(QObject *parent)
    : platform::TabBarController(parent)
{ }

void TabbarViewController::viewDidLoad()
{
    platform::TabBarController::viewDidLoad();
    view()->setObjectName("TabbarView");
    setviews();
}

void TabbarViewController::setviews()
{
    // setviews() is public as well as called on loading; a second run would append three more
    // controllers to m_controllers and hand over a new set of tabs.
    if (m_built)
        return;
    m_built = true;
    struct Tab
    {
        platform::ViewController *root;
        QString title;
        QString image;
        QString selectedImage;
    };
    // The order here fixes each tab's index, tag and object name, from tabNav0 to tabNav2.
    // tabCount bounds the starting index below, so it must change together with the number of
    // entries.
    const QList<Tab> tabs {
        {new V3IndexViewController, QStringLiteral("Velmora"), "V3home", "V3homedown"},
        {new V3PlayerViewController, QStringLiteral("直播"), "V3playe", "V3playedown"},
        {new V3CenterViewController, QStringLiteral("我的"), "Vmine", "Vminedown"},
    };
    // The same controllers go into two lists, since a QList of NavigationController pointers does
    // not convert to a QList of ViewController pointers.
    QList<platform::ViewController *> list;
    for (int i = 0; i < tabs.size(); ++i) {
        auto *nav = new platform::NavigationController(tabs.at(i).root);
        nav->setObjectName(QStringLiteral("tabNav%1").arg(i));
        platform::TabBarItem *item = tabBarItem(nav);
        item->setTitle(tabs.at(i).title);
        item->setTag(i);
        // Pictures keep their own colours; the bar never tints them.
        item->setImage(platform::imageNamed(tabs.at(i).image));
        item->setSelectedImage(platform::imageNamed(tabs.at(i).selectedImage));
        item->setTitleColor(Extension::colorWithHexString("#f25771"), true);
        m_controllers.append(nav);
        list.append(nav);
    }
    setDelegate(this);
    setViewControllers(list);

    platform::TabBar *bar = tabBar();
    bar->setBackgroundColor(Qt::black);
    bar->setBarTintColor(Qt::black);
    bar->setBarStyle(platform::TabBar::Style::Black);

    // Nothing sets another position, but one outside the tabs must not leave none selected.
    setSelectedIndex(m_index >= 0 && m_index < tabCount ? int(m_index) : 0);

    // The shared look: white titles in both states; an item's own colour wins over it.
    platform::TabBarItem::appearance().titleColor = Qt::white;
    platform::TabBarItem::appearance().selectedTitleColor = Qt::white;
}

bool TabbarViewController::shouldSelectViewController(platform::TabBarController *,
                                                      platform::ViewController *)
{
    return true;
}

void TabbarViewController::didSelectViewController(platform::TabBarController *,
                                                   platform::ViewController *)
{ }
