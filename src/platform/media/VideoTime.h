#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace platform {

// A point in a video as a whole number of units over a time scale, so the arithmetic the
// screens do on media times (integer steps, whole seconds) comes out the same on every
// backend. A time scale of 0 marks a time that is not known yet.
struct VideoTime
{
    qint64 value = 0;
    qint32 timescale = 0;

    constexpr VideoTime() = default;
    constexpr VideoTime(qint64 v, qint32 scale)
        : value(v)
        , timescale(scale)
    { }

    static constexpr VideoTime fromMSecs(qint64 ms) { return {ms, 1000}; }
    static constexpr VideoTime zero() { return {0, 1}; }

    constexpr bool isValid() const { return timescale > 0; }
    // Seconds as a double; an unknown time counts as 0.
    constexpr double seconds() const { return timescale > 0 ? double(value) / timescale : 0.0; }
    // Whole seconds by integer division; an unknown time counts as 0.
    constexpr qint64 wholeSeconds() const { return timescale > 0 ? value / timescale : 0; }
    constexpr qint64 toMSecs() const
    {
        return timescale > 0 ? qint64(double(value) * 1000.0 / timescale + 0.5) : 0;
    }

    // Compares the instants, whatever the time scales.
    friend constexpr bool operator==(const VideoTime &a, const VideoTime &b)
    {
        return a.timescale > 0 && b.timescale > 0
            ? a.value * qint64(b.timescale) == b.value * qint64(a.timescale)
            : a.timescale == b.timescale && a.value == b.value;
    }
    friend constexpr bool operator<(const VideoTime &a, const VideoTime &b)
    {
        return a.value * qint64(b.timescale) < b.value * qint64(a.timescale);
    }
};

} // namespace platform

Q_DECLARE_METATYPE(platform::VideoTime)
