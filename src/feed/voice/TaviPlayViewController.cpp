/*
 * Downloads voice clips, keeps them on disk in playable form and plays them, while one set of
 * shared indicator views moves between the rows. A tap enters through toggleRow(), which pauses,
 * resumes or starts; a start plays a cached WAV at once or goes through fetch(), a worker running
 * storeClip(), and onStored(). m_mymp3url names the clip wanted last, so a late result for another
 * clip leaves the display alone. Failures meet in fail() and ends in audioPlayerDidFinish(); both
 * stop the pictures and tell the row's delegate.
 */
#include "TaviPlayViewController.h"

#include "MyAudioPlayer.h"
#include "TaviSpinnerView.h"
#include "common/voice/VoiceConverter.h"

#include "common/QDV.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioSession.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

const QString stopImgName = QStringLiteral("StopImg");
const QString cacheFolder = QStringLiteral("TaviAmr");

// Picture names are numbered from 1, so the prefix "bofang" loads bofang1, bofang2 and bofang3.
QList<QImage> animationFrames(const QString &prefix)
{
    QList<QImage> frames;
    for (int i = 1; i <= 3; ++i)
        frames.append(platform::imageNamed(QStringLiteral("%1%2").arg(prefix).arg(i)));
    return frames;
}

QMutex controllersMutex;
QList<TaviPlayViewController *> &liveControllers()
{
    static QList<TaviPlayViewController *> controllers;
    return controllers;
}

// Where each lent view's watch on its current host is kept, so a move drops the old one.
QHash<QWidget *, QMetaObject::Connection> &hostWatches()
{
    static QHash<QWidget *, QMetaObject::Connection> watches;
    return watches;
}

// Gives each store its own temporary names, so two workers storing the same clip do not write into
// one file.
QAtomicInteger<quint64> partCounter;

