/*
 * Draws one list row and turns mouse presses on it into signals. The built-in labels and image
 * view are created on demand; creating one, changing the accessory or resizing the cell runs
 * layoutParts(), which shares out the width. Selection, highlight, background and separator are
 * stored values that paintEvent() reads, so their setters save them and request a repaint. A left
 * press highlights the cell and emits pressed(), and its release emits tapped() if the pointer is
 * still inside.
 */
#include "TableViewCell.h"

#include "ImageView.h"
#include "Label.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform {

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_identifier(reuseIdentifier)
    , m_style(style)
{
    resize(320, 44);
}

Label *TableViewCell::textLabel()
{
    if (!m_text) {
        m_text = new Label(this);
        m_text->setObjectName("textLabel");
        m_text->setFontSize(m_style == Style::Subtitle ? 17 : 17);
        m_text->show();
        layoutParts();
    }
    return m_text;
}

Label *TableViewCell::detailTextLabel()
{
    if (!m_detail) {
        m_detail = new Label(this);
        m_detail->setObjectName("detailTextLabel");
        m_detail->setFontSize(m_style == Style::Subtitle ? 12 : 17);
        m_detail->setTextColor(m_style == Style::Value1 ? QColor(142, 142, 147) : Qt::black);
        if (m_style == Style::Value1)
            m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // In the Default style callers still get a valid label, but it stays hidden and
        // layoutParts() gives it no place.
        m_detail->setVisible(m_style != Style::Default);
        layoutParts();
    }
    return m_detail;
}

ImageView *TableViewCell::imageView()
{
    if (!m_image) {
        m_image = new ImageView(this);
        m_image->setObjectName("imageView");
        m_image->setContentMode(ContentMode::ScaleAspectFit);
        m_image->show();
        layoutParts();
    }
    return m_image;
}

void TableViewCell::setAccessoryType(Accessory accessory)
{
    m_accessory = accessory;
    layoutParts();
    update();
}

void TableViewCell::setAccessoryView(QWidget *view)
{
    // The cell owns the old view, so replacing it deletes it; the check keeps a repeated call with
    // the same view from destroying it.
    if (m_accessoryView && m_accessoryView != view)
        delete m_accessoryView.data();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutParts();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    update();
}

// Writes the flags directly, so overrides of setSelected() and setHighlighted() do not run. With
// m_pressing cleared, a release that arrives after reuse emits no tapped().
void TableViewCell::prepareForReuse()
{
    m_selected = false;
    m_highlighted = false;
    m_pressing = false;
}

void TableViewCell::setSeparator(bool shown, const QColor &color, int inset)
{
    m_separator = shown;
    m_separatorColor = color;
    m_separatorInset = inset;
    update();
}

// Works inwards from 15-pixel margins: the accessory takes its share on the right, the image on
// the left, and the labels get the rest. A 320-pixel cell with a disclosure mark and no image has
// left 15 and right 285, so 270 pixels for text.
void TableViewCell::layoutParts()
{
    const int h = height();
    int left = 15;
    int right = width() - 15;
    if (m_accessoryView) {
        const QSize size = m_accessoryView->size();
        m_accessoryView->move(right - size.width(), (h - size.height()) / 2);
        right -= size.width() + 10;
    } else if (m_accessory != Accessory::None) {
        right -= 20;
    }
    if (m_image && !m_image->image().isNull()) {
        const QSizeF size = ImageView::pointSize(m_image->image());
        // Images shrink to the row height but are not enlarged, and the width follows in
        // proportion: 60 by 60 points in a 44-pixel row becomes 44 by 44.
        const int side = qMin(qRound(size.height()), h);
        m_image->setGeometry(left, (h - side) / 2,
                             qRound(size.width() * side / qMax<qreal>(1, size.height())), side);
        // QRect::right() is the last pixel inside, so 16 leaves a 15-pixel gap: an image 44 wide
        // at 15 ends at 58, and text starts at 74.
        left = m_image->geometry().right() + 16;
    } else if (m_image) {
        m_image->setGeometry(left, 0, 0, h);
    }
    const int width = qMax(0, right - left);
    // The two-label layouts apply once the detail label exists; until then the text label fills
    // the height. In a 44-pixel Subtitle row the text starts at y 1 and the detail at y 22.
    if (m_style == Style::Subtitle && m_detail) {
        if (m_text)
            m_text->setGeometry(left, h / 2 - 21, width, 21);
        m_detail->setGeometry(left, h / 2, width, 16);
    } else if (m_style == Style::Value1 && m_detail) {
        if (m_text)
            m_text->setGeometry(left, 0, width / 2, h);
        m_detail->setGeometry(left + width / 2, 0, width - width / 2, h);
    } else if (m_text) {
        m_text->setGeometry(left, 0, width, h);
    }
}

void TableViewCell::layoutSubviews() { }

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    layoutSubviews();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = m_background;
    if ((m_highlighted || m_selected) && m_selectionStyle != SelectionStyle::None)
        fill = QColor(217, 217, 217);
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);
    // An accessory view takes precedence over the drawn mark, matching the order in layoutParts().
    if (m_accessory == Accessory::DisclosureIndicator && !m_accessoryView) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(199, 199, 204), 2));
        const int x = width() - 22;
        const int y = height() / 2;
        painter.drawPolyline(QPolygon({QPoint(x, y - 6), QPoint(x + 6, y), QPoint(x, y + 6)}));
    } else if (m_accessory == Accessory::Checkmark && !m_accessoryView) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 122, 255), 2));
        const int x = width() - 28;
        const int y = height() / 2;
        painter.drawPolyline(QPolygon({QPoint(x, y), QPoint(x + 5, y + 5), QPoint(x + 13, y - 6)}));
    }
    if (m_separator)
        painter.fillRect(QRect(m_separatorInset, height() - 1, width() - m_separatorInset, 1),
                         m_separatorColor);
}

void TableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressing = true;
    setHighlighted(true);
    Q_EMIT pressed();
    event->accept();
}

void TableViewCell::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressing) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // State is reset before the signal, so slots see a cell that is no longer pressed. A release
    // outside the cell cancels the tap.
    m_pressing = false;
    setHighlighted(false);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
}

} // namespace platform
