#pragma once

#include <QString>
#include <QVariantMap>

class SpacedTextLabel;

namespace platform {
class ImageView;
class ScrollView;
} // namespace platform

// The read-only content of an offline activity, laid into a vertical scroll view: the header
// picture with start time and title, the booking window, place and head-count limit, a strip
// of participants' head pictures, the highlights and the description as spaced text, and the
// description picture. Both the activity page and the activity notice page show it.
struct ActivityView
{
    platform::ScrollView *headsView = nullptr;
    SpacedTextLabel *highlight = nullptr;
    SpacedTextLabel *description = nullptr;
    platform::ImageView *headerImage = nullptr;
    platform::ImageView *describeImage = nullptr;
    // Heights of the two texts in points.
    float h1 = 0;
    float h2 = 0;

    // Builds the content of `record` into `xianView` and sets its content size (width 0,
    // height 640 design points + both text heights). Any value may be missing or of the
    // wrong kind: texts then show "", the strip shows what is usable.
    static ActivityView build(platform::ScrollView *xianView, const QVariantMap &record);

    // Height of a highlights or description text: measured once, with the extra line spacing
    // added, and never so tall that the content would pass the largest widget Qt can make.
    static float textHeight(const QString &text);

    // Fixed width of the head-picture strip's content, whatever the number of pictures.
    static constexpr qreal stripContentWidth = 380;
};
