/*
 * Lays out and paints a bar around one NavigationItem at a time. setItem() stores the item and
 * listens for its changes; a new item, a changed item, a resize or a new title style runs
 * relayout(), which hides what was placed before and places everything afresh. m_shown records the
 * item widgets placed, so the next pass knows what to hide. Looks are resolved on reading: the
 * bar's own value first, then the shared appearance(), then, for tint, title style and painted
 * background, a built-in default.
 */
#include "NavigationBar.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Label.h"
#include "NavigationItem.h"
#include "View.h"

#include <QPainter>
#include <QPainterPath>

namespace platform {

namespace {

constexpr int edgeMargin = 16;
constexpr int itemSpacing = 8;

// The 24 by 42 pixels at ratio 2 make a 12 by 21 point image, and the coordinates below are in
// points. The arrow's tip at x = 2.5 leaves 1 point free beside the 3-point pen.
QImage chevron(const QColor &color)
{
    QImage image(24, 42, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2.0);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({QPointF(10, 2.5), QPointF(2.5, 10.5), QPointF(10, 18.5)}));
    return image;
}

} // namespace

NavigationBar::Appearance &NavigationBar::appearance()
{
    // Writing to this struct tells no bar about it. The back button reads the tint in the
    // constructor and in setTintColor(), so set the shared tint before bars are built.
    static Appearance shared;
    return shared;
}

NavigationBar::NavigationBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName("navigationBar");
    m_back = new Button(this);
    m_back->setObjectName("backButton");
    m_back->setTitle(QStringLiteral("返回"));
    m_back->setTitleFont(ViewHelpers::systemFont(17));
    m_back->hide();
    connect(m_back, &Button::clicked, this, &NavigationBar::backRequested);
    // The header declares this as a plain QWidget; relayout() casts it to Label, so it must stay
    // one.
    m_plainTitle = new Label(this);
    m_plainTitle->setObjectName("navigationTitle");
    m_plainTitle->hide();
    updateBackButton();
}

void NavigationBar::setBarTintColor(const QColor &color)
{
    m_barTint = color;
    update();
}

QColor NavigationBar::barTintColor() const
{
    // May be invalid when neither the bar nor the shared look sets a colour. effectiveBackground()
    // and the hairline test in paintEvent() rely on that.
    return m_barTint.isValid() ? m_barTint : appearance().barTintColor;
}

void NavigationBar::setTintColor(const QColor &color)
{
    // Stored first, because both calls below read it back through tintColor().
    m_tint = color;
    updateBackButton();
    tintItems();
    update();
}

void NavigationBar::tintItems()
{
    if (!m_item)
        return;
    // Plain title items are drawn in the bar's tint (or their own colour), as the phone draws
    // them; a screen's own widgets keep their colours.
    const QList<BarButtonItem *> items
        = m_item->leftBarButtonItems() + m_item->rightBarButtonItems();
    for (BarButtonItem *item : items) {
        if (item->isSpace() || item->title().isEmpty())
            continue;
        if (auto *button = qobject_cast<Button *>(item->widget()))
            button->setTitleColor(item->titleColor().isValid() ? item->titleColor() : tintColor());
    }
}

QColor NavigationBar::tintColor() const
{
    if (m_tint.isValid())
        return m_tint;
    return appearance().tintColor.isValid() ? appearance().tintColor : QColor(0, 122, 255);
}

void NavigationBar::setTitleTextAttributes(const TitleTextAttributes &attributes)
{
    m_titleAttributes = attributes;
    relayout();
}

NavigationBar::TitleTextAttributes NavigationBar::titleTextAttributes() const
{
    // Taken as a whole: a bar's own attributes are never mixed with the shared font or colour.
    if (m_titleAttributes)
        return *m_titleAttributes;
    if (appearance().titleTextAttributes)
        return *appearance().titleTextAttributes;
    return {Qt::black, ViewHelpers::systemFont(17, true)};
}

void NavigationBar::setBackgroundImage(const QImage &image)
{
    m_background = image;
    update();
}

QImage NavigationBar::backgroundImage() const
{
    return m_background.isNull() ? appearance().backgroundImage : m_background;
}

QColor NavigationBar::effectiveBackground() const
{
    const QImage image = backgroundImage();
    // The middle pixel stands for the whole image; the null check comes first because a null image
    // has no pixel to read.
    if (!image.isNull())
        return image.pixelColor(image.width() / 2, image.height() / 2);
    const QColor tint = barTintColor();
    return tint.isValid() ? tint : QColor(247, 247, 247);
}

NavigationItem *NavigationBar::item() const
{
    return m_item.data();
}

void NavigationBar::setItem(NavigationItem *item, bool canGoBack)
{
    // Without this an earlier item would go on triggering relayout(), and setting the same item
    // twice would connect it twice.
    if (m_item)
        disconnect(m_item, nullptr, this, nullptr);
    for (const QPointer<QWidget> &widget : std::as_const(m_shown)) {
        if (widget)
            widget->hide();
    }
    m_shown.clear();
    m_item = item;
    m_canGoBack = canGoBack;
    if (m_item)
        connect(m_item, &NavigationItem::changed, this, &NavigationBar::relayout);
    relayout();
}

