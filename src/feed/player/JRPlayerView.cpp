/*
 * Plays a video in a widget: it paints the backend's frames, shows a spinner, cover and play
 * button, and turns mouse drags and taps into seeking, volume, brightness and overlay changes.
 * prepareToPlay builds a backend for the stored asset; its state signals run through
 * observeValueForKeyPath to updateControlView, its frames through frameArrived to paintEvent. The
 * overlay is a JRControlView that calls back through JRPlayerControl and listens to this view's
 * own signals, so it stays attached when the backend is replaced. The asset must be stored before
 * prepareToPlay is called.
 */
#include "JRPlayerView.h"

#include "JRControlView.h"
#include "JRPlayerViewDelegate.h"
#include "PlayerSpinner.h"
#include "ScreenBrightness.h"

#include "network/HttpFetch.h"
#include "platform/core/Clock.h"
#include "platform/media/ApplicationVolume.h"
#include "platform/media/VideoBackend.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QImageReader>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QThreadPool>
#include <QtMath>
#include <cmath>

Q_LOGGING_CATEGORY(lcPlayer, "velmora.player", QtInfoMsg)

using platform::VideoBackend;
using platform::VideoTime;

namespace {

// A cover fetch gives up after this long without progress.
constexpr int kCoverTimeoutMs = 10000;
// Covers larger than this are not decoded.
constexpr qint64 kCoverMaxBytes = 16 * 1024 * 1024;

float clampedUnit(double value)
{
    const float v = float(value);
    // Written as a negated test so that not-a-number also becomes 0; -0.2 gives 0 and 1.3 gives 1.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 1;
    return v;
}

} // namespace

JRPlayerView::JRPlayerView(QWidget *parent)
    : QWidget(parent)
{
    init(QRect(), false);
}

JRPlayerView::JRPlayerView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    init(frame, true);
}

// Starts playing at once. prepareToPlay reads the asset that makeAsset stored, and addControlView
// comes after it so that the overlay finds a backend to fill its button and labels from.
JRPlayerView::JRPlayerView(const QRect &frame, const QUrl &asset, QWidget *parent)
    : QWidget(parent)
{
    init(frame, true);
    m_assetUrl = asset;
    makeAsset(asset);
    setBlackBackground();
    prepareToPlay();
    addControlView();
    addPanGesture();
}

// Shows the cover with its play button and creates no backend yet; a click on the button runs
// prepareToPlay with the asset stored here.
JRPlayerView::JRPlayerView(const QRect &frame, const QString &image, const QUrl &asset,
                           QWidget *parent)
    : QWidget(parent)
{
    init(frame, false);
    m_imageUrl = image;
    m_assetUrl = asset;
    setFrame(frame);
    makeAsset(asset);
    setBlackBackground();
    setImage(image);
}

// Only stores the address and shows the spinner, which turns while there is no backend.
JRPlayerView::JRPlayerView(const QUrl &url, QWidget *parent)
    : QWidget(parent)
{
    init(QRect(), false);
    makeAsset(url);
    setView();
}

JRPlayerView::~JRPlayerView()
{
    if (m_player) {
        // Signals sent while the backend goes down must not reach slots of a view being destroyed.
        disconnect(m_player, nullptr, this, nullptr);
        // The backend stops its pipeline on its own thread; this returns at once.
        delete m_player;
        m_player = nullptr;
    }
}

void JRPlayerView::init(const QRect &frame, bool applyFrame)
{
    m_oldFrame = frame;
    if (applyFrame)
        setGeometry(frame);
    connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
            &JRPlayerView::layoutSubviews);
}

void JRPlayerView::makeAsset(const QUrl &url)
{
    m_asset = url;
}

void JRPlayerView::setBlackBackground()
{
    m_background = Qt::black;
    update();
}

// Can be called again to switch videos: prepareToPlay replaces the backend, while an overlay
// already there is kept. Unlike the constructor that plays at once, it also turns on taps.
void JRPlayerView::readyPlay(const QUrl &url)
{
    m_assetUrl = url;
    makeAsset(url);
    setBlackBackground();
    prepareToPlay();
    addControlView();
    addPanGesture();
    addTapGesture();
}

// The new address takes effect at the next prepareToPlay; a backend already playing keeps its
// source.
void JRPlayerView::setUrlString(const QString &urlString)
{
    m_urlString = urlString;
    makeAsset(QUrl(urlString));
}

void JRPlayerView::setTitle(const QString &title)
{
    m_title = title;
    if (m_smallControlView)
        m_smallControlView->setTitle(title);
}

