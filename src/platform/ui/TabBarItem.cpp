/*
 * Holds what one tab displays and emits changed() from the setters that affect drawing, so that a
 * bar showing the item can repaint.
 */
#include "TabBarItem.h"

namespace platform {

TabBarItem::Appearance &TabBarItem::appearance()
{
    // One instance serves all items. Writing to it emits no signal, so a bar shows new shared
    // colours at its next repaint.
    static Appearance shared;
    return shared;
}

TabBarItem::TabBarItem(QObject *parent)
    : QObject(parent)
{ }

void TabBarItem::setTitle(const QString &title)
{
    m_title = title;
    Q_EMIT changed();
}

void TabBarItem::setImage(const QImage &image)
{
    m_image = image;
    Q_EMIT changed();
}

void TabBarItem::setSelectedImage(const QImage &image)
{
    m_selectedImage = image;
    Q_EMIT changed();
}

void TabBarItem::setTitleColor(const QColor &color, bool selected)
{
    (selected ? m_selectedTitleColor : m_titleColor) = color;
    Q_EMIT changed();
}

QColor TabBarItem::titleColor(bool selected) const
{
    // The item's own colour comes first, then the shared one, then the built-in default; an
    // invalid QColor means unset.
    const QColor own = selected ? m_selectedTitleColor : m_titleColor;
    if (own.isValid())
        return own;
    const QColor shared = selected ? appearance().selectedTitleColor : appearance().titleColor;
    if (shared.isValid())
        return shared;
    return selected ? QColor(0, 122, 255) : QColor(146, 146, 146);
}

void TabBarItem::setBadgeValue(const QString &badge)
{
    m_badge = badge;
    Q_EMIT changed();
}

} // namespace platform
