/*
 * Plays one item at a time from a URL and reports its course to a delegate. The player's signals
 * arrive in onStatus(), onPlaybackState() and onError(); together with m_wantPlay, the last wish
 * of the caller, they are turned into one state by updateState(). m_itemActive guards it all: it
 * is set by playNow() and cleared by finishItem(), and signals that come while it is false are
 * ignored. An item therefore gets one finish report, whichever way it ends.
 */
#include "StreamingAudioPlayerQt.h"

#include <QAudioOutput>

namespace platform {

StreamingAudioPlayerQt::StreamingAudioPlayerQt(QObject *parent)
    : StreamingAudioPlayer(parent)
    , m_player(new QMediaPlayer(this))
    , m_output(new QAudioOutput(m_player))
{
    m_player->setAudioOutput(m_output);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, &StreamingAudioPlayerQt::onStatus);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            &StreamingAudioPlayerQt::onPlaybackState);
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error error, const QString &) { onError(error); });
}

StreamingAudioPlayerQt::~StreamingAudioPlayerQt()
{
    // Nothing is reported from a player that is going away.
    m_delegate = nullptr;
    // Cut before stop(), whose state change would otherwise call back into an object being
    // destroyed.
    m_player->disconnect(this);
    m_player->stop();
}

void StreamingAudioPlayerQt::playNow(const QUrl &url, const QString &itemId)
{
    // The old item is finished first, while m_itemId and the player's position still belong to it.
    finishItem(Replaced);
    m_itemId = itemId;
    m_itemActive = true;
    m_started = false;
    m_buffered = false;
    m_wantPlay = true;
    m_player->setSource(url);
    m_player->play();
    updateState();
}

void StreamingAudioPlayerQt::pause()
{
    if (!m_itemActive)
        return;
    m_wantPlay = false;
    m_player->pause();
    updateState();
}

void StreamingAudioPlayerQt::resume()
{
    if (!m_itemActive)
        return;
    m_wantPlay = true;
    m_player->play();
    updateState();
}

void StreamingAudioPlayerQt::stop()
{
    // Finished before the player stops, so that the report carries the position reached and the
    // player's own stop signal finds no active item.
    finishItem(UserAction);
    m_wantPlay = false;
    m_player->stop();
    setState(Stopped);
}

void StreamingAudioPlayerQt::seekToTime(double seconds)
{
    // A seek is ignored while the duration is unknown. Negative times go to the start, and 2.5
    // seconds become position 2500.
    if (duration() > 0)
        m_player->setPosition(qint64(qMax(0.0, seconds) * 1000.0));
}

double StreamingAudioPlayerQt::duration() const
{
    return m_itemActive ? qMax<qint64>(0, m_player->duration()) / 1000.0 : 0.0;
}

double StreamingAudioPlayerQt::progress() const
{
    return m_itemActive ? qMax<qint64>(0, m_player->position()) / 1000.0 : 0.0;
}

void StreamingAudioPlayerQt::onStatus(QMediaPlayer::MediaStatus status)
{
    if (!m_itemActive)
        return;
    switch (status) {
    case QMediaPlayer::EndOfMedia:
        finishItem(EndOfFile);
        m_wantPlay = false;
        setState(Stopped);
        return;
    // The player may also signal an error for the same media; whichever comes first ends the item,
    // and the other is then ignored.
    case QMediaPlayer::InvalidMedia:
        onError(QMediaPlayer::FormatError);
        return;
    case QMediaPlayer::BufferedMedia:
        // The status can return to buffered after a stall, but the delegate hears of it once per
        // item.
        if (!m_buffered) {
            m_buffered = true;
            if (m_delegate)
                m_delegate->audioPlayerDidFinishBuffering(this, m_itemId);
        }
        break;
    default:
        break;
    }
    updateState();
}

void StreamingAudioPlayerQt::onPlaybackState(QMediaPlayer::PlaybackState)
{
    if (m_itemActive)
        updateState();
}

void StreamingAudioPlayerQt::onError(QMediaPlayer::Error error)
{
    if (!m_itemActive || error == QMediaPlayer::NoError)
        return;
    int code = OtherError;
    switch (error) {
    case QMediaPlayer::ResourceError:
    case QMediaPlayer::NetworkError:
    case QMediaPlayer::AccessDeniedError:
        code = DataSourceError;
        break;
    case QMediaPlayer::FormatError:
        code = StreamParseError;
        break;
    default:
        break;
    }
    m_wantPlay = false;
    // The order the delegate sees is the state change, then the error code, then the end of the
    // item.
    setState(Error);
    if (m_delegate)
        m_delegate->audioPlayerUnexpectedError(this, code);
    finishItem(Failed);
}

// Playing only once the media is loaded and the player runs; before that, buffering.
void StreamingAudioPlayerQt::updateState()
{
    if (!m_itemActive)
        return;
    // The caller's wish comes first: a paused item shows Paused even while its media is still
    // loading.
    if (!m_wantPlay) {
        setState(Paused);
        return;
    }
    const QMediaPlayer::MediaStatus status = m_player->mediaStatus();
    const bool loaded
        = status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia;
    if (loaded && m_player->playbackState() == QMediaPlayer::PlayingState) {
        // Only the first change to playing announces the start. An item that stalls goes to
        // Buffering and back to Playing without a second announcement.
        if (!m_started) {
            m_started = true;
            setState(Playing);
            if (m_delegate)
                m_delegate->audioPlayerDidStartPlaying(this, m_itemId);
            return;
        }
        setState(Playing);
    } else {
        setState(Buffering);
    }
}

void StreamingAudioPlayerQt::setState(int state)
{
    if (state == m_state)
        return;
    const int previous = m_state;
    // Stored before the call, so a delegate that asks state() gets the new value.
    m_state = state;
    if (m_delegate)
        m_delegate->audioPlayerStateChanged(this, state, previous);
}

void StreamingAudioPlayerQt::finishItem(int reason)
{
    if (!m_itemActive)
        return;
    // Both must be read before m_itemActive is cleared, as they return 0 without an active item.
    const double atProgress = progress();
    const double atDuration = duration();
    m_itemActive = false;
    if (m_delegate)
        m_delegate->audioPlayerDidFinishPlaying(this, m_itemId, reason, atProgress, atDuration);
}

} // namespace platform
