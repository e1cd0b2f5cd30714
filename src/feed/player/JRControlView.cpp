/*
 * Lays out a player's controls and turns presses, drags and taps on them into calls on the
 * attached JRPlayerControl. setPlayer attaches the player and its item events; from then on
 * updateSlide, run by the tick timer and after pauses and seeks, copies the backend's time to the
 * slider and labels. While m_isSliding is set, the slider belongs to the user's drag and playback
 * does not move it. Two timers must be kept apart: this view's own addTimer and removeTimer drive
 * the ticks, while those called on player() control the overlay's auto-hide.
 */
#include "JRControlView.h"

#include "JRControlViewDelegate.h"
#include "JRPlayerControl.h"
#include "MySlider.h"
#include "SlideCollectionView.h"
#include "SlideCollectionViewCell.h"

#include "common/Extension.h"
#include "platform/core/Clock.h"
#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/VideoBackend.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QLoggingCategory>
#include <QtMath>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcControl, "velmora.player.control", QtInfoMsg)

using platform::VideoTime;

namespace {

platform::Label *makeTimeLabel(QWidget *parent, const char *name)
{
    auto *label = new platform::Label(parent);
    label->setObjectName(name);
    label->setFontSize(12);
    label->setAlignment(Qt::AlignCenter);
    label->setTextColor(Qt::white);
    label->show();
    return label;
}

QRect rounded(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h).toRect();
}

} // namespace

// The ticks and observers are set up before a player exists: without one, the add calls only drop
// old connections and a tick shows 00:00. setPlayer registers the observers again once there is
// something to observe.
JRControlView::JRControlView(const QRect &frame, QWidget *parent)
    : QWidget(parent)
{
    setObjectName("smallControlView");
    setGeometry(frame);

    m_headerView = new platform::View(this);
    m_headerView->setObjectName("headerView");
    m_headerView->setBackgroundColor(Qt::transparent);
    m_headerView->show();

    m_playBtn = new platform::Button(this);
    m_playBtn->setObjectName("playBtn");
    // Selected means playing: a running player selects the button, and a pause, a stall or the end
    // clears it.
    m_playBtn->setImage(platform::imageNamed("V4pause"), platform::Button::Normal);
    m_playBtn->setImage(platform::imageNamed("V4player"), platform::Button::Selected);
    connect(m_playBtn, &QAbstractButton::clicked, this, &JRControlView::playControl);
    m_playBtn->show();

    m_currentTime = makeTimeLabel(this, "currentTime");

    m_sliderView = new MySlider(this);
    m_sliderView->setObjectName("sliderView");
    m_sliderView->setMinimumValue(0);
    m_sliderView->setMaximumValue(1);
    m_sliderView->setMinimumTrackTintColor(QColor::fromRgbF(0.89f, 0.88f, 0.89f, 1.0f));
    m_sliderView->setMaximumTrackTintColor(QColor::fromRgbF(0.70f, 0.71f, 0.71f, 0.80f));
    m_sliderView->setThumbImage(platform::imageNamed("V5Slider"));
    connect(m_sliderView, &MySlider::valueChanged, this, &JRControlView::slideAction);
    connect(m_sliderView, &MySlider::touchUpInside, this, &JRControlView::slideOver);
    connect(m_sliderView, &MySlider::touchCancel, this, &JRControlView::slideOver);
    // A drag let go outside the slider seeks nowhere, but the drag is over all the same:
    // the slider follows playback again.
    connect(m_sliderView, &MySlider::touchUpOutside, this, [this] { m_isSliding = false; });
    m_sliderView->show();

    m_totleTime = makeTimeLabel(this, "totleTime");

    m_chooseBtn = new platform::Button(this);
    m_chooseBtn->setObjectName("chooseBtn");
    m_chooseBtn->setImage(platform::imageNamed("fullscreen"), platform::Button::Normal);
    connect(m_chooseBtn, &QAbstractButton::clicked, this, &JRControlView::fullScreen);
    m_chooseBtn->hide();

    connect(&platform::Device::current(), &platform::Device::orientationChanged, this,
            &JRControlView::layoutSubviews);

    addTimer();
    addNSNotificationCenter();
    layoutSubviews();
}

JRControlView::~JRControlView()
{
    removeTimer();
    disconnect(m_itemEndObserver);
    disconnect(m_itemEndObserver2);
    disconnect(m_itemEndObserver4);
}

