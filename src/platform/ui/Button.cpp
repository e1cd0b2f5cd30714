/*
 * Draws a button whose picture, background, title and title colour can each differ by state. The
 * setters fill one table per property, keyed by state, and request a repaint; currentState()
 * derives the state from the enabled, down and selected flags, and lookup() picks the entry or its
 * fallback. imageRect() and titleRect() place the content from those current values, and
 * paintEvent() layers background, picture, title, pressed shade and border, in that order.
 */
#include "Button.h"

#include "ImageView.h"
#include "RoundClip.h"
#include "View.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

Button::Button(QWidget *parent)
    : QAbstractButton(parent)
    , m_titleFont(ViewHelpers::systemFont(15))
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

Button::Button(const QRect &frame, QWidget *parent)
    : Button(parent)
{
    setGeometry(frame);
    // A child added to a parent that is already visible stays hidden until it is shown.
    if (parent)
        show();
}

void Button::setImage(const QImage &image, State state)
{
    m_images.insert(state, image);
    update();
}

void Button::setBackgroundImage(const QImage &image, State state)
{
    m_backgrounds.insert(state, image);
    update();
}

void Button::setTitle(const QString &title, State state)
{
    m_titles.insert(state, title);
    // Keeps the base class's text() equal to the normal title; titles for other states live only
    // in the table.
    if (state == Normal)
        setText(title);
    update();
}

void Button::setTitleColor(const QColor &color, State state)
{
    m_titleColors.insert(state, color);
    update();
}

QColor Button::titleColor(State state) const
{
    // Only the normal state has a default; for another state an invalid colour means none was set.
    return m_titleColors.value(state, state == Normal ? QColor(Qt::white) : QColor());
}

void Button::setTitleFont(const QFont &font)
{
    m_titleFont = font;
    update();
}

void Button::setImageEdgeInsets(qreal top, qreal left, qreal bottom, qreal right)
{
    // The arguments come as top, left, bottom, right, while QMarginsF takes left, top, right,
    // bottom.
    m_imageInsets = QMarginsF(left, top, right, bottom);
    update();
}

void Button::setTitleEdgeInsets(qreal top, qreal left, qreal bottom, qreal right)
{
    m_titleInsets = QMarginsF(left, top, right, bottom);
    update();
}

void Button::setContentHorizontalAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped. With neither left nor right set, the layout centres the content.
    m_hAlign = alignment & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void Button::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Button::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Button::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

Button::State Button::currentState() const
{
    // Disabled wins over selected, so a disabled selected button uses the disabled entries.
    if (!isEnabled())
        return Disabled;
    if (isDown())
        return m_selected ? State(Selected | Highlighted) : Highlighted;
    return m_selected ? Selected : Normal;
}

// Tries the exact state, then Selected if the state includes it, then Normal. A selected button
// being pressed thus keeps its selected picture, while a plain pressed one goes straight to
// Normal. With no entry at all the result is a null image, an empty string or an invalid colour.
template<typename T> T Button::lookup(const QHash<int, T> &table) const
{
    const State state = currentState();
    auto it = table.find(state);
    if (it != table.end())
        return it.value();
    // A selected button being pressed falls back to its selected look, then to normal.
    if ((state & Selected) && table.contains(Selected))
        return table.value(Selected);
    return table.value(Normal);
}

QImage Button::currentImage() const
{
    return lookup(m_images);
}

QImage Button::currentBackgroundImage() const
{
    return lookup(m_backgrounds);
}

QString Button::currentTitle() const
{
    return lookup(m_titles);
}

QColor Button::currentTitleColor() const
{
    const QColor color = lookup(m_titleColors);
    return color.isValid() ? color : QColor(Qt::white);
}

QSizeF Button::imageSize() const
{
    const QImage image = currentImage();
    return image.isNull() ? QSizeF(0, 0) : ImageView::pointSize(image);
}

QSizeF Button::titleSize() const
{
    const QString title = currentTitle();
    if (title.isEmpty())
        return QSizeF(0, 0);
    return QFontMetricsF(m_titleFont).size(Qt::TextSingleLine, title);
}

QRectF Button::contentRect() const
{
    return QRectF(rect());
}

