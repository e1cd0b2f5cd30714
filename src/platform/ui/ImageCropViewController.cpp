/*
 * Lets the user place a picture behind a fixed hole and cuts out the square of pixels lying there.
 * The placement is a zoom and a shift of the picture's centre from the hole's centre; the
 * picture's rectangle, the crop and the painted scene are worked out from these and the view's
 * size. Drags and wheel turns on the canvas go to the controller, which changes the two values,
 * bounds them so that the picture keeps covering the hole, and has the canvas repaint. The buttons
 * report to the delegate, or dismiss the screen when none is set.
 */
#include "ImageCropViewController.h"

#include "Application.h"
#include "Button.h"
#include "ImageCropViewControllerDelegate.h"
#include "Label.h"
#include "View.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <QtMath>

namespace platform {

namespace {

constexpr int hintTop = 40;
constexpr int hintHeight = 20;
constexpr int buttonWidth = 60;
constexpr int buttonHeight = 44;
constexpr int buttonMargin = 13;
// One wheel notch scales the picture by this much.
constexpr qreal wheelStep = 1.1;

// The picture under its mask; drags move it and the wheel scales it.
class CropCanvas : public QWidget
{
public:
    CropCanvas(ImageCropViewController *controller, QWidget *parent)
        : QWidget(parent)
        , m_controller(controller)
    {
        setObjectName("cropCanvas");
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // Scaling a photo of many megapixels takes longer than a frame, so the scene is drawn
        // once per placement and kept: a spinner or a toast over it repaints from the copy.
        const Placement now = placement();
        // True on the first paint, when there is no scene yet, and after a change of size, zoom,
        // shift, picture or mode.
        if (now != m_placement || m_scene.isNull()) {
            m_placement = now;
            const qreal dpr = devicePixelRatioF();
            // Allocated in device pixels: a canvas of 375 by 667 points at ratio 2 needs 750 by
            // 1334. The ratio set on the image lets drawScene() keep working in points.
            m_scene = QImage((QSizeF(size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
            m_scene.setDevicePixelRatio(dpr);
            QPainter scene(&m_scene);
            drawScene(scene);
        }
        QPainter painter(this);
        painter.setClipRegion(event->region());
        painter.drawImage(QPointF(0, 0), m_scene);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_last = event->position();
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (m_controller && (event->buttons() & Qt::LeftButton))
            m_controller->moveBy(event->position() - m_last);
        // Moved on after every event, so the next delta holds only the step since this one.
        m_last = event->position();
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (!m_controller)
            return;
        // Qt reports 120 for a usual wheel notch and less for finer devices. Three notches scale
        // by 1.1 * 1.1 * 1.1 = 1.331, and turning back as far undoes it unless a zoom bound was
        // hit.
        const qreal notches = event->angleDelta().y() / 120.0;
        m_controller->setZoomScale(m_controller->zoomScale() * qPow(wheelStep, notches));
        event->accept();
    }

private:
    // What the scene depends on.
    struct Placement
    {
        QSize size;
        QRectF image;
        QRectF mask;
        // The image's cache key stands for its content, so no pixels have to be compared.
        qint64 picture = 0;
        int mode = 0;
        bool operator==(const Placement &) const = default;
    };
    Placement placement() const
    {
        // No crop mode has the value -1, so losing the controller counts as a new placement and
        // the kept scene gives way to plain black.
        if (!m_controller)
            return {size(), {}, {}, 0, -1};
        return {size(), m_controller->imageRect(), m_controller->maskRect(),
                m_controller->originalImage().cacheKey(), int(m_controller->cropMode())};
    }

    void drawScene(QPainter &painter)
    {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Qt::black);
        if (!m_controller)
            return;
        painter.drawImage(m_controller->imageRect(), m_controller->originalImage());
        const QRectF mask = m_controller->maskRect();
        QPainterPath hole;
        if (m_controller->cropMode() == ImageCropViewController::CropMode::Circle)
            hole.addEllipse(mask);
        else
            hole.addRect(mask);
        // The whole canvas minus the hole, so the dimming (153 of 255, or 60 percent black) leaves
        // the picture inside the hole at full brightness. It has to come after the picture and
        // before the outline.
        QPainterPath shade;
        shade.addRect(rect());
        painter.fillPath(shade.subtracted(hole), QColor(0, 0, 0, 153));
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
        painter.drawPath(hole);
    }

    // Becomes null if the controller goes first, which is why painting and input test it.
    QPointer<ImageCropViewController> m_controller;
    QPointF m_last;
    Placement m_placement;
    QImage m_scene;
};

} // namespace

ImageCropViewController::ImageCropViewController(const QImage &originalImage, CropMode cropMode,
                                                 QObject *parent)
    : ViewController(parent)
    , m_image(originalImage)
    , m_mode(cropMode)
{
    setObjectName("imageCropViewController");
    // Pixel for pixel: the picture's own resolution is what the crop keeps.
    m_image.setDevicePixelRatio(1.0);
}

void ImageCropViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    QWidget *root = view();
    ViewHelpers::setBackgroundColor(root, Qt::black);
    // Created before the hint and the buttons: later siblings lie above earlier ones, and the
    // canvas fills the whole view.
    m_canvas = new CropCanvas(this, root);

