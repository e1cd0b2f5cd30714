/*
 * Keeps what a screen shows in the navigation bar and emits changed() once a new value is stored,
 * so a listener reads the finished state. The single-item calls work on the lists: setting one
 * replaces that whole side, and getting one returns its first entry. Replaced items and title
 * views are deleted here, so callers must not keep using them.
 */
#include "NavigationItem.h"

#include "BarButtonItem.h"

namespace platform {

NavigationItem::NavigationItem(QObject *parent)
    : QObject(parent)
{ }

NavigationItem::~NavigationItem()
{
    // The view is not a child of this object, so it is deleted by hand; the QPointer is null if
    // something else destroyed it first.
    if (m_titleView)
        delete m_titleView.data();
}

void NavigationItem::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void NavigationItem::setTitleView(QWidget *view)
{
    // Setting the same view again must stop here, or it would be deleted and then stored.
    if (m_titleView == view)
        return;
    if (m_titleView)
        delete m_titleView.data();
    m_titleView = view;
    Q_EMIT changed();
}

BarButtonItem *NavigationItem::leftBarButtonItem() const
{
    return m_left.isEmpty() ? nullptr : m_left.first();
}

BarButtonItem *NavigationItem::rightBarButtonItem() const
{
    return m_right.isEmpty() ? nullptr : m_right.first();
}

void NavigationItem::adopt(const QList<BarButtonItem *> &items)
{
    for (BarButtonItem *item : items) {
        if (item)
            item->setParent(this);
    }
}

void NavigationItem::drop(QList<BarButtonItem *> &items, const QList<BarButtonItem *> &keep)
{
    for (BarButtonItem *item : items) {
        // Going from items 1, 2 to items 2, 3 deletes only 1.
        if (item && !keep.contains(item))
            delete item;
    }
    items.clear();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem *item)
{
    setLeftBarButtonItems(item ? QList<BarButtonItem *> {item} : QList<BarButtonItem *> {});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem *> &items)
{
    drop(m_left, items);
    adopt(items);
    m_left = items;
    m_left.removeAll(nullptr);
    Q_EMIT changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItem *item)
{
    setRightBarButtonItems(item ? QList<BarButtonItem *> {item} : QList<BarButtonItem *> {});
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem *> &items)
{
    drop(m_right, items);
    adopt(items);
    m_right = items;
    m_right.removeAll(nullptr);
    Q_EMIT changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    m_hidesBack = hides;
    Q_EMIT changed();
}

} // namespace platform
