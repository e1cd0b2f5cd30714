/*
 * Lays out and paints the label's text from its own cached lines, leaving QLabel to store the
 * text, font and alignment and to size wrapped text. lines() compares text, font, size and line
 * limit with the cache and calls layOutLines() only when one of them differs. Painting,
 * visibleLines() and textRect() read that same cache, so the lines reported are the lines drawn.
 * Colours, corner radius and alignment stay out of the cache because they do not change where
 * lines break.
 */
#include "Label.h"

#include "Overhang.h"
#include "View.h"

#include <QPainter>
#include <QTextLayout>
#include <QtMath>
#include <cmath>

namespace platform {

Label::Label(QWidget *parent)
    : QLabel(parent)
{
    setFont(ViewHelpers::systemFont(17));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    applyPalette();
    // Lines may stand out of the frame: the overlays that show them follow every window.
    Overhang::install();
    // A phone label takes no touches: a title laid over a button leaves the button its taps.
    ViewHelpers::setUserInteractionEnabled(this, false);
}

Label::Label(const QRect &frame, QWidget *parent)
    : Label(parent)
{
    setGeometry(frame);
    // A child added to a parent already on screen stays hidden until shown; without a parent,
    // show() would open the label as a window of its own.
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
    // A list row sets its colours at every fill: a palette that already holds the colour is
    // not built and compared again.
    const QPalette &current = palette();
    const QBrush brush(color);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (const auto role : {QPalette::WindowText, QPalette::Text}) {
            // A colour that is only inherited counts as missing even when it matches now, since it
            // would follow the parent's palette later. One mismatch is enough: applyPalette() sets
            // both roles in every group.
            if (!current.isBrushSet(group, role) || current.brush(group, role) != brush) {
                applyPalette();
                return;
            }
        }
    }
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
    // 0 and limits above 1 both wrap; the limit itself is applied in layOutLines().
    setWordWrap(lines != 1);
}

QSize Label::sizeHint() const
{
    return m_lines == 1 ? sizeThatFits(0) : QLabel::sizeHint();
}

QSize Label::sizeThatFits(int width) const
{
    const QFontMetrics metrics(font());
    if (m_lines == 1 || width <= 0) {
        // As wide as the label draws the line, so a frame of this width shows it whole.
        const QSize size = metrics.size(Qt::TextSingleLine, text());
        // Whole-number metrics can fall short of the fractional advance that layOutLines() checks.
        // An advance of 80.2 gives at least 81 here, so a frame of this width cuts nothing.
        const qreal exact = QFontMetricsF(font()).horizontalAdvance(text());
        return QSize(qMax(size.width(), qCeil(exact)), size.height());
    }
    // The box is tall enough not to bound the text in practice. A limit of two or more lines is
    // not applied, so the height covers all the wrapped text.
    const QRect box = metrics.boundingRect(QRect(0, 0, width, 1 << 20),
                                           Qt::TextWordWrap | int(alignment()), text());
    return box.size();
}

qreal Label::lineHeight() const
{
    return lines().height;
}

const Label::Lines &Label::lines() const
{
    const QString all = text();
    // The returned reference is to the one cache, which a later call may refill after a change.
    if (m_laidOut.count != m_lines || m_laidOut.size != size() || m_laidOut.text != all
        || m_laidOut.font != font()) {
        m_laidOut.text = all;
        m_laidOut.font = font();
        m_laidOut.size = size();
        m_laidOut.count = m_lines;
        // Set before layOutLines() runs, which divides the frame's height by it to find how many
        // lines fit.
        m_laidOut.height = QFontMetricsF(font()).lineSpacing();
        m_laidOut.lines = layOutLines();
    }
    return m_laidOut;
}

QStringList Label::visibleLines() const
{
    return lines().lines;
}

QStringList Label::layOutLines() const
{
    const QString all = text();
    // With no lines, textRect() is empty and drawContents() stops after the background.
    if (all.isEmpty() || width() <= 0)
        return {};
    QString flow = all;
    // QTextLayout breaks at the separator character, not at a newline. One character replaces one,
    // so the spans below index the text correctly.
    flow.replace('\n', QChar::LineSeparator);
    QTextLayout layout(flow, font());
    QTextOption option;
    // A word wider than the frame is broken inside itself rather than left to run out.
    option.setWrapMode(m_lines == 1 ? QTextOption::NoWrap
                                    : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QPair<int, int>> spans;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(m_lines == 1 ? 1e6 : width());
        spans.append({line.textStart(), line.textLength()});
    }
    layout.endLayout();

    // A frame lower than one line still shows that one line, standing out above and below.
    int room = qMax(1, int(std::floor(height() / m_laidOut.height + 1e-6)));
    // A height of 50 with lines of 20 gives room for 2, and a limit of 0 leaves it at that. The
    // tiny addend above keeps a quotient like 2.9999999 from being floored to 2.
    if (m_lines > 0)
        room = qMin(room, m_lines);
    const QFontMetricsF metrics(font());
    QStringList lines;
    for (int i = 0; i < spans.size() && i < room; ++i) {
        const bool last = i == room - 1 || i == spans.size() - 1;
        // The last line shown takes all the remaining text, not just its own span, so the part
        // that does not fit is there to be cut.
        QString piece = last ? flow.mid(spans[i].first) : flow.mid(spans[i].first, spans[i].second);
        piece.replace(QChar::LineSeparator, ' ');
        if (!last) {
            lines.append(piece.trimmed());
            continue;
        }
        const bool more = i < spans.size() - 1;
        if (more)
            piece = piece.trimmed();
        if (more || metrics.horizontalAdvance(piece) > width() + 0.5) {
            QString cut = metrics.elidedText(piece, Qt::ElideRight, width());
            if (more && !cut.endsWith(QChar(0x2026))) {
                // The line itself fits but text follows it: give way to "…" at its tail.
                cut = metrics.elidedText(piece + QChar(0x2026) + QChar(0x2026), Qt::ElideRight,
                                         width());
            }
            piece = cut;
        }
        lines.append(piece.trimmed());
    }
    return lines;
}

QRect Label::textRect() const
{
    const Lines &laid = lines();
    const int count = int(laid.lines.size());
    if (count == 0)
        return {};
    // A 20-point frame with one 24-point line gives a top of -2, so the rectangle stands out 2
    // points above and 2 below.
    const qreal block = count * laid.height;
    const qreal top = (height() - block) / 2;
    return QRectF(0, top, width(), block).toAlignedRect();
}

void Label::drawContents(QPainter &painter) const
{
    if (m_background.alpha() > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, m_cornerRadius > 0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_background);
        painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        painter.restore();
    }
    const Lines &laid = lines();
    const QStringList &shown = laid.lines;
    if (shown.isEmpty())
        return;
    const qreal h = laid.height;
    // The same sum as in textRect(); change both together, or the reported rectangle no longer
    // matches the drawn lines.
    const qreal top = (height() - shown.size() * h) / 2;
    painter.save();
    painter.setFont(font());
    // applyPalette() gives the disabled group the same colour, so disabled text differs only if
    // the palette is changed from elsewhere.
    QColor pen = m_textColor;
    if (!isEnabled())
        pen = palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(pen);
    // Only the horizontal alignment counts; the block of lines is centred vertically whatever the
    // label's vertical flag says.
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask);
    for (int i = 0; i < shown.size(); ++i)
        painter.drawText(QRectF(0, top + i * h, width(), h),
                         horizontal | Qt::AlignVCenter | Qt::TextSingleLine, shown[i]);
    painter.restore();
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawContents(painter);
}

} // namespace platform
