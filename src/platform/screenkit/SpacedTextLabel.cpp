#include "SpacedTextLabel.h"

#include "platform/ui/View.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

namespace {

// Lays `text` out in `width`, line after line with `spacing` between them; calls `line` for
// each laid line with its top.
template<typename Fn> void layLines(QTextLayout &layout, qreal width, qreal spacing, Fn line)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine next = layout.createLine(); next.isValid(); next = layout.createLine()) {
        next.setLineWidth(width);
        next.setPosition(QPointF(0, y));
        line(next);
        y += next.height() + spacing;
    }
    layout.endLayout();
}

// A text layout breaks lines only at the line separator; the line feeds of the text are its line
// breaks, as where it is measured.
QString withLineBreaks(QString text)
{
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

} // namespace

SpacedTextLabel::SpacedTextLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SpacedTextLabel::~SpacedTextLabel() = default;

void SpacedTextLabel::forgetLines()
{
    m_lines.reset();
}

void SpacedTextLabel::resizeEvent(QResizeEvent *event)
{
    // The width breaks the lines, the height says how many of them show.
    if (event->oldSize() != size())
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
    setFont(platform::ViewHelpers::systemFont(size));
    update();
}

int SpacedTextLabel::lineCount() const
{
    QTextLayout layout(withLineBreaks(m_text), font());
    int lines = 0;
    layLines(layout, width(), m_lineSpacing, [&lines](const QTextLine &) { ++lines; });
    return lines;
}

void SpacedTextLabel::paintEvent(QPaintEvent *event)
{
    if (m_text.isEmpty())
        return;
    if (!m_lines) {
        m_lines = std::make_unique<QTextLayout>(withLineBreaks(m_text), font());
        // The shaped glyphs are kept with the lines: without them every paint of a line would
        // shape its text again, which costs more than drawing it.
        m_lines->setCacheEnabled(true);
        layLines(*m_lines, width(), m_lineSpacing, [](const QTextLine &) {});
        ++m_layoutsMade;
        // As the phone's label: only the lines that fit the frame's height are drawn (at
        // least one), never half a line, and they stand in the middle of the frame's height.
        m_shownLines = 0;
        m_linesBottom = 0;
        for (int i = 0; i < m_lines->lineCount(); ++i) {
            const QTextLine line = m_lines->lineAt(i);
            const qreal bottom = line.y() + line.height();
            if (i > 0 && bottom > height() + 0.5)
                break;
            m_shownLines = i + 1;
            m_linesBottom = bottom;
        }
    }
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setClipRect(rect());
    const QPointF origin(0, qMax<qreal>(0, (height() - m_linesBottom) / 2));
    // Only the lines in the exposed part are drawn, so a long text scrolls as fast as a short
    // one; the first of them is found by halving.
    const QRectF exposed = QRectF(event->rect()).translated(-origin);
    int first = 0;
    int last = m_shownLines;
    while (first < last) {
        const int middle = (first + last) / 2;
        const QTextLine line = m_lines->lineAt(middle);
        if (line.y() + line.height() < exposed.top())
            first = middle + 1;
        else
            last = middle;
    }
    for (int i = first; i < m_shownLines; ++i) {
        const QTextLine line = m_lines->lineAt(i);
        if (line.y() > exposed.bottom())
            break;
        line.draw(&painter, origin);
    }
}
