/*
 * Shows one video below a black strip, starting it when the screen appears and pausing it when the
 * screen disappears. viewDidLoad reads the address and title once, so the dictionary has to be set
 * before then. The full-screen button only asks the device to turn; the layout pass then fits the
 * player to the new width. Once addNotification has connected it, statusBarOrientationChange
 * matches the navigation bar to the orientation.
 */
#include "PlayerViewController.h"

#include "feed/player/JRControlView.h"
#include "feed/player/JRPlayerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QLoggingCategory>
#include <QPalette>
#include <QUrl>

Q_LOGGING_CATEGORY(lcPlayerScreen, "velmora.playerscreen", QtInfoMsg)

PlayerViewController::PlayerViewController(QObject *parent)
    : platform::ViewController(parent)
{ }

PlayerViewController::~PlayerViewController()
{
    // Disconnecting a connection that was never made does nothing, so this needs no check for
    // whether addNotification ran.
    QObject::disconnect(m_orientationConnection);
}

void PlayerViewController::viewDidLoad()
{
    platform::ViewController::viewDidLoad();
    QWidget *root = view();
    root->setObjectName(QStringLiteral("PlayerView"));
    // A plain QWidget child does not paint its own background by default; with this flag it fills
    // itself with the palette's Window colour.
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    const int width = platform::Screen::bounds().width();
    m_statusStrip = new platform::View(QRect(0, 0, width, 20), root);
    m_statusStrip->setObjectName(QStringLiteral("statusStrip"));
    m_statusStrip->setBackgroundColor(Qt::black);

    // The player starts right under the strip, which is 20 high. For a width of 375 the first
    // height is 375 * 142 / 320 = 166, and the first layout pass with that width changes it to
    // 210.
    const QRect frame(0, 20, width, loadHeight(width));
    const QString address = m_video.value(QStringLiteral("video")).toString();
    // Without an address there is nothing to play: the view keeps its frame and no media.
    m_player = address.isEmpty() ? new JRPlayerView(frame, root)
                                 : new JRPlayerView(frame, QUrl(address), root);
    m_player->setObjectName(QStringLiteral("player"));
    m_player->setTitle(m_video.value(QStringLiteral("title")).toString());
    m_player->show();
    // The overlay may be absent; when present, it reports its full-screen button to
    // fullScreenDidSelected.
    if (JRControlView *overlay = m_player->smallControlView())
        overlay->setDelegate(this);
    // Each load asks for portrait, whatever way the device was turned before.
    interfaceOrientation(1);

    // In points as they stand, not scaled to the design width.
    m_backButton = new platform::Button(QRect(40, 300, 80, 40), root);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setTitle(QStringLiteral("返回"));
    m_backButton->setTitleColor(Qt::black);
    connect(m_backButton, &platform::Button::clicked, this, [this] { gobackone(); });
}

void PlayerViewController::viewWillAppear(bool animated)
{
    platform::ViewController::viewWillAppear(animated);
    // This is repeated on each appearance because closeFullScreen and a turn to portrait show the
    // bar again.
    navigationController()->setNavigationBarHidden(true, animated);
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent, true);
    if (m_player)
        m_player->play();
}

void PlayerViewController::viewWillDisappear(bool animated)
{
    platform::ViewController::viewWillDisappear(animated);
    if (m_player)
        m_player->pause();
}

void PlayerViewController::viewWillLayoutSubviews()
{
    platform::ViewController::viewWillLayoutSubviews();
    if (!m_player)
        return;
    // The width is read afresh on each pass, so a turn needs no separate resizing code. Portrait
    // leaves 20 at the top for the strip, while landscape uses the top edge; a width of 320 gives
    // a height of 180.
    const int width = view()->width();
    m_player->setFrame(QRect(0, isPortrait() ? 20 : 0, width, width * 9 / 16));
}

bool PlayerViewController::isPortrait()
{
    // The view is asked for only if it is already loaded. Without a window the device's own
    // orientation decides, and whatever isLandscape rejects counts as portrait.
    const platform::PhoneWindow *window
        = platform::PhoneWindow::forWidget(isViewLoaded() ? view() : nullptr);
    const platform::Orientation orientation
        = window ? window->interfaceOrientation() : platform::Device::current().orientation();
    return !platform::isLandscape(orientation);
}

void PlayerViewController::gobackone()
{
    navigationController()->popViewController(true);
}

void PlayerViewController::fullScreenDidSelected()
{
    if (!m_player || !m_player->smallControlView())
        return;
    // The same button turns both ways: from portrait it asks for 3 (landscape), from landscape for
    // 1 (portrait).
    interfaceOrientation(isPortrait() ? 3 : 1);
}

void PlayerViewController::closeFullScreen()
{
    if (!m_player || !m_player->fullControlView())
        return;
    changeStatusOrientation(1);
    navigationController()->setNavigationBarHidden(false, false);
}

void PlayerViewController::interfaceOrientation(int orientation)
{
    platform::Device::current().setOrientation(platform::Orientation(orientation));
}

void PlayerViewController::changeStatusOrientation(int orientation)
{
    Q_UNUSED(orientation);
}

void PlayerViewController::addNotification()
{
    // The earlier connection is dropped first, so calling this twice still gives one call for each
    // turn.
    QObject::disconnect(m_orientationConnection);
    m_orientationConnection
        = connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
                  &PlayerViewController::statusBarOrientationChange);
}

void PlayerViewController::statusBarOrientationChange(platform::Orientation orientation)
{
    // Turning the device from here reports back to here; that second report is the same.
    if (m_turning)
        return;
    // The flag is set before interfaceOrientation is called below, since that call can report back
    // here before it returns.
    m_turning = true;
    qCInfo(lcPlayerScreen, "========================================");
    const int value = int(orientation);
    if (orientation == platform::Orientation::Portrait) {
        changeStatusOrientation(1);
        navigationController()->setNavigationBarHidden(false, false);
        interfaceOrientation(1);
    } else if (platform::isLandscape(orientation)) {
        // The landscape side is kept: a report of 4 asks for 4, not for the 3 that the full-screen
        // button uses. An orientation that is neither portrait nor landscape falls through both
        // branches and changes nothing.
        changeStatusOrientation(value);
        interfaceOrientation(value);
        navigationController()->setNavigationBarHidden(true, false);
    }
    // Cleared on each path through the branches; left set, it would make later turns be ignored.
    m_turning = false;
}

int PlayerViewController::supportedInterfaceOrientations() const
{
    return platform::OrientationMask::All;
}

platform::Orientation PlayerViewController::preferredInterfaceOrientationForPresentation() const
{
    return platform::Orientation::Portrait;
}
