/*
 * Swaps in scripted players through the AudioPlayer factory. install() sets a lambda that checks
 * the source first; each fake then enters itself in a mutex-guarded list on construction and
 * leaves it on destruction, and instances() and last() read that list. The test moves a fake along
 * with finish() and failDecode(), which emit the signals directly.
 */
#include "AudioPlayerFake.h"

#include <QMutex>
#include <QThread>

namespace platform {

namespace {
QMutex fakesMutex;
QList<QPointer<AudioPlayerFake>> fakes;
int made = 0;
} // namespace

void AudioPlayerFake::install()
{
    {
        QMutexLocker lock(&fakesMutex);
        fakes.clear();
        made = 0;
    }
    AudioPlayer::setFactory([](const QUrl &url, const QByteArray &data) -> AudioPlayer * {
        double duration = 0;
        if (!inspectSource(url, data, duration))
            return nullptr;
        // A source without a readable WAV head comes back with a negative duration, which becomes
        // 0 here.
        return new AudioPlayerFake(url, data, std::max(0.0, duration));
    });
}

void AudioPlayerFake::uninstall()
{
    AudioPlayer::setFactory({});
}

QList<AudioPlayerFake *> AudioPlayerFake::instances()
{
    QMutexLocker lock(&fakesMutex);
    QList<AudioPlayerFake *> alive;
    for (const auto &f : std::as_const(fakes))
        if (f)
            alive.append(f);
    return alive;
}

AudioPlayerFake *AudioPlayerFake::last()
{
    const auto alive = instances();
    return alive.isEmpty() ? nullptr : alive.last();
}

int AudioPlayerFake::createdCount()
{
    QMutexLocker lock(&fakesMutex);
    return made;
}

AudioPlayerFake::AudioPlayerFake(const QUrl &url, const QByteArray &data, double duration)
    : m_data(data)
    , m_duration(duration)
{
    setUrl(url);
    QMutexLocker lock(&fakesMutex);
    fakes.append(this);
    ++made;
}

AudioPlayerFake::~AudioPlayerFake()
{
    QMutexLocker lock(&fakesMutex);
    // The QPointer still holds this object, since Qt clears it later, in the QObject destructor,
    // so the entry is found.
    fakes.removeAll(this);
}

bool AudioPlayerFake::play()
{
    // Noted before the failure check, so a refused play shows in calls() too.
    m_calls << QStringLiteral("play");
    m_playThread = QThread::currentThread();
    if (m_failed)
        return false;
    m_playing = true;
    return true;
}

void AudioPlayerFake::pause()
{
    m_calls << QStringLiteral("pause");
    m_playing = false;
}

void AudioPlayerFake::stop()
{
    m_calls << QStringLiteral("stop");
    m_playing = false;
}

void AudioPlayerFake::setCurrentTime(double seconds)
{
    m_calls << QStringLiteral("seek:%1").arg(seconds);
    m_time = seconds;
}

void AudioPlayerFake::setVolume(float volume)
{
    m_calls << QStringLiteral("volume:%1").arg(double(volume));
    m_volume = volume;
}

void AudioPlayerFake::finish()
{
    if (!m_playing)
        return;
    m_playing = false;
    m_time = 0;
    Q_EMIT didFinishPlaying(true);
}

void AudioPlayerFake::failDecode(const QString &message)
{
    // Stays set, so each later play() answers false.
    m_failed = true;
    m_playing = false;
    Q_EMIT decodeErrorDidOccur(message);
}

} // namespace platform