void JRPlayerView::setPlayControl(QAbstractButton *button)
{
    m_playControl = button;
    if (button && button->objectName().isEmpty())
        button->setObjectName("playControl");
    updateControlView();
    layoutSubviews();
}

void JRPlayerView::setFrame(const QRect &frame)
{
    setGeometry(frame);
    if (m_smallControlView)
        m_smallControlView->setGeometry(rect());
}

// ---- playback

void JRPlayerView::prepareToPlay()
{
    m_failureShown = false;
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        delete m_player;
    }
    m_player = VideoBackend::create(this);
    m_player->setSource(m_asset);
    // Connected before play() so that no change it causes is missed. The last three signals are
    // passed on as this view's own, which observeItem connects to, so observers need not know that
    // the backend was replaced.
    connect(m_player, &VideoBackend::statusChanged, this, &JRPlayerView::observeValueForKeyPath);
    connect(m_player, &VideoBackend::rateChanged, this, &JRPlayerView::observeValueForKeyPath);
    connect(m_player, &VideoBackend::loadedTimeRangesChanged, this,
            &JRPlayerView::observeValueForKeyPath);
    connect(m_player, &VideoBackend::waitingForDataChanged, this, &JRPlayerView::updateControlView);
    connect(m_player, &VideoBackend::frameChanged, this, &JRPlayerView::frameArrived);
    connect(m_player, &VideoBackend::didPlayToEndTime, this, &JRPlayerView::itemDidPlayToEndTime);
    connect(m_player, &VideoBackend::playbackStalled, this, &JRPlayerView::itemPlaybackStalled);
    connect(m_player, &VideoBackend::timeJumped, this, &JRPlayerView::itemTimeJumped);
    updateFrameHint();

    // The picture behind the video, seen until the first frame and around it.
    m_layerContents = platform::imageNamed("bo1");
    m_layerCache = QPixmap();

    if (m_appearBtn) {
        // The button may be the one that started this: let its click finish first.
        m_appearBtn->hide();
        m_appearBtn->deleteLater();
        m_appearBtn = nullptr;
    }
    // A new backend takes over the application's volume before it plays, so a level set by a drag
    // carries over to the next video.
    m_player->setVolume(float(getSystemVolume()));
    play();
    setView();
    update();
}

void JRPlayerView::setView()
{
    if (!m_activity) {
        m_activity = new PlayerSpinner(this);
        m_activity->setObjectName("activity");
        m_activity->resize(kSpinnerSide, kSpinnerSide);
        m_activity->show();
        // A new child is stacked on top, so the overlay is put back above the spinner.
        if (m_smallControlView)
            m_smallControlView->raise();
    }
    layoutSubviews();
    updateControlView();
}

void JRPlayerView::frameArrived()
{
    ++m_receivedFrames;
    // Only the picture's own rectangle changes; the overlay's bottom row and the picture
    // behind the video around it stay as they are.
    const QRect target = frameRect().toAlignedRect();
    // When the picture's place changes, the old rectangle is repainted too, or remains of the last
    // frame would stay there.
    if (target != m_lastFrameRect) {
        update(m_lastFrameRect);
        m_lastFrameRect = target;
    }
    update(target);
}

QRectF JRPlayerView::frameRect() const
{
    if (!m_player)
        return {};
    // The size the video reports comes first, and the frame's own size stands in for it. 1920 by
    // 1080 in a view of 400 by 300 becomes 400 by 225 at y 37.5; frameArrived widens this to whole
    // pixels, 37 to 263.
    QSizeF natural = m_player->naturalSize();
    if (natural.isEmpty())
        natural = m_player->currentFrame().size();
    if (natural.isEmpty())
        return {};
    const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0),
                  fitted);
}

void JRPlayerView::observeValueForKeyPath()
{
    // Every observed value is set, never inserted or removed: each change takes the
    // cover away and lets the overlay prepare its markers.
    if (m_hasImageLayer) {
        m_hasImageLayer = false;
        m_imageLayer = QImage();
        // Raising the number makes a load still running for the removed cover stale, even if a new
        // cover is set before it answers.
        ++m_coverRequest;
        update();
    }
    if (m_smallControlView)
        m_smallControlView->addControlBtn();
    updateControlView();
}

void JRPlayerView::play()
{
    if (!m_player)
        return;
    qCDebug(lcPlayer) << "play" << m_asset.toString();
    m_player->play();
}

void JRPlayerView::pause()
{
    if (m_player)
        m_player->pause();
}

