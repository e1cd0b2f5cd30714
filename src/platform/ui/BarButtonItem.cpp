/*
 * Gives a bar one widget per item: the custom view it was made with, or a button built on the
 * first call of widget() and kept for later calls. The button's tap runs the stored action through
 * trigger().
 */
#include "BarButtonItem.h"

#include "Button.h"
#include "View.h"

namespace platform {

BarButtonItem::BarButtonItem(QObject *parent)
    : QObject(parent)
{ }

BarButtonItem::BarButtonItem(QWidget *customView, QObject *parent)
    : QObject(parent)
    , m_custom(customView)
{ }

BarButtonItem::BarButtonItem(const QString &title, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_action(std::move(action))
{ }

BarButtonItem::BarButtonItem(const QImage &image, std::function<void()> action, QObject *parent)
    : QObject(parent)
    , m_image(image)
    , m_action(std::move(action))
{ }

BarButtonItem::~BarButtonItem()
{
    // The pointer is already null if a parent widget deleted the view first, so it is not deleted
    // twice.
    if (m_custom && m_ownsWidget)
        delete m_custom.data();
}

BarButtonItem *BarButtonItem::fixedSpace(int width, QObject *parent)
{
    auto *item = new BarButtonItem(parent);
    item->m_space = true;
    item->m_spaceWidth = width;
    return item;
}

QWidget *BarButtonItem::widget()
{
    // A space has no widget, so callers must expect null and use spaceWidth().
    if (m_space)
        return nullptr;
    if (!m_custom) {
        auto *button = new Button;
        button->setTitleFont(ViewHelpers::systemFont(17));
        if (!m_image.isNull())
            button->setImage(m_image);
        if (!m_title.isEmpty())
            button->setTitle(m_title);
        button->resize(button->sizeHint().expandedTo(QSize(30, 30)));
        connect(button, &Button::clicked, this, &BarButtonItem::trigger);
        m_custom = button;
    }
    return m_custom;
}

void BarButtonItem::trigger()
{
    if (m_action) {
        // The copy keeps the function alive even if the action deletes this item.
        auto action = m_action;
        action();
    }
}

} // namespace platform
