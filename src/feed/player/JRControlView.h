#pragma once

#include "SlideModel.h"

#include "platform/media/VideoTime.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class JRControlViewDelegate;
class JRPlayerControl;
class MySlider;
class SlideCollectionView;
class SlideCollectionViewCell;

namespace platform {
class Button;
class Label;
class ThumbnailGenerator;
class Timer;
class View;
} // namespace platform

// The controls laid over a player view: play/pause, elapsed time, the progress slider,
// total time and a full-screen button along the bottom; in the wide layout a header band,
// the strip of twenty preview thumbnails and the slider's markers. Once a second, and at
// once at a pause and where a seek lands, it moves the slider and rewrites the times from
// its own player view, and it only ever reacts to that player's events.
class JRControlView : public QWidget
{
    Q_OBJECT
public:
    explicit JRControlView(const QRect &frame, QWidget *parent = nullptr);
    ~JRControlView() override;

    // The player view it controls, or nothing once that view is gone.
    JRPlayerControl *player() const { return m_playerObject ? m_player : nullptr; }
    // Attaches the player view (not owned) and fills the button and both labels from it.
    void setPlayer(JRPlayerControl *player);
    JRControlViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(JRControlViewDelegate *delegate) { m_delegate = delegate; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    platform::Button *playBtn() const { return m_playBtn; }
    platform::Label *currentTime() const { return m_currentTime; }
    platform::Label *totleTime() const { return m_totleTime; }
    platform::Button *chooseBtn() const { return m_chooseBtn; }
    MySlider *sliderView() const { return m_sliderView; }
    platform::View *headerView() const { return m_headerView; }
    platform::Timer *timer() const { return m_timer; }
    bool isSliding() const { return m_isSliding; }

    // True for the layout of a landscape device with more than 500 points of width.
    bool isWide() const;
    void layoutSubviews();

    void playControl();
    void slideAction();
    void slideOver();
    void updateSlide();
    // Whole minutes and seconds of `seconds` within its hour, "%02ld:%02ld".
    static QString calcSeconds(double seconds);
    void addTimer();
    void removeTimer();
    void fullScreen();
    void addNSNotificationCenter();
    void addItemEndObserverForPlayerItem();
    void addItemEndObserverForPlayerItem2();
    void addItemEndObserverForPlayerItem4();
    void letsgo();
    void addPanGesture();
    void panAction();
    void btnSelected(QWidget *sender);

    // The preview strip.
    bool isShow() const { return m_isShow; }
    SlideCollectionView *collectionView() const { return m_collectionView; }
    platform::ThumbnailGenerator *imageGenerator() const { return m_imageGenerator; }
    const QList<SlideModel> &imagesArray() const { return m_imagesArray; }
    void createSlideView();
    // Opens a closed strip or closes an open one; `completion` runs once a close is done.
    void openSlidView(std::function<void()> completion);
    void openSlidView();
    int numberOfItemsInSection(int section = 0) const;
    void cellForItemAtIndexPath(SlideCollectionViewCell *cell, int row);
    void didSelectItemAtIndexPath(int row);
    void setSlideValue(platform::VideoTime time);
    // The strip's times for a duration: from 2 seconds in steps of a twentieth.
    static QList<platform::VideoTime> stripTimes(platform::VideoTime duration);

    // The slider's markers and their previews.
    QList<platform::Button *> &btnArray() { return m_btnArray; }
    QList<platform::Button *> &imgArray() { return m_imgArray; }
    const QList<platform::VideoTime> &timArray() const { return m_timArray; }
    void addControlBtn();
    void setimgArrayImage();
    // A tap on the slider at a point in this view's coordinates.
    void selectTap(const QPointF &point);
    void imageSelected(qsizetype index);
    void imgDidselected(QWidget *sender);
    void showAllBtn();
    void hiddenAllBtn();
    void closeAllImgArray();
    void hiddenAllImageBtn();
    // The five preview times for a duration: sixths of it in whole seconds.
    static QList<platform::VideoTime> previewTimes(platform::VideoTime duration);

    static constexpr int kTickMs = 1000;
    static constexpr int kStripHeight = 56;
    static constexpr int kStripMs = 500;
    static constexpr int kStripItems = 20;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    platform::ThumbnailGenerator *ensureImageGenerator();
    void moveStrip(qreal toY, std::function<void()> done);

    JRPlayerControl *m_player = nullptr;
    // The player view as an object, to tell when it is gone.
    QPointer<QObject> m_playerObject;
    JRControlViewDelegate *m_delegate = nullptr;
    QString m_title;
    bool m_isShow = false;
    platform::Button *m_playBtn = nullptr;
    platform::Label *m_currentTime = nullptr;
    platform::Label *m_totleTime = nullptr;
    platform::Button *m_chooseBtn = nullptr;
    MySlider *m_sliderView = nullptr;
    platform::Timer *m_timer = nullptr;
    bool m_isSliding = false;
    platform::View *m_headerView = nullptr;

    SlideCollectionView *m_collectionView = nullptr;
    platform::ThumbnailGenerator *m_imageGenerator = nullptr;
    QList<SlideModel> m_imagesArray;
    QList<platform::Button *> m_btnArray;
    QList<platform::Button *> m_imgArray;
    QList<platform::VideoTime> m_timArray;
    bool m_controlBtnAdded = false;

    QMetaObject::Connection m_itemEndObserver;
    QMetaObject::Connection m_itemEndObserver2;
    QMetaObject::Connection m_itemEndObserver4;
    QMetaObject::Connection m_sliderTap;
};