void JRPlayerView::playCont()
{
    if (m_player) {
        const float rate = m_player->rate();
        if (rate == 1.0f)
            m_player->pause();
        else if (rate == 0.0f)
            m_player->play();
    }
    updateControlView();
}

// Hides the spinner and play button first, then shows what the state calls for: when ready with
// data, the button if paused; after a failure, a message; otherwise, also with no backend at all,
// the spinner.
void JRPlayerView::updateControlView()
{
    // A play after a failure loads anew; a failure of that load is told again.
    if (m_player && m_player->status() != VideoBackend::Status::Failed)
        m_failureShown = false;
    if (m_activity)
        m_activity->hide();
    if (m_playControl)
        m_playControl->hide();
    // A play whose data stopped coming shows no pictures: it spins as a player not ready yet.
    if (m_player && m_player->status() == VideoBackend::Status::ReadyToPlay
        && !m_player->isWaitingForData()) {
        if (m_playControl && m_player->rate() == 0)
            m_playControl->show();
    } else if (m_player && m_player->status() == VideoBackend::Status::Failed) {
        // A failed load does not become ready by itself: the spinner stops, nothing plays,
        // the play button offers a new attempt, and the user is told once an attempt.
        if (m_activity)
            m_activity->stopAnimating();
        // If pause() reports its rate change at once, this method runs again inside the call; the
        // flag is tested only afterwards, so the message still appears once.
        if (m_player->rate() != 0)
            m_player->pause();
        if (m_smallControlView)
            m_smallControlView->playBtn()->setSelected(false);
        if (!m_failureShown) {
            m_failureShown = true;
            Toast::showTitle(QStringLiteral("2"), loadFailedText(), this, 2.0f);
        }
    } else if (m_activity) {
        m_activity->show();
        m_activity->startAnimating();
    }
}

// ---- overlay

JRControlView *JRPlayerView::smallControlView() const
{
    return m_smallControlView;
}

void JRPlayerView::setSmallControlView(JRControlView *view)
{
    m_smallControlView = view;
}

// Connects to this view's forwarding signals, not to the backend, so a handler stays attached
// across prepareToPlay. The handler ends with the receiver, its context object; the returned
// connection lets the caller end it sooner.
QMetaObject::Connection JRPlayerView::observeItem(ItemEvent event, QObject *receiver,
                                                  std::function<void()> handler)
{
    switch (event) {
    case ItemEvent::DidPlayToEndTime:
        return connect(this, &JRPlayerView::itemDidPlayToEndTime, receiver, std::move(handler));
    case ItemEvent::PlaybackStalled:
        return connect(this, &JRPlayerView::itemPlaybackStalled, receiver, std::move(handler));
    case ItemEvent::TimeJumped:
        return connect(this, &JRPlayerView::itemTimeJumped, receiver, std::move(handler));
    }
    return {};
}

void JRPlayerView::addControlView()
{
    if (m_smallControlView)
        return;
    auto *overlay = new JRControlView(rect(), this);
    platform::ViewHelpers::setUserInteractionEnabled(overlay, true);
    // The overlay is shown but fully transparent, as sreenControl ignores a hidden one; fades
    // bring it in and out.
    platform::ViewHelpers::setAlpha(overlay, 0);
    overlay->setPlayer(this);
    overlay->setTitle(m_title);
    overlay->show();
    overlay->raise();
    m_smallControlView = overlay;
}

// m_smallAppear changes only when a fade has finished, so a tap during a fade starts the same fade
// again. The delegate is told 1 when the overlay goes and 2 when it comes.
void JRPlayerView::sreenControl()
{
    if (m_isAutoScreen || (m_smallControlView && m_smallControlView->isHidden()))
        return;
    if (m_smallAppear) {
        smallControlDisAppear();
        if (m_delegate)
            m_delegate->changeFootView(1.0f);
    } else {
        smallControlAppear();
        if (m_delegate)
            m_delegate->changeFootView(2.0f);
    }
}

// Begins at the present alpha, so a fade that replaces another does not jump: from 0.4 to 1, a
// step at 0.5 gives 0.7. With no overlay the completion is not called.
void JRPlayerView::fadeOverlay(qreal to, std::function<void()> completion)
{
    if (!m_smallControlView)
        return;
    if (m_fade)
        m_fade->cancel();
    QPointer<JRControlView> overlay(m_smallControlView);
    const qreal from = platform::ViewHelpers::alpha(overlay);
    m_fade = platform::Animation::start(
        this, kFadeMs,
        [overlay, from, to](qreal t) {
            if (overlay)
                platform::ViewHelpers::setAlpha(overlay, from + (to - from) * t);
        },
        std::move(completion), platform::Animation::Curve::EaseInOut);
}

