#pragma once

#include "platform/media/VideoTime.h"
#include "platform/ui/Button.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class JRControlView;
class JRPlayerViewDelegate;
class PlayerSpinner;
class QAbstractButton;
class QNetworkAccessManager;

// A full-screen overlay of another kind that this application never makes; the slot for it
// stays empty.
class JRFullControlView;

namespace platform {
class Animation;
class Timer;
class VideoBackend;
} // namespace platform

// The application's video player view. It plays one video by address through the media
// backend and paints the pictures itself (the player layer), so its spinner, buttons and
// control overlay draw on top. A tap shows or hides the overlay; vertical drags set the
// screen brightness (left half) or the volume (right half), horizontal drags seek.
class JRPlayerView : public QWidget
{
    Q_OBJECT
public:
    // The pan's phases, as the drag stand-in reports them.
    enum class PanState { Began, Changed, Ended, Cancelled };
    // Axis codes of a pan.
    enum Direction : qint64 { Undecided = 0, Up = 1, Down = 2, Right = 3, Left = 4 };
    enum class Gesture { Pan, Tap };

    explicit JRPlayerView(QWidget *parent = nullptr);
    // Only the frame: no player, no overlay, no gestures until readyPlay().
    explicit JRPlayerView(const QRect &frame, QWidget *parent = nullptr);
    // Plays `asset` at once with the overlay and the pan gesture, but no tap gesture.
    JRPlayerView(const QRect &frame, const QUrl &asset, QWidget *parent = nullptr);
    // Shows the cover picture with a play button; playback waits for the button.
    JRPlayerView(const QRect &frame, const QString &image, const QUrl &asset,
                 QWidget *parent = nullptr);
    // The media only, and the spinner; no player is made.
    explicit JRPlayerView(const QUrl &url, QWidget *parent = nullptr);
    ~JRPlayerView() override;

    // The normal start: plays `url` at once with the overlay, the pan and the tap gestures.
    void readyPlay(const QUrl &url);

    JRPlayerViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(JRPlayerViewDelegate *delegate) { m_delegate = delegate; }
    platform::VideoBackend *player() const { return m_player; }
    // The item is the player's own media; both answer through the backend.
    platform::VideoBackend *playerItem() const { return m_player; }
    QUrl asset() const { return m_asset; }
    QString urlString() const { return m_urlString; }
    void setUrlString(const QString &urlString);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &imageUrl) { m_imageUrl = imageUrl; }
    QUrl assetUrl() const { return m_assetUrl; }
    JRControlView *smallControlView() const { return m_smallControlView; }
    // Forgets the overlay (the screen that drops its player clears it this way).
    void setSmallControlView(JRControlView *view) { m_smallControlView = view; }
    JRFullControlView *fullControlView() const { return nullptr; }
    bool smallAppear() const { return m_smallAppear; }
    void setSmallAppear(bool appear) { m_smallAppear = appear; }
    QAbstractButton *playControl() const { return m_playControl; }
    void setPlayControl(QAbstractButton *button);
    PlayerSpinner *activity() const { return m_activity; }
    // The toast shown when the video cannot be loaded.
    static QString loadFailedText() { return QStringLiteral("视频加载失败"); }
    platform::Button *appearBtn() const { return m_appearBtn; }
    // The cover picture's layer: present from setImage() until playback changes.
    bool hasImageLayer() const { return m_hasImageLayer; }
    QImage imageLayer() const { return m_imageLayer; }
    bool isAutoScreen() const { return m_isAutoScreen; }
    void setIsAutoScreen(bool autoScreen) { m_isAutoScreen = autoScreen; }
    platform::Timer *closeTimer() const { return m_closeTimer; }
    QRect oldFrame() const { return m_oldFrame; }
    qint64 direction() const { return m_direction; }
    QPointF location() const { return m_location; }
    float volume() const { return m_volume; }
    double brightness() const { return m_brightness; }
    QPointF curretn() const { return m_curretn; }

    // Applies the frame and sizes the overlay to the new bounds.
    void setFrame(const QRect &frame);
    void setImage(const QString &coverUrl);
    void prepareToPlay();
    void play();
    void pause();
    void playCont();
    void updateControlView();
    void addControlView();
    void setView();
    void sreenControl();
    void smallControlAppear();
    void smallControlDisAppear();
    void addTimer();
    void removeTimer();
    double getSystemVolume() const;
    void setSystemVolme(float volume);
    void addPanGesture();
    void addTapGesture();
    bool hasPanGesture() const { return m_panGesture; }
    bool hasTapGesture() const { return m_tapGesture; }
    qint64 determineCameraDirectionIfNeeded(const QPointF &translation);
    // The touch filter of both gestures: false for a touch on a plain view, a picture view
    // or a stock slider.
    bool gestureRecognizer(Gesture gesture, const QWidget *touchedView) const;
    // One event of a pan: its phase, the touch point and the translation since it began,
    // both in this view's coordinates.
    void panAction(PanState state, const QPointF &point, const QPointF &translation);
    void layoutSubviews();

    static constexpr int kCloseTimerMs = 5000;
    static constexpr int kFadeMs = 250;
    static constexpr int kSpinnerSide = 60;
    // A press that moves this far becomes a pan instead of a tap.
    static constexpr qreal kPanStart = 4;
    // The band along the bottom where the overlay's controls lie: drags there never seek.
    static constexpr qreal kNoSeekBand = 30;
    // A drag across the whole width seeks this many seconds.
    static constexpr double kSeekSpan = 300;
    // Pictures the player handed over, and how many of them were painted (for measurements).
    quint64 receivedFrames() const { return m_receivedFrames; }
    quint64 paintedFrames() const { return m_paintedFrames; }

