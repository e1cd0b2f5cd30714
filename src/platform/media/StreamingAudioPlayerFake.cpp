/*
 * Simulates a streaming player as a small state machine, driven by the player calls and by the
 * test's stream events. State changes and item endings each pass through one helper, which updates
 * the fields first and then tells the delegate, if one is set. The active flag guards the endings,
 * so an item is reported finished at most once.
 */
#include "StreamingAudioPlayerFake.h"

namespace platform {

namespace {

// Weak, so last() turns null when the newest fake is destroyed, even if older ones are alive.
QPointer<StreamingAudioPlayerFake> &lastStreamingFake()
{
    static QPointer<StreamingAudioPlayerFake> fake;
    return fake;
}

} // namespace

void StreamingAudioPlayerFake::install()
{
    StreamingAudioPlayer::setFactory(
        [](QObject *parent) { return new StreamingAudioPlayerFake(parent); });
}

void StreamingAudioPlayerFake::uninstall()
{
    StreamingAudioPlayer::setFactory({});
}

StreamingAudioPlayerFake *StreamingAudioPlayerFake::last()
{
    return lastStreamingFake();
}

StreamingAudioPlayerFake::StreamingAudioPlayerFake(QObject *parent)
    : StreamingAudioPlayer(parent)
{
    lastStreamingFake() = this;
}

StreamingAudioPlayerFake::~StreamingAudioPlayerFake() = default;

void StreamingAudioPlayerFake::playNow(const QUrl &url, const QString &itemId)
{
    m_calls << QStringLiteral("playNow:") + itemId;
    // Must come before the fields are overwritten: the report carries the old item's id, progress
    // and duration.
    endItem(Replaced);
    m_url = url;
    m_itemId = itemId;
    m_itemActive = true;
    m_started = false;
    m_duration = 0;
    m_progress = 0;
    setState(Buffering);
}

void StreamingAudioPlayerFake::pause()
{
    m_calls << QStringLiteral("pause");
    if (m_itemActive)
        setState(Paused);
}

void StreamingAudioPlayerFake::resume()
{
    m_calls << QStringLiteral("resume");
    // A known duration decides the state: with 10 seconds set the item resumes to Playing, with 0
    // to Buffering.
    if (m_itemActive)
        setState(m_duration > 0 ? Playing : Buffering);
}

void StreamingAudioPlayerFake::stop()
{
    m_calls << QStringLiteral("stop");
    // Without an active item no end is reported, but the state still becomes Stopped.
    endItem(UserAction);
    setState(Stopped);
}

void StreamingAudioPlayerFake::seekToTime(double seconds)
{
    m_calls << QStringLiteral("seek:") + QString::number(seconds);
    // duration() is also 0 without an active item; such a seek appears in calls() but not in
    // seeks().
    if (duration() <= 0)
        return;
    m_seeks << seconds;
    m_progress = seconds;
}

void StreamingAudioPlayerFake::setDuration(double seconds)
{
    m_duration = seconds;
    if (!m_itemActive || seconds <= 0 || m_state == Paused)
        return;
    setState(Playing);
    // The start is reported once per item, however often the duration is set; playNow() rearms it.
    if (!m_started) {
        m_started = true;
        if (m_delegate)
            m_delegate->audioPlayerDidStartPlaying(this, m_itemId);
    }
}

void StreamingAudioPlayerFake::startBuffering()
{
    if (m_itemActive)
        setState(Buffering);
}

void StreamingAudioPlayerFake::finishItem()
{
    if (!m_itemActive)
        return;
    m_progress = m_duration;
    endItem(EndOfFile);
    setState(Stopped);
}

void StreamingAudioPlayerFake::fail(int errorCode)
{
    if (!m_itemActive)
        return;
    // The delegate hears the state change, then the error, then the item's end, and the state
    // stays Error.
    setState(Error);
    if (m_delegate)
        m_delegate->audioPlayerUnexpectedError(this, errorCode);
    endItem(Failed);
}

void StreamingAudioPlayerFake::setState(int state)
{
    if (state == m_state)
        return;
    const int previous = m_state;
    m_state = state;
    if (m_delegate)
        m_delegate->audioPlayerStateChanged(this, state, previous);
}

void StreamingAudioPlayerFake::endItem(int reason)
{
    if (!m_itemActive)
        return;
    // Cleared before the delegate is called, so a stop() made inside the callback does not report
    // this item again.
    m_itemActive = false;
    if (m_delegate)
        m_delegate->audioPlayerDidFinishPlaying(this, m_itemId, reason, m_progress, m_duration);
}

} // namespace platform
