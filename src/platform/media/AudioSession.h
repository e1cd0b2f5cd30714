#pragma once

#include <QObject>
#include <atomic>

namespace platform {

// The phone's audio session and the proximity sensor switch, as the players use them. The
// desktop has one output and no sensor, so these keep the settings (for the players and for
// tests) and change nothing else. Safe to call from any thread.
class AudioSession : public QObject
{
    Q_OBJECT
public:
    enum class Category { SoloAmbient, Ambient, Playback, Record, PlayAndRecord };

    static AudioSession &sharedInstance();

    // Both answer whether the setting was taken; errors are not possible here.
    bool setCategory(Category category);
    Category category() const { return m_category.load(); }
    bool setActive(bool active);
    bool isActive() const { return m_active.load(); }

    // Sends output to the loudspeaker by default (rather than the earpiece).
    void setDefaultToSpeaker(bool speaker);
    bool defaultsToSpeaker() const { return m_speaker.load(); }
    // How often the loudspeaker rule was set, for tests.
    int speakerOverrideCount() const { return m_speakerCount.load(); }

    // The proximity sensor that darkens the screen at the ear while a clip plays.
    void setProximityMonitoringEnabled(bool enabled);
    bool isProximityMonitoringEnabled() const { return m_proximity.load(); }

Q_SIGNALS:
    void proximityMonitoringChanged(bool enabled);

private:
    AudioSession() = default;

    std::atomic<Category> m_category {Category::SoloAmbient};
    std::atomic<bool> m_active {false};
    std::atomic<bool> m_speaker {false};
    std::atomic<int> m_speakerCount {0};
    std::atomic<bool> m_proximity {false};
};

} // namespace platform