bool replaceFile(const QString &from, const QString &to)
{
    // rename(2) replaces the target in one step, so no reader ever sees half a file.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Runs on a worker: keeps the downloaded bytes of one clip. An AMR clip is decoded to a
// temporary name and renamed only when the decoding worked, so a bad or cut download never
// leaves a WAV that counts as cached.
bool storeClip(const QString &clip, const QString &wav, bool mp3, const QByteArray &bytes)
{
    const QString target = mp3 ? clip : wav;
    // A key that contains "/" puts its file in a subfolder, so the parent folder is created for
    // each clip and not once for the cache.
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    const QString tag = QString::number(partCounter.fetchAndAddRelaxed(1));
    if (mp3) {
        // QSaveFile writes to a temporary file and replaces the target only in commit(), so a
        // short write leaves no partial clip under the final name.
        QSaveFile file(clip);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()
            && file.commit();
    }
    const QString download = wav + QStringLiteral(".amr.%1.part").arg(tag);
    const QString decoded = wav + QStringLiteral(".%1.part").arg(tag);
    bool ok = false;
    {
        // The inner scope closes the file, and so flushes it, before the decoder opens it by name.
        QFile file(download);
        ok = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // Each step runs only if the one before worked: a full write, then a decode result of 1, then
    // the rename. The download is removed either way; the decoded file needs removing only on
    // failure, since a successful rename has already moved it away.
    ok = ok && VoiceConverter::amrToWav(download, decoded) == 1 && replaceFile(decoded, wav);
    QFile::remove(download);
    if (!ok)
        QFile::remove(decoded);
    return ok;
}

} // namespace

// ---- Shared objects ----

TaviPlayViewController *TaviPlayViewController::share()
{
    static TaviPlayViewController *instance = [] {
        auto *player = new TaviPlayViewController;
        if (QCoreApplication *app = QCoreApplication::instance()) {
            player->moveToThread(app->thread());
            // Ready the audio backend once the GUI thread is free, so the first tap does
            // not pay for it.
            QMetaObject::invokeMethod(
                app, [] { platform::AudioPlayer::warmUp(); }, Qt::QueuedConnection);
        }
        return player;
    }();
    return instance;
}

TaviSpinnerView *TaviPlayViewController::sharex()
{
    // The QPointer turns null if the view is ever destroyed, so the next call builds a new one
    // instead of returning a dangling pointer. The two image views below work the same way.
    static QPointer<TaviSpinnerView> view;
    if (!view) {
        view = new TaviSpinnerView;
        view->setObjectName(QStringLiteral("loading"));
        view->setGeometry(platform::Screen::rect(7, 5, 10, 10));
    }
    return view;
}

platform::ImageView *TaviPlayViewController::shareimg()
{
    static QPointer<platform::ImageView> view;
    if (!view) {
        view = new platform::ImageView;
        view->setObjectName(QStringLiteral("myImgView"));
        view->setGeometry(platform::Screen::rect(8, 5, 10, 10));
    }
    return view;
}

platform::ImageView *TaviPlayViewController::shareimg2()
{
    static QPointer<platform::ImageView> view;
    if (!view) {
        view = new platform::ImageView;
        view->setObjectName(QStringLiteral("myImgView2"));
        view->setGeometry(platform::Screen::rect(0, 0, 40, 40));
    }
    return view;
}

TaviPlayViewController::TaviPlayViewController(MyAudioPlayer *audio, QObject *parent)
    : platform::ViewController(parent)
    , m_audio(audio ? audio : MyAudioPlayer::share())
{
    {
        // The extra scope releases the mutex before the audio session is touched.
        QMutexLocker lock(&controllersMutex);
        liveControllers().append(this);
    }
    platform::AudioSession::sharedInstance().setDefaultToSpeaker(true);
}

TaviPlayViewController::~TaviPlayViewController()
{
    // Another controller may have taken over the same audio player since, and its registration
    // must stay.
    if (m_audio->delegate() == this)
        m_audio->setDelegate(nullptr);
    QMutexLocker lock(&controllersMutex);
    liveControllers().removeAll(this);
}

void TaviPlayViewController::delegateGone(TaviPlayViewControllerDelegate *delegate)
{
    QMutexLocker lock(&controllersMutex);
    for (TaviPlayViewController *controller : std::as_const(liveControllers()))
        if (controller->m_delegate == delegate)
            controller->m_delegate = nullptr;
}

// ---- The row toggle ----

void TaviPlayViewController::lend(QWidget *view, QWidget *host)
{
    if (!view || !host)
        return;
    auto &watches = hostWatches();
    // For a view that was not lent before, value() gives an empty connection, and disconnecting
    // that does nothing.
    QObject::disconnect(watches.value(view));
    // setParent() moves a widget to (0, 0) in its new parent and hides it, so the position is
    // saved here and put back afterwards, and the view has to be shown again at the end.
    const QRect frame = view->geometry();
    view->setParent(host);
    view->setGeometry(frame);
    view->raise();
    // A widget is destroyed before its children and says so first: take the view back
    // then, so a row that goes away never takes the player's views with it.
    watches.insert(view, QObject::connect(host, &QObject::destroyed, view, [view, host] {
                       if (view->parentWidget() == host) {
                           view->hide();
                           view->setParent(nullptr);
                       }
                       hostWatches().remove(view);
                   }));
    if (auto *spinner = qobject_cast<TaviSpinnerView *>(view))
        spinner->syncVisibility();
    else
        view->show();
}

void TaviPlayViewController::toggleRow(TaviPlayViewControllerDelegate *row, QWidget *soundView,
                                       QWidget *idleIcon, const QString &clipUrl)
{
    // Posted before this row's icon is hidden: the observers set by observeStopImg() show their
    // icons on it, this row's included, so a later post would bring the icon back beside the
    // animation.
    platform::NotificationCenter::defaultCenter().postNotification(stopImgName);
    lend(loading(), soundView);
    lend(myImgView(), soundView);
    if (idleIcon)
        idleIcon->hide();
    // Set before any branch, because an unusable address or a cached file that will not play fails
    // inside the call, and that failure must reach this row and not the previous one.
    setDelegate(row);
    if (isPlaying()) {
        pause();
        if (idleIcon)
            idleIcon->show();
    } else if (isThisMp3(clipUrl)) {
        play();
        // A clip whose player failed (undecodable, or it never got on) cannot resume: it is
        // started anew, as by a first tap.
        if (isOver()) {
            // The failed resume may already have reported an end to the row, which may have shown
            // its still icon again.
            if (idleIcon)
                idleIcon->hide();
            playByUrlStr2(clipUrl);
        }
    } else if (clipUrl.isEmpty()) {
        // A row without a clip has nothing to fetch: it fails at once, like a clip that
        // could not be had, so the row shows its still icon again.
        Q_EMIT clipFailed(clipUrl);
        if (m_delegate)
            m_delegate->audioPlayerDidFinish(nullptr);
    } else {
        playByUrlStr2(clipUrl);
    }
}

void TaviPlayViewController::takeBack(QWidget *soundView)
{
    if (!soundView)
        return;
    for (QWidget *view : {static_cast<QWidget *>(sharex()), static_cast<QWidget *>(shareimg())}) {
        // A view that has since been lent to another row is left there.
        if (view->parentWidget() != soundView)
            continue;
        QObject::disconnect(hostWatches().take(view));
        view->hide();
        view->setParent(nullptr);
    }
}

void TaviPlayViewController::observeStopImg(QWidget *idleIcon)
{
    if (!idleIcon)
        return;
    // Covers a notification that is delivered after the icon is gone.
    QPointer<QWidget> icon(idleIcon);
    platform::NotificationCenter::defaultCenter().addObserver(
        idleIcon, stopImgName, [icon](const platform::Notification &) {
            if (icon)
                icon->show();
        });
}

// ---- Playing ----

void TaviPlayViewController::applyProximityRule()
{
    // This only ever switches the monitoring on, and only when the setting holds some text.
    // Pausing, failing and finishing switch it off without looking at the setting.
    if (!platform::UserDefaults::standard().stringForKey(QStringLiteral("TingTong")).isEmpty())
        platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(true);
}

void TaviPlayViewController::playByUrlStr2(const QString &url)
{
    startClip(url, Look::Bofang);
}

void TaviPlayViewController::playByUrlStr3(const QString &url)
{
    startClip(url, Look::Mine);
}

void TaviPlayViewController::playByUrlStr(const QString &url)
{
    startClip(url, Look::Plain);
}

// The common start behind the three public variants, which differ only in the look: Bofang uses
// the spinner and the first image view, Mine the second image view, and Plain no pictures.
void TaviPlayViewController::startClip(const QString &url, Look look)
{
    if (url.isEmpty())
        return;
    applyProximityRule();
    // Recorded before anything can fail or finish, since fail() and onStored() compare their URL
    // with it to tell whether the clip is still wanted.
    m_mymp3url = url;
    m_look = look;
    platform::AudioSession::sharedInstance().setDefaultToSpeaker(true);
    if (look == Look::Bofang)
        sharex()->stopAnimating();
    const QString wav = wavPath(url);
    if (!wav.isEmpty() && QFileInfo::exists(wav)) {
        // The pictures start before the player does, so that fail() can stop them again; the other
        // way round, a failed clip would keep animating.
        startLook();
        if (!playCached(url))
            fail(url);
        return;
    }
    if (look == Look::Bofang)
        sharex()->startAnimating();
    m_audio->setDelegate(this);
    fetch(url);
}

void TaviPlayViewController::startLook()
{
    if (m_look == Look::Bofang)
        playImg();
    else if (m_look == Look::Mine)
        playImg2();
}

void TaviPlayViewController::fetch(const QString &url)
{
    // A second tap joins the running download. If A is tapped, then B, then A again, A is fetched
    // once and still plays on arrival, because m_mymp3url is A again.
    if (m_fetching.contains(url))
        return;
    // An empty clipPath() means the file would land outside the cache folder.
    if (!HttpFetch::isWebAddress(url) || clipPath(url).isEmpty()) {
        fail(url);
        return;
    }
    // The entry stays until the worker has stored the clip, not just until the bytes arrive, so a
    // tap during decoding does not start a second download.
    m_fetching.insert(url);
    HttpFetch::Options options;
    options.timeoutMs = downloadTimeoutMs;
    options.maxBytes = maxClipBytes;
    HttpFetch::get(url, options, this,
                   [this, url](const HttpFetch::Result &result) { onDownloaded(url, result); });
}

void TaviPlayViewController::onDownloaded(const QString &url, const HttpFetch::Result &result)
{
    // A successful answer without any bytes counts as a failure too.
    if (!result.ok() || result.body.isEmpty()) {
        m_fetching.remove(url);
        fail(url);
        return;
    }
    const QByteArray bytes = result.body;
    const QString clip = clipPath(url);
    const QString wav = wavPath(url);
    const bool mp3 = isMp3Clip(url);
    // If the controller is destroyed meanwhile, the worker still stores the clip and only the
    // report is dropped. The pointer is tested back on the application's thread, not on the
    // worker.
    QPointer<TaviPlayViewController> self(this);
    QThreadPool::globalInstance()->start([self, url, clip, wav, mp3, bytes] {
        const bool ok = storeClip(clip, wav, mp3, bytes);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, url, ok] {
                if (self)
                    self->onStored(url, ok);
            },
            Qt::QueuedConnection);
    });
}

