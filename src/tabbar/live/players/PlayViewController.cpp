/*
 * Runs one streaming player with the help of two timers. playWithUrl creates the player on first
 * use, starts the address and arms the timers: one passes progress to the callback, the other
 * polls until the duration is known and then makes the pending seek. The player answers through
 * the delegate methods, which hand the end of an item on to the screen's own delegate. stop
 * disarms both timers and forgets the pending second.
 */
#include "PlayViewController.h"

#include "PlayViewControllerDelegate.h"

#include "platform/core/Clock.h"
#include "platform/media/AudioSession.h"

#include <QUrl>

PlayViewController::PlayViewController(QObject *parent)
    : platform::ViewController(parent)
    , m_timer(new platform::Timer(this))
    , m_kjTimer(new platform::Timer(this))
{
    // Both periods come from integer division: 1000 / 30 gives 33 ms and 1000 / 60 gives 16 ms.
    m_timer->setInterval(kProgressMs);
    m_kjTimer->setInterval(kResumeMs);
    connect(m_timer, &platform::Timer::timeout, this, &PlayViewController::scheduled);
    connect(m_kjTimer, &platform::Timer::timeout, this, &PlayViewController::scheduledByms);
}

PlayViewController::~PlayViewController()
{
    m_timer->stop();
    m_kjTimer->stop();
    if (m_audioPlayer) {
        // The delegate is cleared before the stop, so a report caused by stopping cannot reach an
        // object that is being destroyed.
        m_audioPlayer->setDelegate(nullptr);
        m_audioPlayer->stop();
    }
}

void PlayViewController::setAudioPlayer(platform::StreamingAudioPlayer *player)
{
    if (m_audioPlayer == player)
        return;
    if (m_audioPlayer) {
        m_audioPlayer->setDelegate(nullptr);
        // Only a player parented to this object is deleted; one owned elsewhere is just detached.
        // Deferred deletion lets the swap happen even inside one of the old player's own
        // callbacks.
        if (m_audioPlayer->parent() == this)
            m_audioPlayer->deleteLater();
    }
    m_audioPlayer = player;
    updateControls();
}

void PlayViewController::playWithUrl(const QString &url, double curTime)
{
    platform::AudioSession::sharedInstance().setDefaultToSpeaker(true);
    if (!m_audioPlayer) {
        platform::StreamingAudioPlayer *player = platform::StreamingAudioPlayer::create(this);
        if (!player)
            return;
        // setAudioPlayer does not set the delegate of the player it receives, so it is set here,
        // before playback can report anything.
        player->setDelegate(this);
        setAudioPlayer(player);
    }
    m_audioPlayer->playNow(QUrl(url), url);
    // The waiting second belongs to this item alone: an older call's second never seeks it.
    if (curTime > 0) {
        // The seek cannot be made yet because seekToTime ignores calls while the duration is 0. A
        // curTime of 42.5 therefore waits here until scheduledByms sees a duration.
        m_resumeSecond = curTime;
        if (!m_kjTimer->isActive())
            m_kjTimer->start();
    } else {
        m_resumeSecond = 0;
        m_kjTimer->stop();
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void PlayViewController::pause()
{
    if (m_audioPlayer)
        m_audioPlayer->pause();
}

void PlayViewController::repause()
{
    if (m_audioPlayer)
        m_audioPlayer->resume();
}

void PlayViewController::stop()
{
    m_timer->stop();
    m_kjTimer->stop();
    m_resumeSecond = 0;
    if (m_audioPlayer)
        m_audioPlayer->stop();
}

void PlayViewController::seekToTime(double seconds)
{
    // A seek made before the duration is known is dropped, not queued; only the second given to
    // playWithUrl waits.
    if (m_audioPlayer && m_audioPlayer->duration() > 0)
        m_audioPlayer->seekToTime(seconds);
}

bool PlayViewController::isPlaying() const
{
    return getState() == platform::StreamingAudioPlayer::Playing;
}

bool PlayViewController::isPause() const
{
    return getState() == platform::StreamingAudioPlayer::Paused;
}

int PlayViewController::getState() const
{
    // Without a player the state is Ready, so isPlaying and isPause are both false.
    return m_audioPlayer ? m_audioPlayer->state() : platform::StreamingAudioPlayer::Ready;
}

void PlayViewController::scheduled()
{
    // Ticks before the duration is known are skipped, so the callback can divide by the duration.
    if (m_audioPlayer && m_playPro && m_audioPlayer->duration() > 0)
        m_playPro(m_audioPlayer->progress(), m_audioPlayer->duration());
}

void PlayViewController::scheduledByms()
{
    // Returning here leaves the timer and the second as they are, so the next tick tries again.
    if (!m_audioPlayer || m_audioPlayer->duration() <= 0)
        return;
    // The second is copied before the field is cleared, and the timer stops first, so one request
    // gives one seek.
    const double second = m_resumeSecond;
    m_kjTimer->stop();
    m_resumeSecond = 0;
    seekToTime(second);
}

void PlayViewController::audioPlayerDidFinishPlaying(platform::AudioPlayer *player,
                                                     bool successfully)
{
    if (m_delegate)
        m_delegate->audioPlayerDidFinishPlaying(player, successfully);
}

void PlayViewController::audioPlayerStateChanged(platform::StreamingAudioPlayer *, int, int)
{
    updateControls();
}

void PlayViewController::audioPlayerUnexpectedError(platform::StreamingAudioPlayer *, int)
{
    updateControls();
}

void PlayViewController::audioPlayerDidStartPlaying(platform::StreamingAudioPlayer *,
                                                    const QString &)
{
    updateControls();
}

void PlayViewController::audioPlayerDidFinishBuffering(platform::StreamingAudioPlayer *,
                                                       const QString &)
{ }

void PlayViewController::audioPlayerDidFinishPlaying(platform::StreamingAudioPlayer *,
                                                     const QString &itemId, int stopReason,
                                                     double progress, double duration)
{
    // The delegate hears of the end whatever the reason was; the reason itself is not passed on.
    Q_UNUSED(stopReason);
    if (m_delegate)
        m_delegate->audioPlayerStopByItemId(itemId, progress, duration);
}
