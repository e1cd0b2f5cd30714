/*
 * Builds navigation-bar items for a screen and puts them in its navigation item. The widgets are
 * made without a parent and reach the bar through that item; the returned pointers let the screen
 * adjust or connect them afterwards.
 */
#include "CentreNavBar.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

using platform::Screen;

namespace CentreNavBar {

platform::Label *setTitle(platform::ViewController *screen, const QString &title,
                          const QColor &color)
{
    auto *label = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    label->setObjectName("titleLabel");
    label->setText(title);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(color);
    label->setFontSize(20);
    screen->navigationItem()->setTitleView(label);
    return label;
}

// The insets leave the picture 40 - 30 = 10 units across and 40 - 6 - 7 = 27 down, without making
// the button smaller.
platform::Button *setBackButton(platform::ViewController *screen, std::function<void()> goBack)
{
    auto *back = new platform::Button(Screen::rect(0, 30, 40, 40), nullptr);
    back->setObjectName("backBtn");
    back->setImage(platform::imageNamed("V3back"));
    // The phone lets the picture hang 8 units out of the button's left edge; a widget cannot
    // paint beyond its bounds, so that overhang is taken up on the right instead.
    back->setImageEdgeInsets(Screen::w(6), 0, Screen::w(7), Screen::w(38 - 8));
    // With the screen as context the connection ends when the screen is destroyed, so `goBack` may
    // capture it. It has to hold a function, as calling an empty one throws.
    QObject::connect(back, &platform::Button::clicked, screen,
                     [goBack = std::move(goBack)] { goBack(); });
    screen->navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));
    return back;
}

platform::Button *setMoreButton(platform::ViewController *screen, qreal top, qreal left,
                                qreal bottom, qreal right)
{
    auto *more = new platform::Button(Screen::rect(0, 0, 40, 40), nullptr);
    more->setObjectName("moreBtn");
    more->setImage(platform::imageNamed("I_more"));
    // Screen::w scales the vertical insets as well, which keeps the picture's proportions equal in
    // both directions.
    more->setImageEdgeInsets(Screen::w(top), Screen::w(left), Screen::w(bottom), Screen::w(right));
    screen->navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(more));
    return more;
}

} // namespace CentreNavBar
