#include "View.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Overhang.h"
#include "RoundClip.h"
#include "ScrollView.h"
#include "TableViewCell.h"

#include <QGraphicsOpacityEffect>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace platform {

View::View(QWidget *parent)
    : QWidget(parent)
{
    // Children may stand out of a view: the overlays that show them follow every window.
    Overhang::install();
}

View::View(const QRect &frame, QWidget *parent)
    : View(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void View::setBackgroundColor(const QColor &color)
{
    m_background = color;
    updateOpaque();
    update();
}

void View::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    updateMask();
    updateOpaque();
    update();
}

void View::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = qMax<qreal>(0, width);
    m_borderColor = color;
    update();
}

void View::setClipsToBounds(bool clips)
{
    m_clips = clips;
    updateMask();
}

void View::setContents(const QImage &image, ContentMode mode)
{
    m_contents = image;
    m_contentsMode = mode;
    update();
}

void View::setBackgroundPattern(const QImage &image)
{
    m_pattern = image;
    update();
}

void View::setTapHandler(std::function<void()> handler)
{
    m_tapHandler = std::move(handler);
}

QPainterPath View::shape() const
{
    QPainterPath path;
    const QRectF r = QRectF(rect());
    if (m_cornerRadius > 0)
        path.addRoundedRect(r, m_cornerRadius, m_cornerRadius);
    else
        path.addRect(r);
    return path;
}

void View::updateMask()
{
    if (m_clips && m_cornerRadius > 0 && !rect().isEmpty())
        setMask(RoundClip::coverage(shape()));
    else
        clearMask();
}

void View::updateOpaque()
{
    // A plain view whose background is opaque and square covers all of its frame, so what
    // lies under it is not drawn first: a list scrolling over a white page draws its rows on
    // that white alone, not through every layer down to the window. Views of other classes
    // draw in their own ways and are drawn over what lies under them.
    const bool covers = metaObject() == &View::staticMetaObject && m_background.alpha() == 255
        && m_cornerRadius == 0;
    if (testAttribute(Qt::WA_OpaquePaintEvent) != covers)
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
}

void View::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateMask();
}

void View::paintEvent(QPaintEvent *)
{
    if (m_background.alpha() == 0 && m_borderWidth <= 0 && m_contents.isNull()
        && m_pattern.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
    const QPainterPath path = shape();
    if (m_background.alpha() > 0) {
        if (m_cornerRadius > 0)
            painter.fillPath(path, m_background);
        else
            painter.fillRect(rect(), m_background);
    }
    if (!m_pattern.isNull())
        painter.fillPath(path, QBrush(m_pattern));
    if (!m_contents.isNull()) {
        painter.save();
        RoundClip::clip(painter, path);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            ImageView::targetRect(ImageView::pointSize(m_contents), QRectF(rect()), m_contentsMode),
            m_contents);
        painter.restore();
    }
    if (m_borderWidth > 0) {
        // The phone draws the border inside the bounds.
        const qreal half = m_borderWidth / 2;
        const QRectF inner = QRectF(rect()).adjusted(half, half, -half, -half);
        const qreal r = qMax<qreal>(0, m_cornerRadius - half);
        painter.setPen(QPen(m_borderColor, m_borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, r, r);
    }
}

void View::mousePressEvent(QMouseEvent *event)
{
    if (!m_tapHandler && !isSignalConnected(QMetaMethod::fromSignal(&View::tapped))) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void View::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    if (!rect().contains(event->position().toPoint()))
        return;
    if (m_tapHandler) {
        auto handler = m_tapHandler;
        handler();
    }
    Q_EMIT tapped();
}

namespace ViewHelpers {

void setAlpha(QWidget *view, qreal alpha)
{
    alpha = qBound<qreal>(0, alpha, 1);
    view->setProperty("velmoraAlpha", alpha);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (alpha >= 1) {
        if (effect)
            view->setGraphicsEffect(nullptr);
    } else {
        if (!effect) {
            effect = new QGraphicsOpacityEffect(view);
            view->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha);
    }
    // A view the phone considers invisible (alpha below 0.01) takes no touches.
    const bool interactive = view->property("velmoraNoInteraction").toBool() == false;
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !interactive || alpha < 0.01);
}

qreal alpha(const QWidget *view)
{
    const QVariant value = view->property("velmoraAlpha");
    return value.isValid() ? value.toReal() : 1.0;
}

void setUserInteractionEnabled(QWidget *view, bool enabled)
{
    view->setProperty("velmoraNoInteraction", !enabled);
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled || alpha(view) < 0.01);
}

bool isUserInteractionEnabled(const QWidget *view)
{
    return !view->property("velmoraNoInteraction").toBool();
}

void setTag(QWidget *view, int tag)
{
    view->setProperty("velmoraTag", tag);
}

int tag(const QWidget *view)
{
    return view->property("velmoraTag").toInt();
}

QWidget *viewWithTag(QWidget *root, int wanted)
{
    if (!root)
        return nullptr;
    if (tag(root) == wanted)
        return root;
    for (QObject *child : root->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = viewWithTag(widget, wanted))
                return found;
        }
    }
    return nullptr;
}

void setBackgroundColor(QWidget *view, const QColor &color)
{
    if (auto *plain = qobject_cast<View *>(view))
        plain->setBackgroundColor(color);
    else if (auto *label = qobject_cast<Label *>(view))
        label->setBackgroundColor(color);
    else if (auto *button = qobject_cast<Button *>(view))
        button->setBackgroundColor(color);
    else if (auto *scroll = qobject_cast<ScrollView *>(view))
        scroll->setBackgroundColor(color);
    else if (auto *cell = qobject_cast<TableViewCell *>(view))
        cell->setBackgroundColor(color);
    else if (view) {
        QPalette palette = view->palette();
        palette.setColor(QPalette::Window, color);
        view->setPalette(palette);
        view->setAutoFillBackground(color.alpha() > 0);
    }
}

void removeFromSuperview(QWidget *view)
{
    if (!view)
        return;
    view->hide();
    view->setParent(nullptr);
    view->deleteLater();
}

QFont systemFont(qreal size, bool bold)
{
    // The phone's face has Helvetica's metrics: Liberation Sans (or Nimbus Sans) takes the
    // same room for Latin text, where the machine's default sans face is far wider and cuts
    // titles the phone shows whole. Chinese, which neither has, comes from Noto Sans CJK SC
    // rather than whatever face fontconfig would pick per character.
    static const QStringList families {QStringLiteral("Liberation Sans"),
                                       QStringLiteral("Nimbus Sans"),
                                       QStringLiteral("Noto Sans CJK SC")};
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(qMax(1, qRound(size)));
    font.setBold(bold);
    return font;
}

} // namespace ViewHelpers

} // namespace platform