void TaviPlayViewController::onStored(const QString &url, bool ok)
{
    m_fetching.remove(url);
    if (!ok) {
        fail(url);
        return;
    }
    // A later tap chose another clip: this one stays cached for its next tap.
    if (url != m_mymp3url)
        return;
    // The spinner from startClip() keeps running until the player has really started; on failure
    // fail() stops it.
    if (!playCached(url)) {
        fail(url);
        return;
    }
    if (m_look == Look::Bofang)
        sharex()->stopAnimating();
    startLook();
}

bool TaviPlayViewController::playCached(const QString &url)
{
    QString file;
    if (isMp3Clip(url)) {
        file = clipPath(url);
    } else {
        // Only the WAV is played, so an undecoded file left under the clip's name is cleared away.
        // Removing a file that does not exist merely returns false.
        QFile::remove(clipPath(url));
        file = wavPath(url);
    }
    platform::AudioSession::sharedInstance().setActive(true);
    // A start that fails here makes no report through the delegate. The false result is what leads
    // both callers to fail().
    const bool started = m_audio->playWihtUrl(QUrl::fromLocalFile(file));
    m_audio->setDelegate(this);
    if (started)
        Q_EMIT clipStarted(url);
    return started;
}

// The signal goes out for any clip, the rest only for the one wanted now. If A is tapped, then B,
// and A's download fails, listeners hear of A while B's spinner and row stay untouched.
void TaviPlayViewController::fail(const QString &url)
{
    Q_EMIT clipFailed(url);
    if (url != m_mymp3url)
        return;
    // Back to idle, so the row's next tap simply tries again.
    if (m_look == Look::Bofang)
        sharex()->stopAnimating();
    platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(false);
    stopImg();
    stopImg2();
    if (m_delegate)
        m_delegate->audioPlayerDidFinish(nullptr);
}

