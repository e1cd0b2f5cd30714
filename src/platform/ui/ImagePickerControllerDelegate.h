#pragma once

#include <QImage>

namespace platform {

class ImagePickerController;

// What an image picker tells the screen that presented it; not owned by the picker. The
// screen dismisses the picker itself (or presents more on top of it).
class ImagePickerControllerDelegate
{
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // A picture was taken or chosen; it comes as it is, unedited.
    virtual void imagePickerController(ImagePickerController *picker, const QImage &originalImage)
        = 0;
    virtual void imagePickerControllerDidCancel(ImagePickerController *picker) = 0;
};

} // namespace platform
