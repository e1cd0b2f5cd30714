#pragma once

#include <QColor>
#include <QString>
#include <functional>

namespace platform {
class Button;
class Label;
class ViewController;
} // namespace platform

// The navigation-bar items the screens build for themselves: a title label of 80 x 40 design
// units (white unless the screen says otherwise), a "V3back" button of 40 x 40 on the left
// that runs `goBack`, and the "I_more" button of 40 x 40 on the right.
namespace CentreNavBar {

platform::Label *setTitle(platform::ViewController *screen, const QString &title,
                          const QColor &color = Qt::white);
platform::Button *setBackButton(platform::ViewController *screen, std::function<void()> goBack);
// The "more" button, drawn without an action; its picture's insets are in design units.
platform::Button *setMoreButton(platform::ViewController *screen, qreal top, qreal left,
                                qreal bottom, qreal right);

} // namespace CentreNavBar
