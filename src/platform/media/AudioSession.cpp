/*
 * Keeps the session settings in atomics on one shared object and signals proximity changes.
 */
#include "AudioSession.h"

namespace platform {

AudioSession &AudioSession::sharedInstance()
{
    static AudioSession session;
    return session;
}

bool AudioSession::setCategory(Category category)
{
    m_category.store(category);
    return true;
}

bool AudioSession::setActive(bool active)
{
    m_active.store(active);
    return true;
}

void AudioSession::setDefaultToSpeaker(bool speaker)
{
    m_speaker.store(speaker);
    ++m_speakerCount;
}

void AudioSession::setProximityMonitoringEnabled(bool enabled)
{
    // exchange() stores and returns the old value in one step, so callers racing to set the same
    // value signal once.
    if (m_proximity.exchange(enabled) != enabled)
        Q_EMIT proximityMonitoringChanged(enabled);
}

} // namespace platform