void TaviPlayViewController::play()
{
    applyProximityRule();
    m_audio->repause();
    sharex()->stopAnimating();
    // A player that cannot resume has told its end already: the clip is not playing.
    if (!isOver())
        playImg();
}

void TaviPlayViewController::pause()
{
    platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(false);
    m_audio->pause();
    sharex()->stopAnimating();
    stopImg();
}

// The resume for clips begun with playByUrlStr3(), whose pictures run in shareimg2() and not in
// shareimg().
void TaviPlayViewController::play2()
{
    applyProximityRule();
    m_audio->repause();
    sharex()->stopAnimating();
    if (!isOver())
        playImg2();
}

void TaviPlayViewController::pause2()
{
    platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(false);
    m_audio->pause();
    sharex()->stopAnimating();
    stopImg2();
}

void TaviPlayViewController::stop()
{
    // While this controller is the audio player's delegate, this call leads straight to
    // audioPlayerDidFinish(), which stops the pictures and the proximity monitoring. Only the
    // spinner is left to stop here.
    m_audio->stop();
    sharex()->stopAnimating();
}

bool TaviPlayViewController::isPlaying() const
{
    return m_audio->isPlaying();
}

// Both conditions are needed to resume: a clip that is still downloading, or whose WAV has been
// deleted, has the right URL but must go through a full start.
bool TaviPlayViewController::isThisMp3(const QString &url) const
{
    if (url != m_mymp3url)
        return false;
    const QString wav = wavPath(url);
    return !wav.isEmpty() && QFileInfo::exists(wav);
}

