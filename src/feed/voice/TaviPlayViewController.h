#pragma once

#include "MyAudioPlayerDelegate.h"
#include "TaviPlayViewControllerDelegate.h"

#include "network/HttpFetch.h"
#include "platform/ui/ViewController.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

class MyAudioPlayer;
class QWidget;
class TaviSpinnerView;

namespace platform {
class ImageView;
}

// The one voice-clip player that every comment, answer and guest-reply row shares. A row
// hands it a clip's address; clips are kept in Documents/TaviAmr under the Base64 of their
// address, downloaded when missing, decoded from AMR to WAV off the GUI thread and played
// through MyAudioPlayer::share(). It lends the row a spinner (while a clip downloads) and a
// speaker animation (while it plays); those views stay the player's and survive any row.
//
// A view controller that is never shown, used as a plain shared object. Rows call
// everything on the GUI thread, and a row's tap does exactly toggleRow().
class TaviPlayViewController
    : public platform::ViewController
    , public MyAudioPlayerDelegate
{
    Q_OBJECT
public:
    static TaviPlayViewController *share();
    // The lent views, made on first use (on the GUI thread) and never deleted by a row.
    static TaviSpinnerView *sharex();
    static platform::ImageView *shareimg();
    static platform::ImageView *shareimg2();

    // `audio` is the audio player to drive; MyAudioPlayer::share() when none is given.
    explicit TaviPlayViewController(MyAudioPlayer *audio = nullptr, QObject *parent = nullptr);
    ~TaviPlayViewController() override;

    // ---- The row toggle ----

    // What a row does when its sound view is tapped: posts "StopImg" (every row shows its
    // idle icon), moves the spinner and the speaker animation into `soundView`, hides
    // `idleIcon`, makes `row` the delegate, then pauses the playing clip (showing the idle
    // icon again), resumes this row's clip, or starts `clipUrl`; an empty `clipUrl` fails
    // at once (clipFailed, then the row's audioPlayerDidFinish).
    void toggleRow(TaviPlayViewControllerDelegate *row, QWidget *soundView, QWidget *idleIcon,
                   const QString &clipUrl);
    // A row filled with another comment gives back the spinner and the speaker animation
    // it was lent, so they do not show over the new comment's still icon.
    static void takeBack(QWidget *soundView);
    // Shows `idleIcon` whenever "StopImg" is posted, for as long as the icon exists.
    static void observeStopImg(QWidget *idleIcon);

    // ---- Playing ----

    // Starts a clip with the spinner and the "bofang" animation. An empty address does
    // nothing. While a clip downloads, another start of it joins that download; the clip
    // asked for last is the one that plays.
    void playByUrlStr2(const QString &url);
    // The same without the spinner, with the "mine" animation.
    void playByUrlStr3(const QString &url);
    // The same with no views at all.
    void playByUrlStr(const QString &url);

    void play();
    void pause();
    void play2();
    void pause2();
    void stop();

    bool isPlaying() const;
    // Whether `url` is the clip last asked for and its WAV is cached.
    bool isThisMp3(const QString &url) const;
    bool isOver() const;
    int getTaviStu() const;
    double getDuraTime() const;
    double getNowTime() const;
    void seekToTime(double seconds);
    void setVoluem(double volume);

    TaviSpinnerView *loading() const { return sharex(); }
    platform::ImageView *myImgView() const { return shareimg(); }
    platform::ImageView *myImgView2() const { return shareimg2(); }
    void playImg();
    void stopImg();
    void playImg2();
    void stopImg2();

    void audioPlayerDidFinish(platform::AudioPlayer *player) override;

    TaviPlayViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(TaviPlayViewControllerDelegate *delegate) { m_delegate = delegate; }
    std::function<void(const QString &)> tavi() const { return m_tavi; }
    void setTavi(std::function<void(const QString &)> tavi) { m_tavi = std::move(tavi); }
    QString mymp3url() const { return m_mymp3url; }
    MyAudioPlayer *audioPlayer() const { return m_audio; }

    // ---- The clip cache ----

    // "TaviAmr/" followed by the Base64 of the address (relative to Documents).
    static QString keyName(const QString &url);
    // Full paths of the downloaded clip and of its WAV; empty when the name would leave
    // the TaviAmr folder.
    static QString clipPath(const QString &url);
    static QString wavPath(const QString &url);
    static bool isMp3Clip(const QString &url);

    // Downloads give up after this long without a byte, and past this size.
    static constexpr int downloadTimeoutMs = 10000;
    static constexpr qint64 maxClipBytes = 8 * 1024 * 1024;
    bool isFetching(const QString &url) const { return m_fetching.contains(url); }
    int fetchCount() const { return int(m_fetching.size()); }

Q_SIGNALS:
    // The clip began to play (from the cache or after its download).
    void clipStarted(const QString &url);
    // The clip could not be had: download failed, an error page, not a clip, unplayable.
    void clipFailed(const QString &url);

private:
    friend class TaviPlayViewControllerDelegate;
    enum class Look { Bofang, Mine, Plain };

    static void delegateGone(TaviPlayViewControllerDelegate *delegate);
    static void lend(QWidget *view, QWidget *host);
    void startClip(const QString &url, Look look);
    void fetch(const QString &url);
    void onDownloaded(const QString &url, const HttpFetch::Result &result);
    void onStored(const QString &url, bool ok);
    bool playCached(const QString &url);
    void startLook();
    void fail(const QString &url);
    void applyProximityRule();

    MyAudioPlayer *m_audio = nullptr;
    TaviPlayViewControllerDelegate *m_delegate = nullptr;
    QString m_mymp3url;
    std::function<void(const QString &)> m_tavi;
    Look m_look = Look::Bofang;
    // Clips being downloaded or stored, by address: one fetch per clip at a time.
    QSet<QString> m_fetching;
};
