/*
 * Paints wrapped text with extra space between lines, centred vertically in the widget. Painting
 * lays the text out once and keeps the result in m_lines; a change of text, width, font or line
 * spacing drops it, and the next paint builds it again. A new colour only repaints, since it does
 * not affect the layout.
 */
#include "SpacedTextLabel.h"

#include "platform/ui/View.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

namespace {

// Lays `text` out in `width`, line after line with `spacing` between them; calls `line` for
// each laid line with its top.
template<typename Fn> void layLines(QTextLayout &layout, qreal width, qreal spacing, Fn line)
{
    QTextOption option;
    // Lines may break inside a word, so each one is filled as far as the width allows.
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
        // The width must be set before the height is read, because it decides which characters,
        // and so which fonts, the line holds.
        next.setLineWidth(width);
        next.setPosition(QPointF(0, y));
        line(next);
        y += next.height() + spacing;
    }
    layout.endLayout();
}

} // namespace

SpacedTextLabel::SpacedTextLabel(QWidget *parent)
    : QWidget(parent)
{
    // Clicks pass through to the widget underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SpacedTextLabel::~SpacedTextLabel() = default;

void SpacedTextLabel::forgetLines()
{
    m_lines.reset();
}

void SpacedTextLabel::resizeEvent(QResizeEvent *event)
{
    // A change of height alone keeps the lines, because the vertical offset is worked out at every
    // paint.
    if (event->oldSize().width() != width())
        forgetLines();
    QWidget::resizeEvent(event);
}

void SpacedTextLabel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        forgetLines();
    QWidget::changeEvent(event);
}

void SpacedTextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    forgetLines();
    update();
}

void SpacedTextLabel::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void SpacedTextLabel::setLineSpacing(qreal spacing)
{
    if (spacing == m_lineSpacing)
        return;
    m_lineSpacing = spacing;
    forgetLines();
    update();
}

void SpacedTextLabel::setFontSize(qreal size)
{
    // A changed font reaches changeEvent(), which drops the kept lines.
    setFont(platform::ViewHelpers::systemFont(size));
    update();
}

int SpacedTextLabel::lineCount() const
{
    // Counts on a layout of its own at the current width, so it works before the first paint and
    // leaves m_lines alone.
    QTextLayout layout(m_text, font());
    int lines = 0;
    layLines(layout, width(), m_lineSpacing, [&lines](const QTextLine &) { ++lines; });
    return lines;
}

void SpacedTextLabel::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    if (!m_lines) {
        m_lines = std::make_unique<QTextLayout>(m_text, font());
        qreal bottom = 0;
        layLines(*m_lines, width(), m_lineSpacing,
                 [&bottom](const QTextLine &line) { bottom = line.y() + line.height(); });
        m_linesBottom = bottom;
    }
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setClipRect(rect());
    // As the phone's label: the lines stand in the middle of the frame's height.
    m_lines->draw(&painter, QPointF(0, qMax<qreal>(0, (height() - m_linesBottom) / 2)));
}