// State 0 means stopped, failed or not yet started. A clip that ran to its natural end keeps state
// 1 and so does not count as over.
bool TaviPlayViewController::isOver() const
{
    return m_audio->getPlayStu() == 0;
}

int TaviPlayViewController::getTaviStu() const
{
    return m_audio->getPlayStu();
}

double TaviPlayViewController::getDuraTime() const
{
    return m_audio->getDuration();
}

double TaviPlayViewController::getNowTime() const
{
    return m_audio->getNowtime();
}

void TaviPlayViewController::seekToTime(double seconds)
{
    m_audio->seekToTime(seconds);
}

void TaviPlayViewController::setVoluem(double volume)
{
    m_audio->setVoluem(volume);
}

void TaviPlayViewController::playImg()
{
    platform::ImageView *view = shareimg();
    view->setAnimationImages(animationFrames(QStringLiteral("bofang")));
    view->setAnimationDuration(500); // one cycle of the three pictures, without end
    view->startAnimating();
}

void TaviPlayViewController::stopImg()
{
    shareimg()->stopAnimating();
}

void TaviPlayViewController::playImg2()
{
    platform::ImageView *view = shareimg2();
    view->setAnimationImages(animationFrames(QStringLiteral("mine")));
    view->setAnimationDuration(500);
    view->startAnimating();
}

void TaviPlayViewController::stopImg2()
{
    shareimg2()->stopAnimating();
}

void TaviPlayViewController::audioPlayerDidFinish(platform::AudioPlayer *player)
{
    platform::AudioSession::sharedInstance().setProximityMonitoringEnabled(false);
    stopImg();
    stopImg2();
    if (m_delegate)
        m_delegate->audioPlayerDidFinish(player);
    // Called after the delegate. A failure that goes through fail() tells the delegate but does
    // not come here.
    if (m_tavi)
        m_tavi(QStringLiteral(""));
}

// ---- The clip cache ----

QString TaviPlayViewController::keyName(const QString &url)
{
    return QStringLiteral("%1/%2").arg(cacheFolder, QDV::base64Encode(url));
}

QString TaviPlayViewController::clipPath(const QString &url)
{
    // cleanPath() resolves ".." and doubled slashes, so the prefix test below sees where the file
    // would really go. The "/" added in that test matters: with the folder "/d/TaviAmr", a path
    // "/d/TaviAmr2/x" starts with the folder's text but not with "/d/TaviAmr/".
    const QString folder = QDir::cleanPath(platform::Paths::documents() + '/' + cacheFolder);
    // Cleaning also drops a final "/", which is why the key is asked again below. The key
    // "TaviAmr/ab/" becomes "/d/TaviAmr/ab" and then "/d/TaviAmr/ab/_".
    QString path = QDir::cleanPath(platform::Paths::documents() + '/' + keyName(url));
    // A Base64 text may end in "/", which names a folder; its bytes then go inside it.
    if (keyName(url).endsWith('/'))
        path += QStringLiteral("/_");
    if (!path.startsWith(folder + '/'))
        return {};
    return path;
}

QString TaviPlayViewController::wavPath(const QString &url)
{
    const QString folder = QDir::cleanPath(platform::Paths::documents() + '/' + cacheFolder);
    // The suffix is added before cleaning, so a key ending in "/" needs no special case:
    // "TaviAmr/ab/" gives "/d/TaviAmr/ab/.wav", inside the folder.
    const QString path = QDir::cleanPath(platform::Paths::documents() + '/'
                                         + QStringLiteral("%1.wav").arg(keyName(url)));
    if (!path.startsWith(folder + '/'))
        return {};
    return path;
}

// Decides the stored form, so storing and playing must both ask it: MP3 bytes are kept as they
// came under clipPath(), others are decoded to wavPath().
bool TaviPlayViewController::isMp3Clip(const QString &url)
{
    return url.endsWith(QLatin1String(".mp3"));
}
