/*
 * Builds a label at least one text line high, then sets its font, colour, alignment and text.
 */
#include "LineLabel.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QFontMetrics>

platform::Label *lineLabel(const QRect &frame, QWidget *parent, qreal font, const QColor &color,
                           Qt::Alignment alignment, const QString &text)
{
    QRect box = frame;
    const int line = QFontMetrics(platform::ViewHelpers::systemFont(font)).height();
    // A box 10 high for a 17-high line grows 3 upwards and 4 downwards, the odd point going below.
    if (box.height() < line)
        box.adjust(0, -(line - box.height()) / 2, 0,
                   line - box.height() - (line - box.height()) / 2);
    auto *label = new platform::Label(box, parent);
    label->setFontSize(font);
    label->setTextColor(color);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setText(text);
    return label;
}
