/*
 * Lays a box with an indicator and up to two labels over a view and fades it in and out. Setters
 * that affect size go through relayout(), which computes m_box and m_indicator for paintEvent() to
 * draw and places the child widgets itself. show() and hide() share m_animation and m_opacity, so
 * either can take over from a fade in progress, and hiding ends in done(). An event filter on the
 * covered view and its other children keeps the overlay's size and stacking right.
 */
#include "ProgressHUD.h"

#include "Animation.h"
#include "Label.h"
#include "View.h"

#include "platform/core/Clock.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

namespace platform {

namespace {
constexpr int margin = 20;
constexpr int padding = 4;
constexpr int indicatorSize = 37;
} // namespace

ProgressHUD::ProgressHUD(QWidget *view)
    : QWidget(view)
{
    setObjectName("progressHUD");
    m_label = new Label(this);
    m_label->setObjectName("hudLabel");
    m_label->setFont(ViewHelpers::systemFont(16, true));
    m_label->setTextColor(Qt::white);
    m_label->setAlignment(Qt::AlignCenter);
    m_details = new Label(this);
    m_details->setObjectName("hudDetailsLabel");
    m_details->setFont(ViewHelpers::systemFont(12, true));
    m_details->setTextColor(Qt::white);
    m_details->setAlignment(Qt::AlignCenter);
    m_details->setNumberOfLines(0);
    m_delay = new Timer(this);
    m_delay->setSingleShot(true);
    // The timer carries no argument, so the delayed hide() leaves its animated choice in
    // m_delayAnimated for this call.
    connect(m_delay, &Timer::timeout, this, [this] { hide(m_delayAnimated); });
    if (view) {
        view->installEventFilter(this);
        setGeometry(view->rect());
    }
    // The base method is named in full because the class's own hide() overloads cover it. Hiding
    // explicitly also keeps the overlay unseen when its parent is shown later.
    QWidget::hide();
    relayout();
}

ProgressHUD *ProgressHUD::showHUDAddedTo(QWidget *view, bool animated)
{
    auto *hud = new ProgressHUD(view);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(animated);
    return hud;
}

QList<ProgressHUD *> ProgressHUD::allHUDsForView(QWidget *view)
{
    if (!view)
        return {};
    return view->findChildren<ProgressHUD *>(Qt::FindDirectChildrenOnly);
}

bool ProgressHUD::hideHUDForView(QWidget *view, bool animated)
{
    const QList<ProgressHUD *> huds = allHUDsForView(view);
    // Qt keeps child widgets in stacking order, so walking backwards meets the topmost first.
    // Overlays already fading out are no longer showing and are passed over, so a second call
    // reaches the one beneath.
    for (auto it = huds.crbegin(); it != huds.crend(); ++it) {
        if ((*it)->isShowing()) {
            (*it)->setRemoveFromSuperViewOnHide(true);
            (*it)->hide(animated);
            return true;
        }
    }
    return false;
}

void ProgressHUD::setMode(Mode mode)
{
    m_mode = mode;
    relayout();
}

void ProgressHUD::setLabelText(const QString &text)
{
    m_label->setText(text);
    relayout();
}

QString ProgressHUD::labelText() const
{
    return m_label->text();
}

void ProgressHUD::setLabelFont(const QFont &font)
{
    m_label->setFont(font);
    relayout();
}

QFont ProgressHUD::labelFont() const
{
    return m_label->font();
}

void ProgressHUD::setDetailsLabelText(const QString &text)
{
    m_details->setText(text);
    relayout();
}

QString ProgressHUD::detailsLabelText() const
{
    return m_details->text();
}

void ProgressHUD::setDetailsLabelFont(const QFont &font)
{
    m_details->setFont(font);
    relayout();
}

QFont ProgressHUD::detailsLabelFont() const
{
    return m_details->font();
}

void ProgressHUD::setCustomView(QWidget *view)
{
    // The previous custom view is deleted, as the overlay owns it, but setting the same view again
    // must not destroy it.
    if (m_custom && m_custom != view)
        delete m_custom.data();
    m_custom = view;
    if (view)
        view->setParent(this);
    relayout();
}

void ProgressHUD::setDimBackground(bool dim)
{
    m_dim = dim;
    update();
}

// Measures the indicator and labels, derives the centred box from them, then places everything
// from the top down. It must run after any change of text, font, mode, custom view or overlay
// size, because painting uses the stored rectangles.
void ProgressHUD::relayout()
{
    // Four margins are taken off: one outside and one inside the box on each side. An overlay 320
    // wide leaves 240 for text; a very narrow one leaves 0 rather than a negative width.
    const int maxWidth = qMax(0, width() - 4 * margin);
    QSize indicator;
    if (m_mode == Mode::Indeterminate)
        indicator = QSize(indicatorSize, indicatorSize);
    else if (m_mode == Mode::CustomView && m_custom)
        indicator = m_custom->size().isEmpty() ? m_custom->sizeHint() : m_custom->size();
    if (m_custom)
        m_custom->setVisible(m_mode == Mode::CustomView);

    const bool hasLabel = !m_label->text().isEmpty();
    const bool hasDetails = !m_details->text().isEmpty();
    // The main label stays on one line and is cut to maxWidth; the 1000 merely leaves its height
    // practically unbounded. An absent label has an invalid size, whose width of -1 never wins the
    // maximum below.
    const QSize label = hasLabel ? QFontMetrics(m_label->font())
                                       .size(Qt::TextSingleLine, m_label->text())
                                       .boundedTo(QSize(maxWidth, 1000))
                                 : QSize();
    const QSize details = hasDetails ? m_details->sizeThatFits(maxWidth).boundedTo(
                              QSize(maxWidth, qMax(0, height() - 4 * margin)))
                                     : QSize();
    int contentWidth = qMax(indicator.width(), qMax(label.width(), details.width()));
    int contentHeight = indicator.height();
    if (hasLabel)
        contentHeight += (contentHeight > 0 ? padding : 0) + label.height();
    if (hasDetails)
        contentHeight += (contentHeight > 0 ? padding : 0) + details.height();
    QSize box(contentWidth + 2 * margin, contentHeight + 2 * margin);
    // A box is at least as tall as it is wide when it shows an indicator, as the phone's.
    if (indicator.isValid() && !indicator.isEmpty())
        box.setWidth(qMax(box.width(), box.height()));
    m_box = QRect((width() - box.width()) / 2, (height() - box.height()) / 2, box.width(),
                  box.height());
    int y = m_box.y() + margin;
    if (!indicator.isEmpty()) {
        m_indicator = QRect(m_box.center().x() - indicator.width() / 2, y, indicator.width(),
                            indicator.height());
        if (m_mode == Mode::CustomView && m_custom)
            m_custom->setGeometry(m_indicator);
        y += indicator.height() + padding;
    } else {
        m_indicator = QRect();
    }
    m_label->setVisible(hasLabel);
    if (hasLabel) {
        m_label->setGeometry(m_box.x() + margin, y, m_box.width() - 2 * margin, label.height());
        y += label.height() + padding;
    }
    m_details->setVisible(hasDetails);
    if (hasDetails)
        m_details->setGeometry(m_box.x() + margin, y, m_box.width() - 2 * margin, details.height());
    update();
}

// Besides the covered view, this receives events of the siblings that show() registered. Other
// overlays are left out of the raising, since two that watch each other could keep raising
// themselves in turn.
bool ProgressHUD::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        relayout();
    }
    // Added last, the overlay lies above the views beside it while it shows, even when one of
    // them (an input bar) is brought up meanwhile.
    if (event->type() == QEvent::ZOrderChange && m_showing && watched != this
        && watched->parent() == parent() && !qobject_cast<ProgressHUD *>(watched))
        raise();
    return QWidget::eventFilter(watched, event);
}