void JRPlayerView::smallControlAppear()
{
    if (!m_smallControlView || m_smallAppear)
        return;
    QPointer<JRPlayerView> self(this);
    fadeOverlay(1.0, [self] {
        if (self)
            self->m_smallAppear = true;
    });
}

// An open strip slides away first and its completion starts the fade, so the two do not run
// together. The overload with a completion is used because the plain one would start the auto-hide
// again.
void JRPlayerView::smallControlDisAppear()
{
    if (!m_smallControlView || !m_smallAppear)
        return;
    removeTimer();
    QPointer<JRPlayerView> self(this);
    auto fadeOut = [self] {
        if (!self)
            return;
        self->fadeOverlay(0.0, [self] {
            if (self)
                self->m_smallAppear = false;
        });
    };
    if (m_smallControlView->isShow())
        m_smallControlView->openSlidView(fadeOut);
    else
        fadeOut();
    m_smallControlView->closeAllImgArray();
}

// Starts the auto-hide countdown. The overlay calls this through JRPlayerControl when a drag's
// seek is sent or the strip is told to close, and removeTimer for a drag or an open strip.
void JRPlayerView::addTimer()
{
    // One timer for the view: a second start restarts it instead of leaving another behind.
    if (!m_closeTimer) {
        m_closeTimer = new platform::Timer(this);
        m_closeTimer->setSingleShot(true);
        connect(m_closeTimer, &platform::Timer::timeout, this,
                &JRPlayerView::smallControlDisAppear);
    }
    m_closeTimer->start(kCloseTimerMs);
}

void JRPlayerView::removeTimer()
{
    if (!m_closeTimer)
        return;
    m_closeTimer->stop();
    // The timer may be the one calling us.
    m_closeTimer->deleteLater();
    m_closeTimer = nullptr;
}

double JRPlayerView::getSystemVolume() const
{
    return platform::ApplicationVolume::share().volume();
}

void JRPlayerView::setSystemVolme(float volume)
{
    platform::ApplicationVolume::share().setVolume(volume);
}

// ---- cover picture

void JRPlayerView::setImage(const QString &coverUrl)
{
    // The flag must be set before loadCover, whose result is dropped without it; clearing the
    // picture keeps an older cover from showing meanwhile.
    m_hasImageLayer = true;
    m_imageLayer = QImage();
    loadCover(QUrl(coverUrl));

    if (!m_appearBtn) {
        m_appearBtn = new platform::Button(this);
        m_appearBtn->setObjectName("appearBtn");
        m_appearBtn->resize(60, 60);
        m_appearBtn->setImage(platform::imageNamed("play"), platform::Button::Normal);
        connect(m_appearBtn, &QAbstractButton::clicked, this, &JRPlayerView::prepareToPlay);
        m_appearBtn->show();
    }
    layoutSubviews();
    update();
}

void JRPlayerView::loadCover(const QUrl &url)
{
    // Only the picture whose number is still current is kept, so a slow older cover cannot replace
    // a newer one.
    const quint64 request = ++m_coverRequest;
    QPointer<JRPlayerView> self(this);
    // The picture is decoded on a worker; only the finished picture comes back here.
    auto decode = [self, request](QByteArray bytes, QString path) {
        QThreadPool::globalInstance()->start([self, request, bytes, path] {
            QImage image;
            if (!path.isEmpty()) {
                QImageReader reader(path);
                image = reader.read();
            } else {
                image = QImage::fromData(bytes);
            }
            if (image.isNull())
                return;
            // The worker only carries the guarded pointer along; it is looked at on the
            // application's thread. qApp is the target because the view may be gone by then.
            QMetaObject::invokeMethod(
                qApp,
                [self, request, image] {
                    if (!self || request != self->m_coverRequest || !self->m_hasImageLayer)
                        return;
                    self->m_imageLayer = image;
                    self->update();
                },
                Qt::QueuedConnection);
        });
    };
    if (url.isLocalFile()) {
        decode({}, url.toLocalFile());
        return;
    }
    HttpFetch::Options options;
    options.timeoutMs = kCoverTimeoutMs;
    options.maxBytes = kCoverMaxBytes;
    HttpFetch::get(url.toString(), options, this, [decode](const HttpFetch::Result &result) {
        if (result.ok())
            decode(result.body, {});
    });
}

