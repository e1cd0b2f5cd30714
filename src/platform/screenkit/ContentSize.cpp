/*
 * Measures a label's text with font metrics, passing its alignment and wrapping as flags; a null
 * label gives an invalid size.
 */
#include "ContentSize.h"

#include <QFontMetrics>
#include <QLabel>

namespace ContentSize {

QSize contentSize(const QLabel *label)
{
    if (!label)
        return {};
    const QFontMetrics metrics(label->font());
    int flags = int(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    // The label's width is where wrapped lines break.
    const QRect box
        = metrics.boundingRect(QRect(QPoint(0, 0), label->size()), flags, label->text());
    return box.size().boundedTo(label->size());
}

} // namespace ContentSize
