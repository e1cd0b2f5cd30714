#pragma once

#include <QImage>

// What the head-picture picker hands the screen that opened it; not owned by the picker.
class SelDelegate
{
public:
    virtual ~SelDelegate() = default;
    // The chosen picture, cut to the crop circle and redrawn for upload: once per finished
    // crop, before the picker closes; never on a cancel or the back button.
    virtual void sendImg(const QImage &img) = 0;
};