void ProgressHUD::mousePressEvent(QMouseEvent *event)
{
    // The overlay takes the touches of the view it covers.
    event->accept();
}

void ProgressHUD::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    // At full opacity the effect is removed, not set to 1, because a graphics effect makes Qt
    // render the widget through an offscreen pixmap. setGraphicsEffect() deletes the old effect
    // itself.
    if (opacity >= 1) {
        if (effect)
            setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}

void ProgressHUD::show(bool animated)
{
    // A delayed hide left from an earlier use must not close the overlay that is being shown now.
    m_delay->stop();
    if (m_animation)
        m_animation->cancel();
    m_showing = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    relayout();
    QWidget::show();
    raise();
    if (QWidget *view = parentWidget()) {
        // Siblings are registered on every show, so those added since the last one are included;
        // one added while the overlay is up is not watched until the next show. Installing the
        // same filter again does not double it.
        for (QObject *sibling : view->children()) {
            if (sibling != this && sibling->isWidgetType())
                sibling->installEventFilter(this);
        }
    }
    if (!animated) {
        setOpacity(1);
        return;
    }
    setOpacity(0);
    // The guarded pointer keeps the step from touching an overlay that has been deleted meanwhile.
    QPointer<ProgressHUD> self(this);
    m_animation = Animation::start(this, fadeMs, [self](qreal t) {
        if (self)
            self->setOpacity(t);
    });
}