// JRPlayerControl is no QObject, so a cross cast also keeps the player as one; player() returns
// null once that object is gone, or if the implementation is not a QObject at all. A null player
// leaves both labels at 00:00. Calling this again moves the observers to the new player.
void JRControlView::setPlayer(JRPlayerControl *player)
{
    m_player = player;
    m_playerObject = dynamic_cast<QObject *>(player);
    platform::VideoBackend *backend = player ? player->player() : nullptr;
    if (backend && backend->rate() != 0)
        m_playBtn->setSelected(true);
    m_currentTime->setText(calcSeconds(backend ? backend->currentTime().seconds() : 0));
    m_totleTime->setText(calcSeconds(backend ? backend->duration().seconds() : 0));
    addNSNotificationCenter();
}

// ---- layout

bool JRControlView::isWide() const
{
    return platform::Device::current().orientation() != platform::Orientation::Portrait
        && width() > 500;
}

void JRControlView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void JRControlView::layoutSubviews()
{
    // Narrow positions scale with the screen width against a base of 320, while the labels keep a
    // fixed 45 by 20. At a width of 320 the button spans 10 to 35, the elapsed time 35 to 80, and
    // the slider starts at 85.
    const qreal S = platform::Screen::bounds().width();
    const qreal s = S / 320.0;
    const qreal W = width();
    const qreal H = height();
    const qreal y0 = H - 35;

    m_playBtn->setGeometry(rounded(10 * s, y0, 25 * s, 25 * s));
    m_currentTime->setGeometry(rounded(35 * s, y0 + 3 * s, 45, 20));
    m_sliderView->setFrame(rounded(40 * s + 45, y0 + 5 + 7 * s, W - 150, 20 * s));
    m_totleTime->setGeometry(rounded(270 * s, y0 + 3 * s, 45, 20));
    m_chooseBtn->setGeometry(m_totleTime->geometry().right() + 1 + 5, qRound(y0), 30, 30);

    if (isWide()) {
        // The wide layout scales with the screen height instead: at 320 the slider spans 80 to 480
        // and the total time 490 to 535.
        const qreal F = platform::Screen::bounds().height() / 320.0;
        m_headerView->setGeometry(rounded(0, 0, W, 40));
        m_playBtn->setGeometry(rounded(10 * F, H - 35 * F, 25 * F, 25 * F));
        m_currentTime->setGeometry(rounded(35 * F, H - 32 * F, 45 * F, 20 * F));
        m_totleTime->setGeometry(rounded(490 * F, H - 32 * F, 45 * F, 20 * F));
        m_sliderView->setFrame(rounded(80 * F, H - 24 * F, 400 * F, 20 * F));
        m_headerView->show();
        if (m_collectionView)
            m_collectionView->show();
        // Markers are placed from the slider's frame, so this must follow the setFrame above.
        showAllBtn();
    } else {
        m_headerView->setGeometry(0, 0, 0, 0);
        m_headerView->hide();
        if (m_collectionView)
            m_collectionView->hide();
        hiddenAllBtn();
    }
}

// ---- playback

QString JRControlView::calcSeconds(double seconds)
{
    // A time that is not a number (an unknown duration) reads as nothing elapsed.
    if (!std::isfinite(seconds))
        seconds = 0;
    // Whole hours are dropped: 3725.9 becomes 3725, then 125 after the modulo, and reads 02:05.
    long s = long(std::trunc(seconds));
    s %= 3600;
    return QString::asprintf("%02ld:%02ld", s / 60, s % 60);
}

// Starts the ticks. A running timer is kept, so repeated calls do not leave two of them ticking.
void JRControlView::addTimer()
{
    if (m_timer)
        return;
    m_timer = new platform::Timer(this);
    m_timer->setInterval(kTickMs);
    connect(m_timer, &platform::Timer::timeout, this, &JRControlView::updateSlide);
    m_timer->start();
}

