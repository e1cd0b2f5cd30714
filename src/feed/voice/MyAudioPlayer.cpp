/*
 * Plays one clip at a time through a platform player and tells a delegate when it ends. A start
 * from a URL or from file bytes first hops to the object's own thread, then builds a platform
 * player and hands it to start(), which replaces the previous one and connects its signals.
 * Natural ends, decode errors and failed resumes go through reportEnd(), where a flag prevents a
 * second report, while stop() tells the delegate directly. A mutex-guarded list of live players
 * lets a dying delegate be cleared from each of them.
 */
#include "MyAudioPlayer.h"

#include "common/voice/VoiceConverter.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

namespace {
Q_LOGGING_CATEGORY(lcAudio, "velmora.voice.audio", QtInfoMsg)

QMutex playersMutex;
// A function-local static exists as soon as the first player registers, even during static
// initialisation. Callers hold playersMutex while they use the list.
QList<MyAudioPlayer *> &livePlayers()
{
    static QList<MyAudioPlayer *> players;
    return players;
}

MyAudioPlayer *makeShared()
{
    auto *player = new MyAudioPlayer;
    // Shared objects belong to the GUI thread, whoever asked first.
    if (QCoreApplication *app = QCoreApplication::instance())
        player->moveToThread(app->thread());
    return player;
}

bool onOwnThread(const QObject *object)
{
    return QThread::currentThread() == object->thread();
}

QAtomicInteger<quint64> tempCounter;
} // namespace

// The destructor of a player needs the same mutex, so no player can leave the list or finish dying
// while forget() runs on it. forget() must not take the lock itself, since QMutex is not recursive
// by default.
void MyAudioPlayer::delegateGone(MyAudioPlayerDelegate *delegate)
{
    QMutexLocker lock(&playersMutex);
    for (MyAudioPlayer *player : std::as_const(livePlayers()))
        player->forget(delegate);
}

MyAudioPlayer *MyAudioPlayer::share()
{
    static MyAudioPlayer *instance = makeShared();
    return instance;
}

MyAudioPlayer *MyAudioPlayer::share1()
{
    static MyAudioPlayer *instance = makeShared();
    return instance;
}

MyAudioPlayer::MyAudioPlayer(QObject *parent)
    : QObject(parent)
{
    QMutexLocker lock(&playersMutex);
    livePlayers().append(this);
}

MyAudioPlayer::~MyAudioPlayer()
{
    QMutexLocker lock(&playersMutex);
    livePlayers().removeAll(this);
}

void MyAudioPlayer::forget(MyAudioPlayerDelegate *delegate)
{
    if (m_delegate == delegate)
        m_delegate = nullptr;
}

bool MyAudioPlayer::playWihtUrl(const QUrl &url)
{
    if (!onOwnThread(this)) {
        // The caller cannot wait for the real start, so the result below only says whether the
        // file can be opened. With `this` as context, the queued call is dropped if the player is
        // destroyed first.
        QMetaObject::invokeMethod(
            this, [this, url] { playWihtUrl(url); }, Qt::QueuedConnection);
        return url.isLocalFile() && platform::AudioPlayer::canOpenFile(url.toLocalFile());
    }
    m_mymp3url = url;
    platform::AudioSession::sharedInstance().setCategory(
        platform::AudioSession::Category::Playback);
    return start(platform::AudioPlayer::create(url));
}

bool MyAudioPlayer::playWihtfile(const QString &path)
{
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(
            this, [this, path] { playWihtfile(path); }, Qt::QueuedConnection);
        return platform::AudioPlayer::canOpenFile(path);
    }
    platform::AudioSession::sharedInstance().setCategory(
        platform::AudioSession::Category::Playback);
    // If the file cannot be opened, the bytes stay empty and createWithData() decides the outcome;
    // a null result is handled in start().
    QByteArray bytes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    return start(platform::AudioPlayer::createWithData(bytes));
}

