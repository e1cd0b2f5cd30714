/*
 * Renders views, pictures and windows into QImages. Most of it draws through a stack of image
 * contexts: beginImageContextWithSize pushes one, currentContext gives its painter,
 * imageFromCurrentImageContext copies the picture so far, and endImageContext must follow each
 * begin. The stack is kept per thread, so these calls belong on one thread.
 */
#include "Screenshot.h"

#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <QtMath>
#include <memory>
#include <vector>

namespace Screenshot {

namespace {

// The order of the members matters: they are destroyed in reverse, so the painter ends before the
// image it paints on.
struct Context
{
    QImage image;
    std::unique_ptr<QPainter> painter;
};

std::vector<Context> &contexts()
{
    thread_local std::vector<Context> stack;
    return stack;
}

} // namespace

void beginImageContextWithSize(const QSizeF &size)
{
    const bool retina = platform::Screen::scale() == 2.0;
    const qreal scale = retina ? 2.0 : 1.0;
    // A size of 10.5 × 20 gives 21 × 40 pixels at scale 2 and 11 × 20 otherwise. The minimum of
    // one pixel keeps an empty size from making a null image, on which no painter can begin.
    QImage image(qMax(1, qCeil(size.width() * scale)), qMax(1, qCeil(size.height() * scale)),
                 retina ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(retina ? Qt::black : Qt::transparent);
    contexts().push_back(Context {std::move(image), nullptr});
    // The painter keeps the address of its image, so it is made only once the image lies in the
    // stack.
    contexts().back().painter = std::make_unique<QPainter>(&contexts().back().image);
}

QPainter *currentContext()
{
    return contexts().empty() ? nullptr : contexts().back().painter.get();
}

QImage imageFromCurrentImageContext()
{
    if (contexts().empty())
        return {};
    Context &context = contexts().back();
    context.painter->end();
    QImage copy = context.image.copy();
    copy.setDevicePixelRatio(context.image.devicePixelRatio());
    // begin() resets the painter, so hints, pens and transforms set before the copy must be set
    // again.
    context.painter->begin(&context.image);
    return copy;
}

void endImageContext()
{
    if (!contexts().empty())
        contexts().pop_back();
}

QImage imageFromView(QWidget *view)
{
    if (!view)
        return {};
    const QSizeF size = view->size();
    beginImageContextWithSize(size);
    // isHidden() reads the view's own state, not its parents', so a view on a hidden page is not
    // marked hidden afterwards.
    const bool hidden = view->isHidden();
    view->setVisible(true);
    view->render(currentContext(), QPoint(), QRegion(), QWidget::DrawChildren);
    view->setHidden(hidden);
    QImage image = imageFromCurrentImageContext();
    endImageContext();
    return image;
}

QImage imageWithImage(const QImage &image, const QSizeF &size)
{
    beginImageContextWithSize(size);
    currentContext()->setRenderHint(QPainter::SmoothPixmapTransform);
    currentContext()->drawImage(QRectF(QPointF(0, 0), size), image);
    QImage result = imageFromCurrentImageContext();
    endImageContext();
    return result;
}

QImage imageFromViewScaled(QWidget *view, const QSizeF &size)
{
    QImage image = imageFromView(view);
    if (view && QSizeF(view->size()) != size)
        image = imageWithImage(image, size);
    return image;
}

QImage screenshotSize(const QSizeF &size)
{
    const qreal scale = platform::Screen::scale();
    // Takes the screen's scale as it is, where the contexts know only 1 and 2. Each visible
    // PhoneWindow is drawn from the same origin, over those before it.
    QImage image(qMax(1, qCeil(size.width() * scale)), qMax(1, qCeil(size.height() * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !qobject_cast<platform::PhoneWindow *>(window))
            continue;
        window->render(&painter, QPoint(), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return image;
}

QImage croppedImage(const QImage &image, const QRectF &rect)
{
    // The rectangle counts pixels, not points. One of zero width and height copies the whole
    // picture, as QImage::copy does for a null rectangle.
    QImage part = image.copy(rect.toRect());
    part.setDevicePixelRatio(1.0);
    return part;
}

} // namespace Screenshot
