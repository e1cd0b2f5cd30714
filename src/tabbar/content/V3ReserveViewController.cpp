/*
 * Dresses the navigation bar once, when the view loads, with a title label and two image buttons;
 * the view itself is given only an object name. Each piece is built without a parent and then
 * handed to the navigation item, the buttons by way of a BarButtonItem.
 */
#include "V3ReserveViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

using platform::Screen;

V3ReserveViewController::V3ReserveViewController(QObject *parent)
    : RootViewController(parent)
{ }

void V3ReserveViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3ReserveView");

    auto *title = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    title->setObjectName("titleLabel");
    title->setText(QStringLiteral("我的活动"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextColor(Qt::white);
    title->setFontSize(20);
    navigationItem()->setTitleView(title);

    // Both buttons are drawn without an action.
    auto *back = new platform::Button(Screen::rect(10, 30, 40, 40), nullptr);
    back->setObjectName("backBtn");
    back->setImage(platform::imageNamed("back"));
    // Insets of 22 out of 40 leave the picture 18 by 18 in the button's top left corner, while the
    // button itself keeps its full 40 by 40.
    back->setImageEdgeInsets(0, 0, Screen::w(22), Screen::w(22));
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));

    auto *message = new platform::Button(Screen::rect(0, 0, 40, 40), nullptr);
    message->setObjectName("messageBtn");
    message->setImage(platform::imageNamed("message"));
    message->setImageEdgeInsets(Screen::w(13), Screen::w(15), Screen::w(9), 0);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(message));
}