void JRControlView::removeTimer()
{
    if (!m_timer)
        return;
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

// At 30 of 120 seconds the slider goes to 0.25. Without a backend both times are 0, the ratio is
// not a number, and only the labels change, to 00:00.
void JRControlView::updateSlide()
{
    platform::VideoBackend *backend = player() ? player()->player() : nullptr;
    const double cur = backend ? backend->currentTime().seconds() : 0;
    const double dur = backend ? backend->duration().seconds() : 0;
    if (!m_isSliding) {
        // While the duration is unknown the slider stays where it is.
        const float ratio = float(cur / dur);
        if (std::isfinite(ratio))
            m_sliderView->setValue(ratio);
    }
    m_currentTime->setText(calcSeconds(cur));
    m_currentTime->setTextColor(Extension::colorWithHexString("#f25771"));
    m_totleTime->setText(calcSeconds(dur));
}

void JRControlView::playControl()
{
    platform::VideoBackend *backend = player() ? player()->player() : nullptr;
    const float rate = backend ? backend->rate() : 0;
    if (rate != 0) {
        if (player())
            player()->pause();
        removeTimer();
        // Without the ticks, the time and the slider would keep the last tick's time rather
        // than the picture's.
        updateSlide();
        m_playBtn->setSelected(false);
    } else {
        if (player())
            player()->play();
        addTimer();
        m_playBtn->setSelected(true);
    }
}

// Runs at each value change of a drag. The flag keeps ticks from pulling the thumb back, and
// stopping the player's timer keeps the overlay from fading under the finger.
void JRControlView::slideAction()
{
    m_isSliding = true;
    if (player())
        player()->removeTimer();
}

void JRControlView::slideOver()
{
    platform::VideoBackend *backend = player() ? player()->player() : nullptr;
    if (!backend || backend->status() == platform::VideoBackend::Status::Unknown) {
        // Nothing to seek yet; the drag is over, so the slider follows playback again.
        m_isSliding = false;
        return;
    }
    const double duration = backend->duration().seconds();
    // The slider's fraction becomes whole seconds: 0.5 of 95.5 seconds is 47.75, cut to 47 at
    // timescale 1.
    const qint64 target = qint64(std::trunc(duration * m_sliderView->value()));
    QPointer<JRControlView> self(this);
    // The flag stays set until the seek answers; cleared earlier, a tick could pull the thumb back
    // to the old position. The answer ends the drag whatever its bool says, and updates here
    // because a paused overlay has no ticks.
    backend->seekToTime(VideoTime(target, 1), [self](bool) {
        if (!self)
            return;
        self->m_isSliding = false;
        self->updateSlide();
    });
    player()->addTimer();
}

void JRControlView::letsgo()
{
    if (!player())
        return;
    player()->removeTimer();
    if (platform::VideoBackend *backend = player()->player()) {
        QPointer<JRControlView> self(this);
        backend->seekToTime(VideoTime(200, 1), [self](bool) {
            if (self)
                self->m_isSliding = false;
        });
    }
    player()->addTimer();
}

// The delegate is a plain pointer that is not owned, so it must be cleared before the delegate
// dies.
void JRControlView::fullScreen()
{
    if (m_delegate)
        m_delegate->fullScreenDidSelected();
}

// May be called repeatedly: each add call disconnects its previous connection first, so an event
// is not handled twice.
void JRControlView::addNSNotificationCenter()
{
    addItemEndObserverForPlayerItem();
    addItemEndObserverForPlayerItem2();
    addItemEndObserverForPlayerItem4();
}

void JRControlView::addItemEndObserverForPlayerItem()
{
    disconnect(m_itemEndObserver);
    if (!player())
        return;
    // The handler rewinds to zero and may run showEnd twice, once queued and once when the rewind
    // answers. Both runs lead to the same state, paused with the button cleared.
    m_itemEndObserver
        = player()->observeItem(JRPlayerControl::ItemEvent::DidPlayToEndTime, this, [this] {
              platform::VideoBackend *backend = player() ? player()->player() : nullptr;
              if (!backend)
                  return;
              QPointer<JRControlView> self(this);
              // The backend has its own guard because the player view deletes it when preparing
              // again; a late answer from the old one must not pause the new.
              QPointer<platform::VideoBackend> item(backend);
              // Shows the end, unless a play was pressed since: the rewind may take long where
              // its data does not come, and the press stands.
              const auto showEnd = [self, item] {
                  if (!self || !item || item->isPlaying())
                      return;
                  if (JRPlayerControl *player = self->player())
                      player->pause();
                  self->m_playBtn->setSelected(false);
              };
              backend->seekToTime(VideoTime::zero(), [showEnd](bool) { showEnd(); });
              // The end is shown at once, not once the rewind is done; after what is queued
              // already, so that a rewind answered at once shows its start with it.
              QMetaObject::invokeMethod(this, showEnd, Qt::QueuedConnection);
          });
}

void JRControlView::addItemEndObserverForPlayerItem2()
{
    disconnect(m_itemEndObserver2);
    if (!player())
        return;
    m_itemEndObserver2 = player()->observeItem(JRPlayerControl::ItemEvent::PlaybackStalled, this,
                                               [this] { m_playBtn->setSelected(false); });
}

void JRControlView::addItemEndObserverForPlayerItem4()
{
    disconnect(m_itemEndObserver4);
    if (!player())
        return;
    m_itemEndObserver4
        = player()->observeItem(JRPlayerControl::ItemEvent::TimeJumped, this, [this] {
              const platform::VideoBackend *backend = player() ? player()->player() : nullptr;
              qCDebug(lcControl) << "time jumped to"
                                 << (backend ? backend->currentTime().seconds() : 0.0);
              // A seek while paused has no tick to show where it landed. A drag of the
              // slider shows its place until its own seek is done.
              if (!m_isSliding)
                  updateSlide();
          });
}

void JRControlView::addPanGesture()
{
    // Kept for the pan of the overlay itself, which only logs; nothing installs it.
}

void JRControlView::panAction()
{
    qCDebug(lcControl) << "overlay pan";
}

void JRControlView::btnSelected(QWidget *) { }

// ---- preview strip

platform::ThumbnailGenerator *JRControlView::ensureImageGenerator()
{
    // The generator is made on the first call that finds a valid asset, then kept. Until then the
    // result is null, which callers must check.
    if (!m_imageGenerator && player() && player()->asset().isValid())
        m_imageGenerator = platform::ThumbnailGenerator::create(player()->asset(), this);
    return m_imageGenerator;
}

QList<VideoTime> JRControlView::stripTimes(VideoTime d)
{
    QList<VideoTime> times;
    // An unknown or empty duration has no strip; a duration of fewer than twenty units
    // still advances by one unit, so the list always ends.
    if (d.timescale <= 0 || d.value <= 0)
        return times;
    // For 100 seconds at timescale 1 the step is 5 and the times run 2, 7, 12 and so on to 97,
    // twenty in all. A duration under two seconds yields an empty list, since the first time
    // already lies past its end.
    const qint64 step = qMax<qint64>(1, d.value / kStripItems);
    for (qint64 v = qint64(std::trunc(d.timescale * 2.0)); v <= d.value; v += step)
        times.append(VideoTime(v, d.timescale));
    return times;
}

void JRControlView::createSlideView()
{
    if (m_collectionView)
        return;
    platform::ThumbnailGenerator *generator = ensureImageGenerator();
    if (generator)
        generator->setMaximumSize(QSize(200, 0));
    const platform::VideoBackend *item = player() ? player()->playerItem() : nullptr;
    const QList<VideoTime> times = stripTimes(item ? item->duration() : VideoTime());
    m_imagesArray.clear();

    if (generator && !times.isEmpty()) {
        // The counter is shared by the copies of the callback and falls for failed answers too, so
        // the strip reloads once, after the last answer.
        auto countdown = std::make_shared<qsizetype>(times.size());
        QPointer<JRControlView> self(this);
        // Answers arrive on this thread, so the strip's list is only ever touched here.
        generator->generateImagesAsynchronously(
            times, [self, countdown](const platform::ThumbnailGenerator::Answer &answer) {
                if (!self)
                    return;
                // The time kept is the one the picture was really taken at, so a tap on its cell
                // seeks to what the cell shows.
                if (answer.succeeded)
                    self->m_imagesArray.append(SlideModel(answer.image, answer.actualTime));
                else
                    qCDebug(lcControl) << "thumbnail failed:" << answer.error;
                if (--*countdown == 0 && self->m_collectionView)
                    self->m_collectionView->reloadData();
            });
    }

    m_collectionView = new SlideCollectionView(this);
    m_collectionView->setObjectName("collectionView");
    m_collectionView->setMinimumLineSpacing(0);
    m_collectionView->setMinimumInteritemSpacing(0);
    m_collectionView->setItemSize(QSizeF(100, 56));
    m_collectionView->setShowsHorizontalScrollIndicator(false);
    m_collectionView->setBackgroundColor(QColor(0, 0, 0, int(0.5 * 255)));
    m_collectionView->setDataSource(
        [this] { return numberOfItemsInSection(0); },
        [this](SlideCollectionViewCell *cell, int row) { cellForItemAtIndexPath(cell, row); });
    m_collectionView->setSelectHandler([this](int row) { didSelectItemAtIndexPath(row); });
    // The strip starts just above the view's top edge, out of sight, until openSlidView slides it
    // down. Lying under the header, it passes behind that band.
    m_collectionView->setGeometry(0, -kStripHeight, width(), kStripHeight);
    m_collectionView->stackUnder(m_headerView);
    m_collectionView->setVisible(isWide());
    m_collectionView->reloadData();
}

int JRControlView::numberOfItemsInSection(int) const
{
    return kStripItems;
}

void JRControlView::cellForItemAtIndexPath(SlideCollectionViewCell *cell, int row)
{
    // Rows match pictures only when the list holds exactly twenty. While answers are still
    // arriving the cell is left as it is, and didSelectItemAtIndexPath ignores taps by the same
    // test.
    if (m_imagesArray.size() != kStripItems || row < 0 || row >= kStripItems)
        return;
    const SlideModel &model = m_imagesArray.at(row);
    cell->setModel(model);
    cell->setTimeString(calcSeconds(double(model.time.wholeSeconds())));
}

void JRControlView::didSelectItemAtIndexPath(int row)
{
    if (m_imagesArray.size() != kStripItems || row < 0 || row >= kStripItems)
        return;
    const VideoTime t = m_imagesArray.at(row).time;
    if (platform::VideoBackend *backend = player() ? player()->player() : nullptr)
        backend->seekToTime(t);
    setSlideValue(t);
}

// Moves the thumb to the time's share of the duration. An invalid time or duration becomes
// not-a-number, which fails both comparisons, and a zero duration gives no finite ratio, so the
// thumb then stays where it is.
void JRControlView::setSlideValue(VideoTime time)
{
    const platform::VideoBackend *item = player() ? player()->playerItem() : nullptr;
    const double dur = item && item->duration().isValid() ? item->duration().seconds() : qQNaN();
    const double r = (time.isValid() ? time.seconds() : qQNaN()) / dur;
    if (r >= 0 && r <= 1)
        m_sliderView->setValue(float(r));
}

// Needs createSlideView to have run. The move starts wherever the strip is now: from -56 to 40, a
// step at 0.5 puts it at -8.
void JRControlView::moveStrip(qreal toY, std::function<void()> done)
{
    const qreal fromY = m_collectionView->y();
    QPointer<SlideCollectionView> strip(m_collectionView);
    platform::Animation::start(
        this, kStripMs,
        [strip, fromY, toY, this](qreal t) {
            if (strip)
                strip->setGeometry(0, qRound(fromY + (toY - fromY) * t), width(), kStripHeight);
        },
        std::move(done));
}

// m_isShow changes only when a move has finished, so a call during a move repeats the same
// direction. The open position, 40, is the wide header's height, which puts the strip right below
// it; once there, the auto-hide is stopped.
void JRControlView::openSlidView(std::function<void()> completion)
{
    createSlideView();
    QPointer<JRControlView> self(this);
    if (m_isShow) {
        moveStrip(-kStripHeight, [self, completion] {
            if (!self)
                return;
            self->m_isShow = false;
            if (completion)
                completion();
        });
    } else {
        moveStrip(40, [self] {
            if (!self)
                return;
            self->m_isShow = true;
            if (self->player())
                self->player()->removeTimer();
        });
    }
}

// Closing starts the auto-hide that opening had stopped. JRPlayerView calls the other overload
// when it hides the overlay, which leaves that timer off.
void JRControlView::openSlidView()
{
    if (m_isShow && player())
        player()->addTimer();
    openSlidView(std::function<void()>());
}

// ---- slider markers and previews

QList<VideoTime> JRControlView::previewTimes(VideoTime duration)
{
    // With 125 whole seconds, the sixths 20.83, 41.67, 62.5, 83.33 and 104.17 are cut to 20, 41,
    // 62, 83 and 104.
    const qint64 D = duration.wholeSeconds();
    QList<VideoTime> times;
    for (int i = 1; i <= 5; ++i)
        times.append(VideoTime(qint64(std::trunc(D / 6.0 * i)), 1));
    return times;
}

// JRPlayerView calls this at each observed change of its backend; the flag lets only the first
// call with a player through, so the tap is connected once.
void JRControlView::addControlBtn()
{
    if (m_controlBtnAdded || !m_sliderView || !player())
        return;
    m_controlBtnAdded = true;
    m_btnArray.clear();
    m_imgArray.clear();
    setimgArrayImage();
    // The tap comes in the slider's coordinates, marker geometry in this view's: with the slider
    // at (80, 296), a tap at (50, 10) is looked up at (130, 306).
    m_sliderTap = connect(m_sliderView, &MySlider::tapped, this, [this](const QPointF &p) {
        selectTap(p + m_sliderView->frame().topLeft());
    });
}

void JRControlView::setimgArrayImage()
{
    const platform::VideoBackend *item = player() ? player()->playerItem() : nullptr;
    m_timArray = previewTimes(item ? item->duration() : VideoTime());
    // Pictures are only decoded for previews that can show them.
    if (m_imgArray.isEmpty())
        return;
    platform::ThumbnailGenerator *generator = ensureImageGenerator();
    if (!generator)
        return;
    auto index = std::make_shared<qsizetype>(0);
    QPointer<JRControlView> self(this);
    generator->generateImagesAsynchronously(
        m_timArray, [self, index](const platform::ThumbnailGenerator::Answer &answer) {
            if (!answer.succeeded) {
                qCDebug(lcControl) << "preview failed:" << answer.error;
                return;
            }
            if (!self || *index >= self->m_imgArray.size())
                return;
            if (platform::Button *preview = self->m_imgArray.at(*index))
                preview->setImage(answer.image, platform::Button::Normal);
            ++*index;
        });
}

void JRControlView::showAllBtn()
{
    if (m_btnArray.isEmpty())
        return;
    const qsizetype n = m_btnArray.size();
    const QRectF f = m_sliderView->frame();
    const qreal maxY = f.y() + f.height();
    for (qsizetype i = 0; i < n; ++i) {
        platform::Button *marker = m_btnArray.at(i);
        if (!marker)
            continue;
        // Five markers on a slider 400 wide stand 400 / 6 - 4, about 62.7, apart. A null entry is
        // skipped but still counted, so the others keep their places.
        const QRectF frame(f.x() + (f.width() / (n + 1) - 4) * (i + 1), maxY - f.height(), 20, 20);
        marker->setGeometry(frame.toRect());
        marker->show();
        if (i < m_imgArray.size() && m_imgArray.at(i)) {
            QRectF preview(0, 0, 120, 67);
            // The preview is centred 50 above the marker's centre; being 67 high, it ends 6.5
            // above the marker's top. It is only placed here; imageSelected shows it.
            preview.moveCenter(frame.center() - QPointF(0, 50));
            m_imgArray.at(i)->setGeometry(preview.toRect());
        }
    }
}

void JRControlView::hiddenAllBtn()
{
    for (platform::Button *marker : std::as_const(m_btnArray))
        if (marker)
            marker->hide();
}

void JRControlView::closeAllImgArray()
{
    for (platform::Button *preview : std::as_const(m_imgArray))
        if (preview)
            preview->hide();
}

void JRControlView::hiddenAllImageBtn()
{
    if (m_imgArray.isEmpty())
        return;
    closeAllImgArray();
}

void JRControlView::selectTap(const QPointF &point)
{
    if (m_btnArray.isEmpty())
        return;
    for (qsizetype i = 0; i < m_btnArray.size(); ++i) {
        if (m_btnArray.at(i) && QRectF(m_btnArray.at(i)->geometry()).contains(point)) {
            imageSelected(i);
            return;
        }
    }
}

// Toggles one preview and hides the rest; an index without a preview closes them all. isHidden()
// tells the preview's own state even while the overlay itself is not on screen.
void JRControlView::imageSelected(qsizetype index)
{
    for (qsizetype j = 0; j < m_imgArray.size(); ++j) {
        platform::Button *preview = m_imgArray.at(j);
        if (!preview)
            continue;
        if (j == index)
            preview->setVisible(preview->isHidden());
        else
            preview->hide();
    }
}

void JRControlView::imgDidselected(QWidget *sender)
{
    // Tags count from 1, so tag 1 means the first preview time; a missing sender gives 0 and is
    // ignored.
    const int tag = sender ? platform::ViewHelpers::tag(sender) : 0;
    if (tag < 1 || tag > m_timArray.size())
        return;
    const VideoTime t = m_timArray.at(tag - 1);
    platform::VideoBackend *backend = player() ? player()->player() : nullptr;
    if (!backend)
        return;
    backend->seekToTime(t);
    QPointer<JRControlView> self(this);
    backend->seekToTime(t, [self, t](bool) {
        if (self)
            self->setSlideValue(t);
    });
}
