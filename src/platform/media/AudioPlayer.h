#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <functional>

namespace platform {

// The phone's audio player: plays one local sound file (or bytes held in memory), and says
// when it reached the end. A player is made for one source; it cannot be made for a file
// it cannot open, so a caller learns of a missing or unplayable file at once. Every call
// and every signal belongs to the thread that made the player (the GUI thread).
class AudioPlayer : public QObject
{
    Q_OBJECT
public:
    // Makes a player for `url` (a local file), or, when `url` is empty, for `data`.
    using Factory = std::function<AudioPlayer *(const QUrl &url, const QByteArray &data)>;

    // The application's player (Qt Multimedia) or what a test installed; nullptr when the
    // source cannot be opened or is not a sound this player knows.
    static AudioPlayer *create(const QUrl &fileUrl);
    static AudioPlayer *createWithData(const QByteArray &data);
    // An empty factory restores the real player.
    static void setFactory(Factory factory);
    // Readies the real player's backend so that the first sound starts without delay; call
    // on the GUI thread at a quiet moment. Nothing happens while a test's factory is set.
    static void warmUp();

    // Whether the first bytes of a source look like a sound the player knows
    // (RIFF/WAVE, MP3 with or without ID3, Ogg, FLAC, MP4 audio).
    static bool looksPlayable(const QByteArray &head);
    // Readable, not empty and looksPlayable.
    static bool canOpenFile(const QString &path);
    // Seconds of audio in a WAV header, or a negative value when it is not one.
    static double wavDuration(const QByteArray &head, qint64 totalSize);
    // For a factory: whether the source (the file at `url`, else `data`) opens and
    // looksPlayable; `headerDuration` then gets the wavDuration of its first bytes.
    static bool inspectSource(const QUrl &url, const QByteArray &data, double &headerDuration);

    explicit AudioPlayer(QObject *parent = nullptr);
    ~AudioPlayer() override;

    QUrl url() const { return m_url; }

    // Starts or resumes; false when the player cannot play.
    virtual bool play() = 0;
    // Keeps the position.
    virtual void pause() = 0;
    // Stops without a report; the position stays where it was.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    // Seconds.
    virtual double duration() const = 0;
    virtual double currentTime() const = 0;
    virtual void setCurrentTime(double seconds) = 0;
    virtual float volume() const = 0;
    virtual void setVolume(float volume) = 0;
    // Level metering is kept as a setting; nothing reads the levels.
    bool isMeteringEnabled() const { return m_metering; }
    void setMeteringEnabled(bool enabled) { m_metering = enabled; }

Q_SIGNALS:
    // The sound reached its end by itself (not after stop()).
    void didFinishPlaying(bool successfully);
    // The source turned out undecodable after the player was made.
    void decodeErrorDidOccur(const QString &message);

protected:
    void setUrl(const QUrl &url) { m_url = url; }

private:
    QUrl m_url;
    bool m_metering = false;
};

} // namespace platform
