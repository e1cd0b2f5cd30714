#include "Label.h"

#include "View.h"

#include <QPainter>

namespace platform {

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setFont(ViewHelpers::systemFont(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    applyPalette();
    // A phone label takes no touches: a title laid over a button leaves the button its taps.
    ViewHelpers::setUserInteractionEnabled(this, false);
}

Label::Label(const QRect &frame, QWidget *parent)
    : Label(parent)
{
    setGeometry(frame);
    if (parent)
        show();
}

void Label::applyPalette()
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_textColor);
    p.setColor(QPalette::Text, m_textColor);
    setPalette(p);
}

void Label::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyPalette();
}

void Label::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void Label::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void Label::setFontSize(qreal size, bool bold)
{
    setFont(ViewHelpers::systemFont(size, bold));
}

void Label::setNumberOfLines(int lines)
{
    m_lines = lines;
    setWordWrap(lines != 1);
}

QSize Label::sizeThatFits(int width) const
{
    const QFontMetrics metrics(font());
    if (m_lines == 1 || width <= 0)
        return metrics.size(Qt::TextSingleLine, text());
    const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                           Qt::TextWordWrap | int(alignment()), text());
    return box.size();
}

void Label::paintEvent(QPaintEvent *event)
{
    if (m_background.alpha() > 0) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    QLabel::paintEvent(event);
}

} // namespace platform