    m_hint = new Label(root);
    m_hint->setObjectName("moveAndScaleLabel");
    m_hint->setText(QStringLiteral("移动和放缩"));
    m_hint->setTextColor(Qt::white);
    m_hint->setFontSize(16);
    m_hint->setAlignment(Qt::AlignCenter);

    m_cancel = new Button(root);
    m_cancel->setObjectName("cancelButton");
    m_cancel->setTitle(QStringLiteral("取消"));
    m_cancel->setTitleColor(Qt::white);
    m_cancel->setTitleFont(ViewHelpers::systemFont(16));
    connect(m_cancel, &Button::clicked, this, &ImageCropViewController::cancelCrop);

    m_choose = new Button(root);
    m_choose->setObjectName("chooseButton");
    m_choose->setTitle(QStringLiteral("确定"));
    m_choose->setTitleColor(Qt::white);
    m_choose->setTitleFont(ViewHelpers::systemFont(16));
    connect(m_choose, &Button::clicked, this, &ImageCropViewController::cropImage);
    layoutControls();
}

void ImageCropViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Read before hiding the bar, so that viewWillDisappear() can leave it hidden if it already
    // was before this screen.
    m_statusBarWasHidden = Application::shared().isStatusBarHidden();
    Application::shared().setStatusBarHidden(true);
}

void ImageCropViewController::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    Application::shared().setStatusBarHidden(m_statusBarWasHidden);
}

void ImageCropViewController::viewDidLayoutSubviews()
{
    ViewController::viewDidLayoutSubviews();
    // A new view size changes the hole and with it the room to move, so the old shift may now be
    // too large.
    clampCentre();
    layoutControls();
}

void ImageCropViewController::layoutControls()
{
    if (!isViewLoaded())
        return;
    const QRect r = view()->rect();
    if (m_canvas) {
        m_canvas->setGeometry(r);
        m_canvas->update();
    }
    if (m_hint)
        m_hint->setGeometry(0, hintTop, r.width(), hintHeight);
    const int y = r.height() - buttonHeight - buttonMargin;
    if (m_cancel)
        m_cancel->setGeometry(buttonMargin, y, buttonWidth, buttonHeight);
    if (m_choose)
        m_choose->setGeometry(r.width() - buttonMargin - buttonWidth, y, buttonWidth, buttonHeight);
}

// The hole is a square, 15 points in from the shorter side's edges and centred. QRect::center() of
// a 375 point width is 187, so the half point makes it 187.5; the side is 375 - 30 = 345 and the
// hole runs from 15 to 360. A view not yet loaded counts as 375 by 667.
QRectF ImageCropViewController::maskRect() const
{
    const QRect r = isViewLoaded() ? const_cast<ImageCropViewController *>(this)->view()->rect()
                                   : QRect(QPoint(0, 0), QSize(375, 667));
    const qreal side = qMax<qreal>(1, qMin(r.width(), r.height()) - 2 * maskInset);
    return QRectF(r.center().x() + 0.5 - side / 2, r.center().y() + 0.5 - side / 2, side, side);
}

// Points per pixel at zoom 1, the larger of the two ratios so that both sides cover the hole. A
// picture of 1000 by 500 pixels and a hole of 345 give max(0.345, 0.69) = 0.69, so it is drawn 690
// by 345.
qreal ImageCropViewController::baseScale() const
{
    if (m_image.isNull())
        return 1.0;
    const QRectF mask = maskRect();
    return qMax(mask.width() / m_image.width(), mask.height() / m_image.height());
}

QRectF ImageCropViewController::imageRect() const
{
    const qreal s = baseScale() * m_zoom;
    const QSizeF size(m_image.width() * s, m_image.height() * s);
    const QPointF centre = maskRect().center() + m_shift;
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                  size.height());
}

