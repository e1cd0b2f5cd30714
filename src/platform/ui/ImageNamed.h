#pragma once

#include <QImage>
#include <QString>

namespace platform {

// The phone's named pictures: ":/images/<name>.svg" (or .png) drawn at the screen's scale,
// so the QImage's device-independent size is the picture's size in points; a name ending in
// ".png" or "@2x.png" finds the drawing of the name before it. An unknown name
// gives an empty picture (and a warning in debug builds). Pictures are kept once loaded.
QImage imageNamed(const QString &name);

// A picture of `size` points at the screen's scale, transparent, ready to paint on.
QImage makeImage(const QSizeF &size, qreal scale = 0);

} // namespace platform
