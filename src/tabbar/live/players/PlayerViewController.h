#pragma once

#include "feed/player/JRControlViewDelegate.h"
#include "feed/player/JRPlayerView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QVariantMap>

// A full-screen video screen around the player view: it plays the `video` address of its
// dictionary under a black status-bar strip, turns to landscape from the player's
// full-screen button, and goes back with a plain "返回" button.
class PlayerViewController
    : public platform::ViewController
    , public JRControlViewDelegate
{
    Q_OBJECT
public:
    explicit PlayerViewController(QObject *parent = nullptr);
    ~PlayerViewController() override;

    // `video` (the media address) and `title`; set before the view loads.
    QVariantMap video() const { return m_video; }
    void setVideo(const QVariantMap &video) { m_video = video; }
    JRPlayerView *player() const { return m_player; }

    void gobackone();
    void fullScreenDidSelected() override;
    void closeFullScreen();
    // Asks the device to take the orientation (1 portrait, 3 and 4 landscape).
    void interfaceOrientation(int orientation);
    void changeStatusOrientation(int orientation);
    void addNotification();
    void statusBarOrientationChange(platform::Orientation orientation);

    bool shouldAutorotate() const override { return true; }
    int supportedInterfaceOrientations() const override;
    platform::Orientation preferredInterfaceOrientationForPresentation() const override;

    // The player's height for a width: 142/320 of it when the view loads, 9/16 after.
    static int loadHeight(int width) { return width * 142 / 320; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

private:
    bool isPortrait();

    QVariantMap m_video;
    QPointer<JRPlayerView> m_player;
    QPointer<platform::View> m_statusStrip;
    QPointer<platform::Button> m_backButton;
    QMetaObject::Connection m_orientationConnection;
    bool m_turning = false;
};
