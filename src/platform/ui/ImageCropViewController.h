#pragma once

#include "Button.h"
#include "Label.h"
#include "ViewController.h"

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>

namespace platform {

class ImageCropViewControllerDelegate;

// The crop screen for head pictures: the picture under a mask with a circular (or square)
// hole, moved by dragging and scaled with the wheel, never so far that the hole shows
// anything but the picture. It shows the hint "移动和放缩" and the buttons "取消" and
// "确定", and hides the status bar while it is shown. "确定" hands the delegate the square
// of the picture behind the hole, at the picture's resolution; "取消" a cancellation.
class ImageCropViewController : public ViewController
{
    Q_OBJECT
public:
    enum class CropMode { Circle, Square };

    explicit ImageCropViewController(const QImage &originalImage,
                                     CropMode cropMode = CropMode::Circle,
                                     QObject *parent = nullptr);

    void setDelegate(ImageCropViewControllerDelegate *delegate) { m_delegate = delegate; }
    ImageCropViewControllerDelegate *delegate() const { return m_delegate; }
    QImage originalImage() const { return m_image; }
    CropMode cropMode() const { return m_mode; }

    // 1 when the picture just covers the hole; the wheel scales up to maximumZoomScale.
    qreal zoomScale() const { return m_zoom; }
    void setZoomScale(qreal zoom);
    static constexpr qreal maximumZoomScale = 5.0;
    // A drag of the picture by `delta` points.
    void moveBy(const QPointF &delta);

    // The hole and the picture, in the view's coordinates.
    QRectF maskRect() const;
    QRectF imageRect() const;
    // The hole in the picture's pixels.
    QRect cropRect() const;
    QImage croppedImage() const;

    // The two buttons' actions.
    void cancelCrop();
    void cropImage();

    Label *moveAndScaleLabel() const { return m_hint; }
    Button *cancelButton() const { return m_cancel; }
    Button *chooseButton() const { return m_choose; }

    // Space between the hole and the view's sides, in points.
    static constexpr int maskInset = 15;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    qreal baseScale() const;
    void clampCentre();
    void layoutControls();

    QImage m_image;
    CropMode m_mode;
    ImageCropViewControllerDelegate *m_delegate = nullptr;
    qreal m_zoom = 1.0;
    // Where the picture's centre lies, relative to the hole's centre, in points.
    QPointF m_shift;
    QPointer<QWidget> m_canvas;
    QPointer<Label> m_hint;
    QPointer<Button> m_cancel;
    QPointer<Button> m_choose;
    bool m_statusBarWasHidden = false;
};

} // namespace platform
