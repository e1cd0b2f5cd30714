/*
 * Paints a progress gauge in layers: paintEvent() lays down the background disc, the progress, a
 * smaller centre disc and the text, and later discs cover part of earlier ones, so the order
 * matters. The percent is stored unchecked; inRange() decides how the sector, the text, its colour
 * and its size treat a value outside 0 to 1.
 */
#include "jindutiao.h"

#include <QPainter>
#include <cmath>

jindutiao::jindutiao(QWidget *parent)
    : jindutiao(QRect(), parent)
{ }

jindutiao::jindutiao(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setObjectName("jindutiao");
    // The delegating constructor passes a null rectangle, which counts as invalid and becomes size
    // 0 x 0 at its corner.
    setGeometry(frame.isValid() ? frame : QRect(frame.topLeft(), QSize(0, 0)));
}

void jindutiao::setPercent(float percent)
{
    m_percent = percent;
    update();
}

bool jindutiao::inRange() const
{
    // NaN fails both comparisons and counts as out of range.
    return m_percent >= 0 && m_percent <= 1;
}

QString jindutiao::labelText() const
{
    if (!inRange())
        return {};
    // Exactly 1 is taken out first, or it would read "100.00%"; 0.256 reads "25.60%".
    if (m_percent == 1)
        return "100%";
    const float product = m_percent * 100.0f;
    return QString::asprintf("%0.2f%%", double(product));
}

QColor jindutiao::labelColor() const
{
    if (!inRange())
        return QColor(0, 0, 255);
    return m_percent == 1 ? m_arcFinishColor : m_arcUnfinishColor;
}

int jindutiao::labelFontSize() const
{
    return inRange() && m_percent < 1 ? 13 : 14;
}

void jindutiao::disc(QPainter &painter, qreal radius, const QColor &color)
{
    // rect().width() is needed here, as a plain width() would give the rim thickness.
    const QPointF centre(rect().width() / 2.0, rect().height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(centre, radius, radius);
}

void jindutiao::addArcBackColor(QPainter &painter)
{
    disc(painter, rect().height(), m_arcBackColor);
}

void jindutiao::drawArc(QPainter &painter)
{
    // Nothing at 0, above 1, below 0 or for a value that is not a number.
    if (!inRange() || m_percent == 0)
        return;
    if (m_percent == 1) {
        disc(painter, rect().height(), m_arcFinishColor);
        return;
    }
    // For a 200 x 100 widget the box is a 200 x 200 square at (0, 0), centred on (100, 100) like
    // the discs.
    const qreal h = rect().height();
    const QRectF box(rect().width() / 2.0 - h, 0, 2 * h, 2 * h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_arcUnfinishColor);
    // Clockwise on screen from 3 o'clock; Qt counts sixteenths of a degree anticlockwise.
    painter.drawPie(box, 0, -qRound(double(m_percent) * 360 * 16));
}

void jindutiao::addCenterBack(QPainter &painter)
{
    // At height 100 an unset rim gives a centre disc of radius 95.
    const float rim = m_width == 0 ? 5 : m_width;
    disc(painter, rect().height() - rim, m_centerColor);
}

void jindutiao::addCenterLabel(QPainter &painter)
{
    const int size = labelFontSize();
    QFont font;
    font.setPixelSize(size);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(labelColor());
    const QRectF box(5, rect().height() + 30, rect().width() - 10, size);
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, labelText());
}

void jindutiao::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    addArcBackColor(painter);
    drawArc(painter);
    addCenterBack(painter);
    addCenterLabel(painter);
}
