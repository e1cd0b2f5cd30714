/*
 * Shows either the recording picture or the cancel picture, depending on whether the finger is on
 * the send band, and signals where it was released. createYuyin() builds the views on the host;
 * until then the show and hide calls skip the missing ones, while handlePan() still reports
 * releases. It never stops the recording itself.
 */
#include "HoldToTalkOverlay.h"

#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QWidget>

using platform::Screen;

HoldToTalkOverlay::HoldToTalkOverlay(QWidget *host, QObject *parent)
    : HoldToTalkRecorder(parent)
    , m_host(host)
{ }

HoldToTalkOverlay::~HoldToTalkOverlay() = default;

void HoldToTalkOverlay::createYuyin()
{
    luyinImg = new platform::ImageView(platform::imageNamed("V3yuyinx1"), m_host);
    luyinImg->setObjectName("luyinImg");
    luyinImg->setGeometry(Screen::rect(77.5, 200, 165, 165));
    luyinImg->hide();

    // A child of the recording picture, so it shows and hides together with it.
    luyin = new platform::ImageView(luyinImg);
    luyin->setObjectName("luyin");
    luyin->setGeometry(Screen::rect(0, 0, 165, 165));
    QList<QImage> frames;
    for (int i = 2; i <= 5; ++i)
        frames.append(platform::imageNamed(QStringLiteral("V3yuyinx%1").arg(i)));
    luyin->setAnimationImages(frames);
    luyin->setAnimationDuration(1000);
    luyin->startAnimating();

    luyinCancle = new platform::ImageView(platform::imageNamed("V3yuyinCancle"), m_host);
    luyinCancle->setObjectName("luyinCancle");
    luyinCancle->setGeometry(Screen::rect(77.5, 200, 165, 165));
    luyinCancle->hide();
}

void HoldToTalkOverlay::showRecording()
{
    if (luyinImg)
        luyinImg->show();
    if (luyinCancle)
        luyinCancle->hide();
}

void HoldToTalkOverlay::hideLuyin()
{
    if (luyinImg)
        luyinImg->hide();
    if (luyinCancle)
        luyinCancle->hide();
}

bool HoldToTalkOverlay::inSendBand(qreal y) const
{
    // Without a host no point counts as on the band.
    if (!m_host)
        return false;
    // Where Screen::w() leaves values unscaled, a host 568 high has its band from 531 to 564.
    const qreal top = m_host->height() - Screen::w(bandInset);
    return y >= top && y <= top + Screen::w(bandHeight);
}

void HoldToTalkOverlay::handlePan(qreal y, bool ended)
{
    if (inSendBand(y)) {
        showRecording();
        if (ended) {
            // Both pictures go before the signal, so its receivers find the overlay already
            // cleared.
            hideLuyin();
            Q_EMIT sendReleased();
        }
        return;
    }
    if (luyinCancle)
        luyinCancle->show();
    if (luyinImg)
        luyinImg->hide();
    if (ended) {
        hideLuyin();
        Q_EMIT cancelReleased();
    }
}

void HoldToTalkOverlay::pauseAction()
{
    if (audioPlayer) {
        // Disconnected first, so that stopping the player can't call back into this object;
        // deleteLater() then leaves it alive until the event loop runs.
        audioPlayer->disconnect(this);
        audioPlayer->stop();
        audioPlayer->deleteLater();
        audioPlayer = nullptr;
    }
    // Done even without a player; before any recording has started, the category is the
    // SoloAmbient default.
    platform::AudioSession::sharedInstance().setCategory(oldSessionCategory);
}
