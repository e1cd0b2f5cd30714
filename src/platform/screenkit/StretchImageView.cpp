#include "StretchImageView.h"

#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

StretchImageView::StretchImageView(QWidget *parent)
    : platform::View(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void StretchImageView::setImage(const QImage &image, int leftCap, int topCap)
{
    m_image = image;
    m_leftCap = leftCap;
    m_topCap = topCap;
    update();
}

void StretchImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF size = m_image.deviceIndependentSize();
    const int width = qRound(size.width());
    const int height = qRound(size.height());
    // The stretched part is the single point after each cap; a cap of 0 stretches the whole
    // picture along that direction.
    const int left = m_leftCap > 0 ? qMin(m_leftCap, width - 1) : 0;
    const int top = m_topCap > 0 ? qMin(m_topCap, height - 1) : 0;
    const int right = m_leftCap > 0 ? qMax(0, width - left - 1) : 0;
    const int bottom = m_topCap > 0 ? qMax(0, height - top - 1) : 0;
    const QMargins margins(left, top, right, bottom);
    // The source is read in its own pixels, so the caps are measured at the picture's scale.
    const qreal scale = m_image.devicePixelRatio();
    QImage source = m_image;
    source.setDevicePixelRatio(1);
    const QPixmap pixmap = QPixmap::fromImage(source);
    const QMargins sourceMargins(qRound(left * scale), qRound(top * scale), qRound(right * scale),
                                 qRound(bottom * scale));
    qDrawBorderPixmap(&painter, rect(), margins, pixmap, pixmap.rect(), sourceMargins);
}
