#pragma once

#include <QImage>

namespace platform {

class ImageCropViewController;

// What a crop screen tells its owner; not owned by the crop screen. The owner dismisses it.
class ImageCropViewControllerDelegate
{
public:
    virtual ~ImageCropViewControllerDelegate() = default;
    virtual void imageCropViewControllerDidCancelCrop(ImageCropViewController *controller) = 0;
    // The part of the picture inside the crop mask, at the picture's own resolution.
    virtual void imageCropViewController(ImageCropViewController *controller,
                                         const QImage &croppedImage)
        = 0;
};

} // namespace platform