// Half of what the picture has beyond the hole is the room to each side. In the 690 by 345 example
// the shift may run from -172.5 to 172.5 across, and must stay 0 down. Anything that changes the
// zoom, the shift or the hole has to end here, or the hole could show past the picture's edge.
void ImageCropViewController::clampCentre()
{
    const QRectF mask = maskRect();
    const qreal s = baseScale() * m_zoom;
    const qreal roomX = qMax<qreal>(0, (m_image.width() * s - mask.width()) / 2);
    const qreal roomY = qMax<qreal>(0, (m_image.height() * s - mask.height()) / 2);
    m_shift.setX(qBound(-roomX, m_shift.x(), roomX));
    m_shift.setY(qBound(-roomY, m_shift.y(), roomY));
    if (m_canvas)
        m_canvas->update();
}

// A scale that is not finite changes nothing; others are brought into 1 to 5. The division by the
// old zoom is sound because m_zoom starts at 1 and never gets below it.
void ImageCropViewController::setZoomScale(qreal zoom)
{
    if (!qIsFinite(zoom))
        return;
    const qreal old = m_zoom;
    m_zoom = qBound<qreal>(1.0, zoom, maximumZoomScale);
    // Scaling keeps the point under the hole's centre where it is.
    m_shift *= m_zoom / old;
    clampCentre();
}

// Whatever goes beyond the edge is dropped rather than remembered, so dragging back moves the
// picture at once.
void ImageCropViewController::moveBy(const QPointF &delta)
{
    m_shift += delta;
    clampCentre();
}

// Takes the hole's offset from the picture's corner and divides by the scale. For the 1000 by 500
// picture, unshifted at zoom 1, the offset is 172.5 / 0.69 = 250 and the side 345 / 0.69 = 500,
// giving (250, 0, 500, 500); zoom 5 leaves a side of 100.
QRect ImageCropViewController::cropRect() const
{
    if (m_image.isNull())
        return {};
    const qreal s = baseScale() * m_zoom;
    const QRectF mask = maskRect();
    const QRectF picture = imageRect();
    const QRectF inPixels((mask.left() - picture.left()) / s, (mask.top() - picture.top()) / s,
                          mask.width() / s, mask.height() / s);
    // A square, whatever rounding does to its sides.
    const int side
        = qMax(1, qMin(qRound(inPixels.width()), qMin(m_image.width(), m_image.height())));
    // Rounding side and corner separately could push the square a pixel over the edge;
    // croppedImage() addresses memory from this rectangle, so it must lie inside the picture.
    const int x = qBound(0, qRound(inPixels.left()), m_image.width() - side);
    const int y = qBound(0, qRound(inPixels.top()), m_image.height() - side);
    return QRect(x, y, side, side);
}

QImage ImageCropViewController::croppedImage() const
{
    if (m_image.isNull())
        return {};
    const QRect r = cropRect();
    // Pixels narrower than a byte do not start a square at a byte of their own.
    if (m_image.depth() % 8 != 0)
        return m_image.copy(r);
    // Copying the square out of a camera photo (some 20 MB) on the GUI thread takes longer than
    // a frame. The crop reads the photo's own pixels in place instead, and keeps them alive for
    // as long as it lives; it is read-only, so whoever draws on it draws on a copy of its own.
    auto *kept = new QImage(m_image);
    // The const call matters: a writable scan line would make the shared image copy all its pixels
    // first. With 4 bytes a pixel, a left edge of 250 starts 1000 bytes into the row.
    const uchar *first
        = std::as_const(*kept).constScanLine(r.top()) + r.left() * (kept->depth() / 8);
    // The line length is the whole photo's, so each row of the crop steps to the photo's next row.
    // The clean-up function deletes the kept image when the last user of these pixels is gone.
    QImage crop(
        first, r.width(), r.height(), kept->bytesPerLine(), kept->format(),
        [](void *image) { delete static_cast<QImage *>(image); }, kept);
    // Pixel for pixel, as the photo (its ratio is 1): only an indexed photo has more to carry.
    if (!kept->colorTable().isEmpty())
        crop.setColorTable(kept->colorTable());
    return crop;
}

void ImageCropViewController::cancelCrop()
{
    if (m_delegate)
        m_delegate->imageCropViewControllerDidCancelCrop(this);
    else
        dismissViewController(true);
}

// Without a delegate the crop is not even computed; the screen just closes.
void ImageCropViewController::cropImage()
{
    if (m_delegate)
        m_delegate->imageCropViewController(this, croppedImage());
    else
        dismissViewController(true);
}

} // namespace platform
