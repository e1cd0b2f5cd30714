/*
 * Fills a page with one picture and a button that pops the page without animation. The navigation
 * bar is hidden on every appearance, not just once at load, so it is hidden again after another
 * page has shown it.
 */
#include "Test2ViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

using platform::Screen;

Test2ViewController::Test2ViewController(QObject *parent)
    : RootViewController(parent)
{ }

void Test2ViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true, animated);
}

void Test2ViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("Test2View");
    // setContents() belongs to platform::View; a view of another class goes without the picture.
    if (auto *own = qobject_cast<platform::View *>(view()))
        own->setContents(platform::imageNamed("V3"));
    m_button = new platform::Button(Screen::rect(200, 400, 80, 40), view());
    m_button->setObjectName("signUpBtn");
    m_button->setTitle(QStringLiteral("我要报名"));
    connect(m_button, &platform::Button::clicked, this, [this] { goBack(); });
}

void Test2ViewController::goBack()
{
    navigationController()->popViewController(false);
}