// ---- layout and painting

void JRPlayerView::layoutSubviews()
{
    // QRect::center() of a width of 100 is 49, so 1 is added to reach 50; a button 60 wide is then
    // moved to 20.
    const QPoint centre = rect().center() + QPoint(1, 1);
    auto centreWidget = [&centre](QWidget *w) {
        if (w)
            w->move(centre.x() - w->width() / 2, centre.y() - w->height() / 2);
    };
    centreWidget(m_playControl);
    centreWidget(m_activity);
    centreWidget(m_appearBtn);
    if (platform::Device::current().orientation() == platform::Orientation::Portrait
        && m_smallControlView)
        m_smallControlView->hiddenAllImageBtn();
}

void JRPlayerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_smallControlView)
        m_smallControlView->setGeometry(rect());
    m_layerCache = QPixmap();
    updateFrameHint();
    layoutSubviews();
}

void JRPlayerView::updateFrameHint()
{
    // The hint is in device pixels: 400 by 300 at a ratio of 2 asks for 800 by 600, so frames can
    // match the painted size and need no smoothing.
    if (m_player)
        m_player->setFrameSizeHint(size() * devicePixelRatioF());
}

void JRPlayerView::paintEvent(QPaintEvent *event)
{
    bool newFrame = false;
    QPainter p(this);
    if (m_background.alpha() > 0)
        p.fillRect(event->rect(), m_background);
    if (m_player) {
        if (!m_layerContents.isNull()) {
            if (m_layerCache.size() != size() * devicePixelRatioF()) {
                m_layerCache = QPixmap::fromImage(m_layerContents.scaled(
                    size() * devicePixelRatioF(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
                m_layerCache.setDevicePixelRatio(devicePixelRatioF());
            }
            // Only the damaged part is copied, with the source counted in device pixels: (10, 20)
            // sized 100 by 50 at a ratio of 2 reads (20, 40) sized 200 by 100.
            p.drawPixmap(QRectF(event->rect()), m_layerCache,
                         QRectF(QPointF(event->rect().topLeft()) * devicePixelRatioF(),
                                QSizeF(event->rect().size()) * devicePixelRatioF()));
        }
        const QImage frame = m_player->currentFrame();
        if (!frame.isNull()) {
            // The picture keeps its shape and fills the view's width or height.
            QSizeF natural = m_player->naturalSize();
            if (natural.isEmpty())
                natural = frame.size();
            // This must match frameRect(), since frameArrived asks only for that rectangle to be
            // repainted.
            const QSizeF fitted = natural.scaled(QSizeF(size()), Qt::KeepAspectRatio);
            const QRectF target(
                QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0),
                fitted);
            const QSizeF device = fitted * devicePixelRatioF();
            if (qAbs(device.width() - frame.width()) > 1.0
                || qAbs(device.height() - frame.height()) > 1.0)
                p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, frame);
            // A repaint for another reason shows the same frame again and must not count; several
            // arrivals before one paint count once.
            newFrame = m_lastPainted != m_receivedFrames;
            m_lastPainted = m_receivedFrames;
        }
    }
    if (m_hasImageLayer && !m_imageLayer.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(rect()), m_imageLayer);
    }
    // Painting ends before the signal, so handlers run with no painter active on the widget.
    p.end();
    if (newFrame) {
        ++m_paintedFrames;
        Q_EMIT framePainted();
    }
}

// ---- gestures

void JRPlayerView::addPanGesture()
{
    m_panGesture = true;
}

void JRPlayerView::addTapGesture()
{
    m_tapGesture = true;
}

bool JRPlayerView::gestureRecognizer(Gesture, const QWidget *touchedView) const
{
    if (!touchedView)
        return true;
    // Plain views, picture views and stock sliders keep their touches.
    const char *name = touchedView->metaObject()->className();
    // The exact class name is compared, so a subclass with its own meta-object, such as
    // JRControlView, lets a gesture start although it is a QWidget.
    return qstrcmp(name, "platform::ImageView") != 0 && qstrcmp(name, "platform::View") != 0
        && qstrcmp(name, "QWidget") != 0 && qstrcmp(name, "QSlider") != 0;
}

