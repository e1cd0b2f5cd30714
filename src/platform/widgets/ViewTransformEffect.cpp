/*
 * Paints a widget's picture scaled, turned and faded. Both setters end in changed(), which
 * switches the effect on or off and asks for a repaint. draw() and boundingRectFor() both use
 * aboutCentre(), so the painted picture and the reported area follow the same mapping.
 */
#include "ViewTransformEffect.h"

#include <QPainter>

ViewTransformEffect::ViewTransformEffect(QObject *parent)
    : QGraphicsEffect(parent)
{
    setEnabled(false);
}

void ViewTransformEffect::setTransform(const QTransform &transform)
{
    m_transform = transform;
    changed();
}

void ViewTransformEffect::setOpacity(qreal opacity)
{
    m_opacity = qBound<qreal>(0, opacity, 1);
    changed();
}

void ViewTransformEffect::changed()
{
    setEnabled(!m_transform.isIdentity() || m_opacity < 1);
    updateBoundingRect();
    update();
}

QTransform ViewTransformEffect::aboutCentre(const QRectF &rect) const
{
    const QPointF c = rect.center();
    // The leftmost factor applies first: centre to the origin, transform, centre back. Scaling a
    // 100 x 40 rect at (0, 0) by 0.5 gives 50 x 20 at (25, 10).
    return QTransform::fromTranslate(-c.x(), -c.y()) * m_transform
        * QTransform::fromTranslate(c.x(), c.y());
}

QRectF ViewTransformEffect::boundingRectFor(const QRectF &rect) const
{
    return aboutCentre(rect).mapRect(rect);
}

void ViewTransformEffect::draw(QPainter *painter)
{
    if (m_opacity <= 0)
        return;
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (pixmap.isNull())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setWorldTransform(aboutCentre(sourceBoundingRect(Qt::LogicalCoordinates)), true);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}
