#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <Qt>

class QWidget;

namespace platform {
class Label;
}

// A label of the design's frame, font, colour and alignment (centred upright). The phone
// draws a label's text past a frame lower than the font, centred on it; ours clips, so a low
// frame grows around its centre to the font's line.
platform::Label *lineLabel(const QRect &frame, QWidget *parent, qreal font, const QColor &color,
                           Qt::Alignment alignment, const QString &text = {});