void ProgressHUD::hide(bool animated)
{
    m_delay->stop();
    if (m_animation)
        m_animation->cancel();
    if (!m_showing)
        return;
    m_showing = false;
    if (!animated) {
        done();
        return;
    }
    // The fade starts from the opacity reached so far, so cutting a fade-in short causes no jump:
    // from 0.4 it passes 0.2 halfway and ends at 0.
    const qreal start = m_opacity;
    QPointer<ProgressHUD> self(this);
    m_animation = Animation::start(
        this, fadeMs,
        [self, start](qreal t) {
            if (self)
                self->setOpacity(start * (1 - t));
        },
        [self] {
            if (self)
                self->done();
        });
}

void ProgressHUD::hide(bool animated, double delay)
{
    m_delayAnimated = animated;
    // Seconds become whole milliseconds, so 1.5 gives 1500; a negative delay counts as 0.
    m_delay->start(qMax(0, qRound(delay * 1000)));
}

// The order matters: opacity is restored for a later show, then listeners are told while the
// overlay still exists, and removal comes last because it gives the object up.
void ProgressHUD::done()
{
    QWidget::hide();
    setOpacity(1);
    Q_EMIT wasHidden();
    if (m_removeOnHide)
        ViewHelpers::removeFromSuperview(this);
}

void ProgressHUD::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dim) {
        // The middle stays clear and the edges darken. For a 320 by 480 overlay the radius is 480
        // / 1.5 = 320, and a corner about 288 from the centre gets an alpha of about 171.
        QRadialGradient gradient(QRectF(rect()).center(), qMax(width(), height()) / 1.5);
        gradient.setColorAt(0, QColor(0, 0, 0, 0));
        gradient.setColorAt(1, QColor(0, 0, 0, 190));
        painter.fillRect(rect(), gradient);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 204));
    painter.drawRoundedRect(QRectF(m_box), 10, 10);
    if (m_mode == Mode::Indeterminate && !m_indicator.isEmpty()) {
        const QPointF c = QRectF(m_indicator).center();
        for (int i = 0; i < 12; ++i) {
            QColor color = Qt::white;
            // Twelve spokes stand 30 degrees apart, with alpha rising evenly from 0.2 for the
            // first to 1 for the last. They end 17 from the centre, and the round cap of the
            // 3-wide pen adds 1.5, which just fills the 37-point square.
            color.setAlphaF(0.2 + 0.8 * i / 11.0);
            painter.setPen(QPen(color, 3, Qt::SolidLine, Qt::RoundCap));
            const qreal a = i * M_PI / 6;
            painter.drawLine(c + QPointF(qCos(a), qSin(a)) * 9, c + QPointF(qCos(a), qSin(a)) * 17);
        }
    }
}

} // namespace platform