Q_SIGNALS:
    // The player's item events, relayed so an overlay hears only its own player.
    void itemDidPlayToEndTime();
    void itemPlaybackStalled();
    void itemTimeJumped();
    // A new video picture was painted (after the paint, for measurements).
    void framePainted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void init(const QRect &frame, bool applyFrame);
    void makeAsset(const QUrl &url);
    void setBlackBackground();
    void observeValueForKeyPath();
    void fadeOverlay(qreal to, std::function<void()> completion);
    void seekByPan(const QPointF &translation);
    void updateFrameHint();
    void loadCover(const QUrl &url);
    void frameArrived();
    // Where the picture lands: its own shape, as large as the view allows, centred.
    QRectF frameRect() const;

    JRPlayerViewDelegate *m_delegate = nullptr;
    platform::VideoBackend *m_player = nullptr;
    QUrl m_asset;
    QString m_urlString;
    QString m_title;
    QString m_imageUrl;
    QUrl m_assetUrl;
    QPointer<JRControlView> m_smallControlView;
    bool m_smallAppear = false;
    QPointer<QAbstractButton> m_playControl;
    PlayerSpinner *m_activity = nullptr;
    // The current item's failure was told to the user.
    bool m_failureShown = false;
    QPointer<platform::Button> m_appearBtn;
    QImage m_imageLayer;
    bool m_hasImageLayer = false;
    bool m_isAutoScreen = false;
    platform::Timer *m_closeTimer = nullptr;
    QRect m_oldFrame;
    qint64 m_direction = Undecided;
    QPointF m_location;
    float m_volume = 0;
    double m_brightness = 0;
    QPointF m_curretn;

    QColor m_background = Qt::transparent;
    QImage m_layerContents;
    QPixmap m_layerCache;
    QPointer<platform::Animation> m_fade;
    QNetworkAccessManager *m_network = nullptr;
    quint64 m_coverRequest = 0;
    bool m_panGesture = false;
    bool m_tapGesture = false;
    bool m_pressed = false;
    bool m_panning = false;
    bool m_pressAccepted = false;
    QPointF m_pressPoint;
    quint64 m_receivedFrames = 0;
    quint64 m_paintedFrames = 0;
    quint64 m_lastPainted = 0;
    QRect m_lastFrameRect;
};
