/*
 * Keeps a ring, a hidden thumb and an optional label in step with one percentage. setPercent()
 * passes a fraction to the ring and moves the thumb at once, while the label waits for a posted
 * layout event; a resize lays out the label too.
 */
#include "QuanBar.h"

#include "QuanBarPercentLayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <cmath>

QuanBar::QuanBar(QWidget *parent)
    : QuanBar(QRect(), parent)
{ }

QuanBar::QuanBar(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setObjectName("QuanBar");
    // An invalid frame becomes an empty one at the same corner.
    setGeometry(frame.isValid() ? frame : QRect(frame.topLeft(), QSize(0, 0)));
    setup();
}

void QuanBar::setup()
{
    m_thumbLayer = new QWidget(this);
    m_thumbLayer->setObjectName("thumbLayer");
    m_thumbLayer->setAutoFillBackground(true);
    m_thumbLayer->setPalette(QPalette(Qt::white));
    m_thumbLayer->setGeometry(int(width() / 2.0 - m_thumb.width() / 2.0), 0, m_thumb.width(),
                              m_thumb.height());
    m_thumbLayer->hide();
    m_percentLayer = new QuanBarPercentLayer(this);
    m_percentLayer->setPercent1(0);
    m_percentLayer->setGeometry(rect());
    m_percentLayer->update();
    // The thumb lies above the ring.
    m_thumbLayer->raise();
}

void QuanBar::setPercent(int percent, bool animated)
{
    Q_UNUSED(animated);
    double f = percent / 100.0;
    if (!(f > 0))
        f = 0;
    if (f > 1)
        f = 1;
    // The label's number and the ring's fraction are clamped separately but agree: 150 gives 100
    // and 1.0, -5 gives 0 and 0.0.
    m_percent = qBound(0, percent, 100);
    m_percentLayer->setPercent1(f);
    // The label follows at the next layout pass, as any layout does.
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    m_percentLayer->update();
    // Zero percent points straight up and growth runs clockwise: 25 gives angle 0, three o'clock.
    moveThumbToPosition(f * 2 * M_PI - M_PI / 2);
}

void QuanBar::moveThumbToPosition(double angle)
{
    const QRect before = m_thumbLayer->geometry();
    // With y pointing down, angle 0 in a 200 x 200 bar puts the centre at (175, 100).
    const QPointF centre(width() / 2.0 + thumbRadius * std::cos(angle),
                         height() / 2.0 + thumbRadius * std::sin(angle));
    QRectF moved(QPointF(), QSizeF(before.size()));
    moved.moveCenter(centre);
    m_thumbLayer->setGeometry(moved.toRect());
    qDebug() << "thumb" << before << "angle" << angle << "to" << m_thumbLayer->geometry();
}

void QuanBar::layoutSubviews()
{
    if (QLabel *label = m_percentLabel) {
        label->setText(QString("%1%").arg(m_percent));
        // Uses the label's present size and its parent's coordinates, so it is centred when the
        // label is a child of the bar.
        label->move(int(width() / 2.0 - label->width() / 2.0),
                    int(height() / 2.0 - label->height() / 2.0));
    }
}

bool QuanBar::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        layoutSubviews();
    return QWidget::event(event);
}

void QuanBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}
