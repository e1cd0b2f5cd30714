#pragma once

namespace platform {
class Button;
}

// The edit button on the right of the mine tab's lists, which keeps its mode in its tag:
// "编辑" (tag 100) while the list is browsed, "删除" (tag 200) while rows are being marked.
namespace EditModeButton {

// A new button in browse mode, 40 x 40 design points, white system font 16.
platform::Button *make();
// Turns the button over by its tag; true when edit mode has just begun, false when it has
// just ended (and the marked rows are to be deleted).
bool toggle(platform::Button *button);

} // namespace EditModeButton
