/*
 * Shows a single tall picture in a scroll view and closes by popping itself off the navigation
 * stack. viewDidLoad sets up the bar button, then the scroll view, then the picture inside the
 * scroll view's content view.
 */
#include "V5xieyiViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

using platform::Screen;

V5xieyiViewController::V5xieyiViewController(QObject *parent)
    : RootViewController(parent)
{
    setObjectName("V5xieyiViewController");
}

void V5xieyiViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(root, Qt::white);
    setNav();

    m_scroll = new platform::ScrollView(root);
    m_scroll->setObjectName("scrollView");
    m_scroll->setShowsHorizontalScrollIndicator(false);
    // One scaled size serves both the scroll range and the picture's frame, so scrolling ends
    // where the picture ends.
    const QSizeF content(Screen::w(agreementWidth), Screen::w(agreementHeight));
    m_scroll->setContentSize(content);

    // The picture belongs to the content view rather than to the scroll view itself, so it moves
    // with the scrolling.
    m_image = new platform::ImageView(platform::imageNamed(QStringLiteral("userInfo")),
                                      m_scroll->contentView());
    m_image->setObjectName("userInfo");
    m_image->setGeometry(0, 0, qRound(content.width()), qRound(content.height()));
    // The view has the screen's height while it is built; the scroll view keeps the room
    // of the bars off it and its frame afterwards.
    m_scroll->setGeometry(0, 0, Screen::bounds().width(), view()->height() - qRound(Screen::w(64)));
}

void V5xieyiViewController::setNav()
{
    auto *close = new platform::Button(Screen::rect(0, 0, 16, 16), nullptr);
    close->setObjectName("closeButton");
    close->setBackgroundImage(platform::imageNamed(QStringLiteral("V5close")));
    connect(close, &platform::Button::clicked, this, &V5xieyiViewController::goBack);
    navigationItem()->setRightBarButtonItem(new platform::BarButtonItem(close));
}

void V5xieyiViewController::goBack()
{
    // Needs the screen to be on a navigation stack, since the navigation controller does the
    // closing.
    navigationController()->popViewController(true);
}
