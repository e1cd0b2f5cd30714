#pragma once

#include <QGraphicsEffect>
#include <QTransform>

// Gives a widget (with its children) the phone's layer transform and opacity: the picture of
// the widget is scaled and turned about its centre and faded, while its geometry, layout and
// touch area stay as they are. Idle (and free) while the transform is the identity and the
// opacity 1.
class ViewTransformEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit ViewTransformEffect(QObject *parent = nullptr);

    QTransform transform() const { return m_transform; }
    void setTransform(const QTransform &transform);
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QTransform aboutCentre(const QRectF &rect) const;
    void changed();

    QTransform m_transform;
    qreal m_opacity = 1;
};