void NavigationBar::updateBackButton()
{
    // The colour is baked into the image, so each tint change needs a new chevron.
    m_back->setImage(chevron(tintColor()));
    m_back->setTitleColor(tintColor());
    m_back->setImageEdgeInsets(0, -4, 0, 4);
    // Measured when it shows: a bar without a way back (the first screen's) never lays its
    // title out, which spares start-up a font.
    if (!m_back->isHidden())
        fitBackButton();
}

void NavigationBar::fitBackButton()
{
    m_back->resize(m_back->sizeHint() + QSize(4, 10));
}

void NavigationBar::resizeEvent(QResizeEvent *)
{
    relayout();
}

void NavigationBar::relayout()
{
    // Item widgets can be destroyed between two passes, so the list holds QPointers and skips the
    // null ones.
    for (const QPointer<QWidget> &widget : std::as_const(m_shown)) {
        if (widget)
            widget->hide();
    }
    m_shown.clear();
    m_back->hide();
    m_plainTitle->hide();
    if (!m_item)
        return;
    tintItems();
    // Items sit in the bottom 44 points: a 64-point bar gives 20, leaving the status band free.
    const int top = height() - barHeight;
    // Gives a widget without a size its size hint, then centres it: with top at 20, a 30-point
    // widget lands at y = 27. Reparenting hides a widget, so show() has to follow it. The bar
    // becomes the widget's parent and it stays a child after being hidden.
    auto place = [&](QWidget *widget, int x) {
        widget->setParent(this);
        const QSize size = widget->size().isEmpty() ? widget->sizeHint() : widget->size();
        widget->setGeometry(x, top + (barHeight - size.height()) / 2, size.width(), size.height());
        widget->show();
        widget->raise();
        m_shown.append(widget);
    };

    int left = edgeMargin;
    const QList<BarButtonItem *> leftItems = m_item->leftBarButtonItems();
    // Any left item, even a space, takes the place of the back button.
    if (leftItems.isEmpty() && m_canGoBack && !m_item->hidesBackButton()) {
        fitBackButton();
        m_back->move(edgeMargin / 2, top + (barHeight - m_back->height()) / 2);
        m_back->show();
        left = m_back->geometry().right() + itemSpacing;
    }
    for (BarButtonItem *item : leftItems) {
        if (item->isSpace()) {
            left += item->spaceWidth();
            continue;
        }
        QWidget *widget = item->widget();
        place(widget, left);
        // Read after place(), which may just have given the widget its size.
        left += widget->width() + itemSpacing;
    }
    int right = width() - edgeMargin;
    // Runs from the right edge inward, so the first item ends up rightmost. In a 320-point bar a
    // 40-point item goes to x = 264, and the next one must end at 256.
    for (BarButtonItem *item : m_item->rightBarButtonItems()) {
        if (item->isSpace()) {
            right -= item->spaceWidth();
            continue;
        }
        QWidget *widget = item->widget();
        // Needed before place() because x is counted back from the item's right edge; the size
        // rule must match the one in place().
        const int w = widget->size().isEmpty() ? widget->sizeHint().width() : widget->width();
        place(widget, right - w);
        right -= w + itemSpacing;
    }
    if (QWidget *title = m_item->titleView()) {
        const QSize size = title->size().isEmpty() ? title->sizeHint() : title->size();
        // Centred on the bar without regard to the side items, unlike the plain title below.
        place(title, (width() - size.width()) / 2);
    } else if (!m_item->title().isEmpty()) {
        auto *label = static_cast<Label *>(m_plainTitle);
        const TitleTextAttributes attributes = titleTextAttributes();
        // The font and text must be set before sizeHint() measures them.
        label->setFont(attributes.font);
        label->setTextColor(attributes.color);
        label->setAlignment(Qt::AlignCenter);
        label->setText(m_item->title());
        // The wider side is reserved on both sides to keep the title centred. With width 320, left
        // 75 and right 256, the sides take 75 and 64, so a 200-point title gets 320 - 150 = 170
        // and is cut by the label. Crowded sides can make this negative, hence the qMax below.
        const int w = qMin(label->sizeHint().width(), width() - 2 * qMax(left, width() - right));
        label->setGeometry((width() - w) / 2, top, qMax(0, w), barHeight);
        label->show();
    }
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QImage image = backgroundImage();
    if (!image.isNull())
        painter.drawImage(QRectF(rect()), image);
    else
        painter.fillRect(rect(), effectiveBackground());
    // The hairline under a default bar.
    if (image.isNull() && !barTintColor().isValid())
        painter.fillRect(QRect(0, height() - 1, width(), 1), QColor(0, 0, 0, 50));
}

} // namespace platform
