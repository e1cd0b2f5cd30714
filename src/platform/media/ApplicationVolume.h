#pragma once

#include <QObject>

namespace platform {

// The application's output volume, 0 to 1, standing in for the device's media volume:
// every video player multiplies its own volume by it. It starts at 1 and is not stored.
class ApplicationVolume : public QObject
{
    Q_OBJECT
public:
    static ApplicationVolume &share();

    float volume() const { return m_volume; }
    void setVolume(float volume);

Q_SIGNALS:
    void volumeChanged(float volume);

private:
    ApplicationVolume() = default;
    float m_volume = 1.0f;
};

} // namespace platform
