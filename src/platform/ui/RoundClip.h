#pragma once

#include <QRegion>

class QPainter;
class QPainterPath;

namespace platform {

// The phone's rounded masks have smooth edges: a pixel the outline crosses shows the picture
// blended with what lies under it. A widget mask cuts whole pixels, and so does a painter's clip
// path unless the painter antialiases, so every view here that rounds a picture, a background or
// a bar cuts it through these two.
namespace RoundClip {

// Cuts what `painter` draws from now on to `shape`, blending the pixels its outline crosses.
void clip(QPainter &painter, const QPainterPath &shape);

// Every pixel that `shape` touches at all: the mask of a widget that rounds itself, which keeps
// the blended edge pixels it paints (a mask of the pixels whose centres lie inside cuts them).
QRegion coverage(const QPainterPath &shape);
// How many outlines coverage() has rastered so far: shapes it keeps are not rastered again.
int coveragesRastered();

} // namespace RoundClip

} // namespace platform