// Image and title sit side by side as one group aligned in the content rectangle; each is
// then moved by its own insets, as the phone lays out its buttons.
QRectF Button::imageRect() const
{
    QSizeF image = imageSize();
    if (image.isEmpty())
        return {};
    const QSizeF title = titleSize();
    const QRectF box = contentRect().marginsRemoved(m_imageInsets);
    // A picture too large for the box shrinks in proportion: 60 x 40 in a box of 30 x 30 gives f =
    // 0.5 and a size of 30 x 20. Smaller pictures are not enlarged.
    if (image.width() > box.width() || image.height() > box.height()) {
        const qreal f = qMin(box.width() / image.width(), box.height() / image.height());
        // Insets larger than the button make the box negative; the bound turns that into an empty
        // size.
        image = image * qMax<qreal>(0, f);
    }
    const qreal group = image.width() + title.width();
    // In a button 100 wide, a picture of 20 and a title of 40 form a group of 60, so the picture
    // starts at 20 and the title at 40.
    qreal x = box.left() + (box.width() - group) / 2;
    if (m_hAlign & Qt::AlignLeft)
        x = box.left();
    else if (m_hAlign & Qt::AlignRight)
        x = box.right() - group;
    const qreal y = box.top() + (box.height() - image.height()) / 2;
    return QRectF(QPointF(x, y), image);
}

QRectF Button::titleRect() const
{
    const QSizeF title = titleSize();
    if (title.isEmpty())
        return {};
    const QSizeF image = imageSize();
    // Starts again from the full rectangle, so image insets don't move the title. A centred title
    // shifts by half an inset: a left inset of 10 moves it by 5.
    const QRectF box = contentRect().marginsRemoved(m_titleInsets);
    // The picture keeps its width and the title gives way; paintEvent() shortens the text to what
    // is left.
    const qreal width = qMin(title.width(), qMax<qreal>(0, box.width() - image.width()));
    const qreal group = image.width() + width;
    qreal x = box.left() + (box.width() - group) / 2;
    if (m_hAlign & Qt::AlignLeft)
        x = box.left();
    else if (m_hAlign & Qt::AlignRight)
        x = box.right() - group;
    const qreal y = box.top() + (box.height() - title.height()) / 2;
    return QRectF(x + image.width(), y, width, title.height());
}

QSize Button::sizeHint() const
{
    const QSizeF image = imageSize();
    const QSizeF title = titleSize();
    // Insets are not counted, and a button without content still asks for 1 x 1.
    return QSizeF(image.width() + title.width(), qMax(image.height(), title.height()))
        .toSize()
        .expandedTo(QSize(1, 1));
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    // Has to come before any drawing, as a clip affects only what is painted after it.
    if (m_cornerRadius > 0)
        RoundClip::clip(painter, shape);
    if (m_background.alpha() > 0)
        painter.fillPath(shape, m_background);
    const State state = currentState();
    const QImage background = currentBackgroundImage();
    if (!background.isNull())
        painter.drawImage(QRectF(rect()), background);
    const QImage image = currentImage();
    if (!image.isNull()) {
        // Without a picture of its own for the state, a pressed or disabled button dims.
        const bool own = m_images.contains(state);
        // Only the disabled state fades the picture here; a pressed one is darkened by the shade
        // further down.
        painter.setOpacity(!own && state == Disabled ? 0.5 : 1.0);
        painter.drawImage(imageRect(), image);
        painter.setOpacity(1.0);
    }
    const QString title = currentTitle();
    if (!title.isEmpty()) {
        painter.setFont(m_titleFont);
        QColor color = currentTitleColor();
        // A pressed title without a colour of its own keeps its hue at 60 percent of its opacity.
        if (!m_titleColors.contains(state) && (state & Highlighted))
            color.setAlphaF(color.alphaF() * 0.6);
        painter.setPen(color);
        // The extra 0.5 keeps a title that just fits from being shortened through rounding.
        const QString shown = QFontMetricsF(m_titleFont)
                                  .elidedText(title, Qt::ElideMiddle, titleRect().width() + 0.5);
        painter.drawText(titleRect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // Shades the whole shape only when neither picture nor background has an entry for the pressed
    // state. A button with just a title gets no shade, only the fainter text.
    if ((state & Highlighted) && !m_images.contains(state) && !m_backgrounds.contains(state)
        && (!image.isNull() || !background.isNull()))
        painter.fillPath(shape, QColor(0, 0, 0, 60));
    if (m_borderWidth > 0) {
        // A pen is centred on its path, so the path moves in by half the width to keep the stroke
        // inside the widget. Width 2 and radius 8 give a path inset by 1 with radius 7, whose
        // outer edge again has radius 8.
        const qreal half = m_borderWidth / 2;
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half),
                                qMax<qreal>(0, m_cornerRadius - half),
                                qMax<qreal>(0, m_cornerRadius - half));
    }
}

} // namespace platform
