#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>

class QPainter;
class QWidget;

// Pictures of views and windows, and a stack of drawing contexts like the phone's.
namespace Screenshot {

// The application's shown windows drawn into a picture of `size` (screen scale).
QImage screenshotSize(const QSizeF &size);
// Starts a drawing context: opaque at scale 2 when the screen's scale is exactly 2, else
// transparent at scale 1. Contexts nest; currentContext() paints into the innermost.
void beginImageContextWithSize(const QSizeF &size);
QPainter *currentContext();
// The innermost context's picture so far (null without a context).
QImage imageFromCurrentImageContext();
void endImageContext();
// A picture of the view at its size; a hidden view is shown while it is drawn.
QImage imageFromView(QWidget *view);
QImage imageFromViewScaled(QWidget *view, const QSizeF &size);
// The picture stretched into a new one of `size`.
QImage imageWithImage(const QImage &image, const QSizeF &size);
// The part of the picture inside `rect` (pixels), at scale 1.
QImage croppedImage(const QImage &image, const QRectF &rect);

} // namespace Screenshot