// Once decided, a direction holds until the next Began. One axis must pass 5 and outweigh the
// other more than five times: (30, 4) is Right, (30, 10) stays Undecided, and (3, 20) is Down, as
// y grows downwards.
qint64 JRPlayerView::determineCameraDirectionIfNeeded(const QPointF &translation)
{
    if (m_direction != Undecided)
        return m_direction;
    const qreal dx = translation.x();
    const qreal dy = translation.y();
    if (std::fabs(dx) > 5) {
        if (dy == 0 || std::fabs(dx / dy) > 5)
            return dx > 0 ? Right : Left;
        return Undecided;
    }
    if (std::fabs(dy) > 5 && (dx == 0 || std::fabs(dy / dx) > 5))
        return dy > 0 ? Down : Up;
    return Undecided;
}

void JRPlayerView::panAction(PanState state, const QPointF &point, const QPointF &translation)
{
    if (state == PanState::Began) {
        // Later steps add the whole drag to these starting values rather than to the last step's,
        // so moving back to the start restores the level.
        m_direction = Undecided;
        m_location = point;
        m_volume = m_player ? m_player->volume() : 0.0f;
        m_brightness = ScreenBrightness::share().brightness();
    }
    m_direction = determineCameraDirectionIfNeeded(translation);
    m_curretn = point;

    if (m_direction == Up || m_direction == Down) {
        // An upward drag raises the level by its share of the view's height: from y 200 to 150 in
        // a height of 250 adds 0.2, so 0.5 becomes 0.7.
        const double f = (m_location.y() - m_curretn.y()) / double(height());
        const double halfScreen = platform::Screen::bounds().width() / 2.0;
        // Where the drag began picks the control, left for brightness and right for volume; in a
        // view wider than the screen the middle does neither.
        if (m_location.x() <= halfScreen) {
            ScreenBrightness::share().setBrightness(clampedUnit(m_brightness + f));
        } else if (m_location.x() >= width() - halfScreen) {
            const float value = clampedUnit(m_volume + f);
            if (m_player)
                m_player->setVolume(value);
            setSystemVolme(value);
        }
    } else if (m_direction == Right || m_direction == Left) {
        if (m_curretn.y() >= height() - kNoSeekBand)
            return;
        // Seeking waits for the release, so one drag makes one seek.
        if (state == PanState::Ended)
            seekByPan(translation);
    }
}

void JRPlayerView::seekByPan(const QPointF &translation)
{
    if (!m_player || width() <= 0)
        return;
    const VideoTime current = m_player->currentTime();
    const VideoTime duration = m_player->duration();
    // Before the video knows its length there is nowhere to seek to.
    if (!current.isValid() || !duration.isValid())
        return;
    // A drag across the whole width is worth kSeekSpan seconds, half of it half as many. Whole
    // seconds are then turned into the clip's units: 10 seconds at timescale 600 add 6000.
    const qint64 offset
        = qint64(std::trunc(std::trunc(translation.x()) * (kSeekSpan / double(width()))));
    const VideoTime target(current.value + offset * current.timescale, current.timescale);
    if (target.value >= 0 && target < duration)
        m_player->seekToTime(target, [](bool) {});
    else if (target.value <= 0)
        m_player->seekToTime(VideoTime::zero(), [](bool) {});
    else if (target.wholeSeconds() >= duration.wholeSeconds())
        m_player->seekToTime(duration, [](bool) {});
}

void JRPlayerView::mousePressEvent(QMouseEvent *event)
{
    // An unwanted press is ignored, which passes it to the parent; an accepted one brings its
    // moves and release here too.
    if (event->button() != Qt::LeftButton || (!m_panGesture && !m_tapGesture)) {
        event->ignore();
        return;
    }
    const QWidget *touched = childAt(event->position().toPoint());
    if (!touched)
        touched = this;
    if (!gestureRecognizer(m_panGesture ? Gesture::Pan : Gesture::Tap, touched)) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_panning = false;
    m_pressPoint = event->position();
    event->accept();
}

void JRPlayerView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || !m_panGesture)
        return;
    const QPointF point = event->position();
    const QPointF translation = point - m_pressPoint;
    // Movement shorter than kPanStart stays a tap. The step that crosses it is sent as Began
    // alone, and its translation already contains the distance covered.
    if (!m_panning) {
        if (QLineF(point, m_pressPoint).length() < kPanStart)
            return;
        m_panning = true;
        panAction(PanState::Began, point, translation);
        return;
    }
    panAction(PanState::Changed, point, translation);
}

void JRPlayerView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (m_panning) {
        m_panning = false;
        panAction(PanState::Ended, event->position(), event->position() - m_pressPoint);
        return;
    }
    // Without the pan gesture m_panning is not set, so a release after any movement counts as a
    // tap.
    if (m_tapGesture)
        sreenControl();
}