bool MyAudioPlayer::start(platform::AudioPlayer *made)
{
    // The previous clip ends here without a report, as a replaced player does.
    m_player.reset(made);
    m_endReported = false;
    if (!m_player) {
        m_audioStau = 0;
        return false;
    }
    platform::AudioPlayer *player = m_player.get();
    player->setMeteringEnabled(true);
    // The captured pointer is only compared, never dereferenced, so a signal from a player that
    // has been replaced cannot end the current clip.
    connect(player, &platform::AudioPlayer::didFinishPlaying, this, [this, player] {
        if (player == m_player.get())
            reportEnd();
    });
    connect(player, &platform::AudioPlayer::decodeErrorDidOccur, this, [this, player] {
        if (player != m_player.get())
            return;
        m_audioStau = 0;
        reportEnd();
    });
    // A refused start is told by the return value alone. A caller that owes its delegate a report
    // has to call reportEnd() itself, as playByUrlStr() does.
    if (!player->play()) {
        m_player.reset();
        m_audioStau = 0;
        return false;
    }
    m_audioStau = 1;
    Q_EMIT didStart(player->url());
    return true;
}

void MyAudioPlayer::reportEnd()
{
    if (m_endReported)
        return;
    // Set before the delegate is called: if the delegate starts another clip from its callback,
    // start() clears the flag for that clip, and setting it afterwards would swallow the new
    // clip's end.
    m_endReported = true;
    if (m_delegate)
        m_delegate->audioPlayerDidFinish(m_player.get());
}

void MyAudioPlayer::playByUrlStr(const QString &path)
{
    if (!onOwnThread(this)) {
        QMetaObject::invokeMethod(
            this, [this, path] { playByUrlStr(path); }, Qt::QueuedConnection);
        return;
    }
    m_mymp3url = path;
    platform::AudioSession::sharedInstance().setDefaultToSpeaker(true);
    const QString wav = path + ".wav";
    const bool mp3 = path.endsWith(QLatin1String(".mp3"));
    QPointer<MyAudioPlayer> self(this);
    QThreadPool::globalInstance()->start([self, path, wav, mp3] {
        if (!QFile::exists(wav)) {
            // A failed decode must not leave a WAV that later counts as ready.
            const QString part
                = wav + QStringLiteral(".%1.part").arg(tempCounter.fetchAndAddRelaxed(1));
            if (VoiceConverter::amrToWav(path, part) == 1) {
                // QFile::rename() refuses to overwrite, and another worker may have produced the
                // same WAV since the check above.
                QFile::remove(wav);
                QFile::rename(part, wav);
            } else {
                QFile::remove(part);
            }
        }
        if (!mp3)
            QFile::remove(path);
        const QString chosen = mp3 ? path : wav;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, chosen] {
                if (!self)
                    return;
                platform::AudioSession::sharedInstance().setActive(true);
                // The prompt-sound instance plays it, whichever instance was asked.
                MyAudioPlayer *player = share1();
                // start() has already cleared the flag by the time it fails, so this report does
                // go out, with a null player.
                if (!player->playWihtUrl(QUrl::fromLocalFile(chosen)))
                    player->reportEnd();
            },
            Qt::QueuedConnection);
    });
}

void MyAudioPlayer::pause()
{
    m_audioStau = 2;
    if (m_player)
        m_player->pause();
}

void MyAudioPlayer::repause()
{
    if (!m_player)
        return;
    m_audioStau = 1;
    // A resumed clip will end again, and that end has to be reported even if an earlier one was.
    m_endReported = false;
    if (!m_player->play()) {
        m_audioStau = 0;
        reportEnd();
    }
}

void MyAudioPlayer::stop()
{
    m_audioStau = 0;
    if (m_player)
        m_player->stop();
    // Every stop is told, even a second one; the stopped clip's own end or error signal
    // that may still come is not told again.
    m_endReported = true;
    if (m_delegate)
        m_delegate->audioPlayerDidFinish(m_player.get());
}

void MyAudioPlayer::seekToTime(double seconds)
{
    if (m_player)
        m_player->setCurrentTime(seconds);
}

void MyAudioPlayer::setVoluem(double volume)
{
    qCInfo(lcAudio, "1声音大小%f", volume);
    if (m_player)
        m_player->setVolume(float(volume));
}

bool MyAudioPlayer::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

double MyAudioPlayer::getDuration() const
{
    return m_player ? m_player->duration() : 0.0;
}

double MyAudioPlayer::getNowtime() const
{
    return m_player ? m_player->currentTime() : 0.0;
}

bool MyAudioPlayer::isThisMp3(const QString &text) const
{
    // The type is checked first because a QVariant holding a QUrl also converts to text and could
    // otherwise compare equal.
    return m_mymp3url.typeId() == QMetaType::QString && m_mymp3url.toString() == text;
}
