#pragma once

#include "platform/media/VideoTime.h"

#include <QImage>
#include <QString>

// One thumbnail of the preview strip and the time its picture was actually taken from.
class SlideModel
{
public:
    SlideModel() = default;
    SlideModel(const QImage &image, platform::VideoTime time);

    QImage image;
    platform::VideoTime time;

    // "<picture> - <whole seconds>".
    QString description() const;
};
