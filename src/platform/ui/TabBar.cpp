/*
 * Draws a row of equal tab buttons and reports which one was tapped. The items belong to others
 * and are held through QPointer, so a deleted one leaves a null slot that is skipped in painting
 * while the other tabs keep their places. Each item's changed signal repaints the bar. A tap only
 * emits itemTapped; the highlight moves when setSelectedIndex is called.
 */
#include "TabBar.h"

#include "ImageView.h"
#include "TabBarItem.h"
#include "View.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

TabBar::TabBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("tabBar");
}

void TabBar::setItems(const QList<TabBarItem *> &items)
{
    for (const auto &item : std::as_const(m_items)) {
        // Without this an item dropped from the bar would go on repainting it, and one set again
        // would be connected twice.
        if (item)
            disconnect(item, nullptr, this, nullptr);
    }
    m_items.clear();
    for (TabBarItem *item : items) {
        m_items.append(item);
        connect(item, &TabBarItem::changed, this, qOverload<>(&QWidget::update));
    }
    update();
}

QList<TabBarItem *> TabBar::items() const
{
    QList<TabBarItem *> list;
    for (const auto &item : m_items)
        list.append(item);
    return list;
}

// The index is not checked: one that matches no tab, such as -1, leaves every tab drawn as
// unselected.
void TabBar::setSelectedIndex(int index)
{
    m_selected = index;
    update();
}

void TabBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TabBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

void TabBar::setBarStyle(Style style)
{
    m_style = style;
    update();
}

// The bar tint wins over the background colour, and the style counts only when neither is set.
QColor TabBar::effectiveBackground() const
{
    if (m_barTint.isValid())
        return m_barTint;
    if (m_background.isValid())
        return m_background;
    return m_style == Style::Black ? QColor(Qt::black) : QColor(247, 247, 247);
}

QRect TabBar::itemRect(int index) const
{
    const int count = qMax(1, int(m_items.size()));
    const int w = width() / count;
    // The last tab takes the pixels lost in the division: at width 320 three tabs get 106, 106 and
    // 108.
    return QRect(index * w, 0, index == count - 1 ? width() - index * w : w, height());
}

void TabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(rect(), effectiveBackground());
    painter.fillRect(QRect(0, 0, width(), 1), QColor(0, 0, 0, 60));
    for (int i = 0; i < m_items.size(); ++i) {
        TabBarItem *item = m_items.at(i);
        if (!item)
            continue;
        const bool selected = i == m_selected;
        const QRect box = itemRect(i);
        QImage image
            = selected && !item->selectedImage().isNull() ? item->selectedImage() : item->image();
        if (!image.isNull()) {
            QSizeF size = ImageView::pointSize(image);
            if (size.height() > 30)
                size = size * (30.0 / size.height());
            // Pictures are centred in a 30-point band that starts at y 4, so one 20 points high is
            // drawn from y 9.
            painter.drawImage(QRectF(box.center().x() - size.width() / 2,
                                     4 + (30 - size.height()) / 2, size.width(), size.height()),
                              image);
        }
        painter.setPen(item->titleColor(selected));
        painter.setFont(ViewHelpers::systemFont(10));
        painter.drawText(QRect(box.x(), box.bottom() - 14, box.width(), 12), Qt::AlignCenter,
                         item->title());
        if (!item->badgeValue().isEmpty()) {
            const QRectF badge(box.center().x() + 6, 2, 18, 18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 59, 48));
            painter.drawEllipse(badge);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, item->badgeValue());
        }
    }
}

void TabBar::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press keeps the mouse with this widget, so the release comes here too.
    event->accept();
}

void TabBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < m_items.size(); ++i) {
        if (itemRect(i).contains(event->position().toPoint())) {
            Q_EMIT itemTapped(i);
            return;
        }
    }
}

} // namespace platform
