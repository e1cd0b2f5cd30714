#pragma once

#include <QString>
#include <functional>

namespace platform {
class Button;
class Label;
class ViewController;
} // namespace platform

// The navigation-bar items the profile, collection and feedback screens build for
// themselves: a white title label of 80 x 40 design units and a "V3back" button of 40 x 40
// on the left that runs `goBack`.
namespace CentreNavBar {

platform::Label *setTitle(platform::ViewController *screen, const QString &title);
platform::Button *setBackButton(platform::ViewController *screen, std::function<void()> goBack);

} // namespace CentreNavBar
