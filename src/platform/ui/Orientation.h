#pragma once

namespace platform {

// Interface orientations with the phone's numbers (1 portrait, 4 landscape-left, ...).
enum class Orientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4,
};

// Sets of orientations as the phone's masks: 1 << orientation (portrait only is 2).
namespace OrientationMask {
constexpr int Portrait = 1 << 1;
constexpr int PortraitUpsideDown = 1 << 2;
constexpr int LandscapeRight = 1 << 3;
constexpr int LandscapeLeft = 1 << 4;
constexpr int Landscape = LandscapeLeft | LandscapeRight;
constexpr int All = Portrait | PortraitUpsideDown | Landscape;
constexpr int AllButUpsideDown = Portrait | Landscape;
} // namespace OrientationMask

constexpr int maskOf(Orientation orientation)
{
    return 1 << int(orientation);
}

constexpr bool isLandscape(Orientation orientation)
{
    return orientation == Orientation::LandscapeLeft || orientation == Orientation::LandscapeRight;
}

} // namespace platform
