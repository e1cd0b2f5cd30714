#include "SpacedTextLabel.h"

#include "platform/ui/View.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLayout>

SpacedTextLabel::SpacedTextLabel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SpacedTextLabel::~SpacedTextLabel() = default;

void SpacedTextLabel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void SpacedTextLabel::setTextColor(const QColor &color)
{
    m_color = color;
    update();
}

void SpacedTextLabel::setLineSpacing(qreal spacing)
{
    m_lineSpacing = spacing;
    invalidate();
}

void SpacedTextLabel::setFontSize(qreal size)
{
    setFont(platform::ViewHelpers::systemFont(size));
    invalidate();
}

int SpacedTextLabel::lineCount() const
{
    return layout().lineCount();
}

void SpacedTextLabel::invalidate()
{
    m_layout.reset();
    update();
}

const QTextLayout &SpacedTextLabel::layout() const
{
    if (m_layout && m_laidWidth == width())
        return *m_layout;
    // Laid out once for the text, font, spacing and width, then kept: a long text is not laid
    // out again at every paint while it scrolls.
    // A text layout breaks lines only at the line separator; the line feeds of the text are
    // its line breaks, as where it is measured.
    QString shown = m_text;
    shown.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(shown, font());
    m_laidWidth = width();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    qreal y = 0;
    m_bottom = 0;
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(m_laidWidth);
        line.setPosition(QPointF(0, y));
        m_bottom = y + line.height();
        y += line.height() + m_lineSpacing;
    }
    m_layout->endLayout();
    return *m_layout;
}

void SpacedTextLabel::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        invalidate();
}

void SpacedTextLabel::paintEvent(QPaintEvent *event)
{
    if (m_text.isEmpty())
        return;
    const QTextLayout &laid = layout();
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setClipRect(rect());
    // As the phone's label: the lines stand in the middle of the frame's height.
    const QPointF origin(0, qMax<qreal>(0, (height() - m_bottom) / 2));
    const QRectF exposed = QRectF(event->rect()).translated(-origin);
    // Only the lines in the exposed part are drawn; the first is found by halving.
    int first = 0;
    int last = laid.lineCount();
    while (first < last) {
        const int middle = (first + last) / 2;
        const QTextLine line = laid.lineAt(middle);
        if (line.y() + line.height() < exposed.top())
            first = middle + 1;
        else
            last = middle;
    }
    for (int i = first; i < laid.lineCount(); ++i) {
        const QTextLine line = laid.lineAt(i);
        if (line.y() > exposed.bottom())
            break;
        line.draw(&painter, origin);
    }
}
