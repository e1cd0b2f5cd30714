/*
 * Shows three full-screen pictures side by side in a paging scroll view, with the navigation bar
 * and status bar hidden while they are on screen. Scrolling drives the way out: pulling beyond the
 * last picture pushes a V4IndexViewController, once. The controller must sit in a navigation
 * controller, which is used for both the bar and the push.
 */
#include "V5FirstViewController.h"

#include "feed/V4IndexViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QPalette>

V5FirstViewController::V5FirstViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

void V5FirstViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    setviews();
}

void V5FirstViewController::setviews()
{
    QWidget *root = view();
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root->setPalette(palette);
    root->setAutoFillBackground(true);

    const QSize screen = platform::Screen::portraitSize();
    const int width = screen.width();
    const int height = screen.height();
    m_scrollView = new platform::ScrollView(root);
    m_scrollView->setObjectName("scrollView");
    m_scrollView->setGeometry(0, 0, width, height);
    m_scrollView->setDelegate(this);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    m_scrollView->setPagingEnabled(true);
    // Three pages wide; the height of 0 leaves no content to scroll vertically.
    m_scrollView->setContentSize(QSizeF(3 * width, 0));
    const QStringList names {"V5yindao1", "V5yindao2", "V5yindao3"};
    for (int i = 0; i < names.size(); ++i) {
        auto *page
            = new platform::ImageView(platform::imageNamed(names[i]), m_scrollView->contentView());
        page->setObjectName(names[i]);
        page->setGeometry(i * width, 0, width, height);
    }
}

void V5FirstViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true);
    platform::Application::shared().setStatusBarHidden(true);
}

void V5FirstViewController::viewWillDisappear(bool animated)
{
    // The bars are shared with other screens, so what viewWillAppear() hid is shown again on
    // leaving.
    platform::ViewController::viewWillDisappear(animated);
    navigationController()->setNavigationBarHidden(false);
    platform::Application::shared().setStatusBarHidden(false);
}

void V5FirstViewController::scrollViewWillBeginDragging(platform::ScrollView *) { }

void V5FirstViewController::scrollViewDidScroll(platform::ScrollView *scrollView)
{
    // Offsets keep arriving while the finger pulls on, and each one past the limit would push
    // another controller.
    if (m_pushed)
        return;
    // The third page rests at exactly twice the width, so reaching it pushes nothing: with a width
    // of 320, an offset of 640 stays and 641 pushes.
    if (scrollView->contentOffset().x() > 2 * platform::Screen::portraitSize().width()) {
        m_pushed = true;
        navigationController()->pushViewController(new V4IndexViewController, true);
    }
}
