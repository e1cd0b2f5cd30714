/*
 * Measures wrapped text in an off-screen document, without any widget. The spaced variant starts
 * from the plain height at size 14 and adds a share for the line gaps.
 */
#include "TextViewHeight.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QTextDocument>
#include <QTextOption>
#include <cmath>

namespace TextViewHeight {

qreal heightForString(const QString &text, qreal fontSize, qreal width)
{
    // A text view keeps 8 points above and below its text and 5 beside each edge.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(platform::ViewHelpers::systemFont(fontSize));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setPlainText(text);
    // The floor of 1 matters because a negative text width means no wrapping: a width of 8 gives
    // 1, not -2.
    document.setTextWidth(qMax<qreal>(1, width - 10));
    return std::ceil(document.size().height()) + 16;
}

float spacedHeight(const QString &text, qreal width, qreal spacing, qreal lineStep)
{
    const double k = platform::Screen::designScale();
    const double h = heightForString(text, 14, width);
    // With k 1, h 67, spacing 5 and lineStep 17 this gives 67 + 5·34/17 = 77; lineStep must not be
    // 0.
    return float(h + spacing * (h - 33 * k) / lineStep);
}

} // namespace TextViewHeight
