/*
 * Holds one shared volume, clamped to its range, and signals real changes of it.
 */
#include "ApplicationVolume.h"

#include <QtMath>

namespace platform {

ApplicationVolume &ApplicationVolume::share()
{
    static ApplicationVolume *volume = new ApplicationVolume;
    return *volume;
}

void ApplicationVolume::setVolume(float volume)
{
    if (qIsNaN(volume))
        return;
    volume = qBound(0.0f, volume, 1.0f);
    // qFuzzyCompare is relative and unreliable at zero; adding 1 makes 0 comparable.
    if (qFuzzyCompare(volume + 1.0f, m_volume + 1.0f))
        return;
    m_volume = volume;
    Q_EMIT volumeChanged(volume);
}

} // namespace platform
