#pragma once

#include "feed/player/JRControlView.h"
#include "feed/player/JRControlViewDelegate.h"
#include "feed/player/JRPlayerView.h"
#include "feed/player/JRPlayerViewDelegate.h"
#include "feed/player/MySlider.h"

#include "platform/core/Clock.h"
#include "platform/media/ThumbnailGeneratorFake.h"
#include "platform/media/VideoBackendFake.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPainter>
#include <QWidget>
#include <memory>
#include <vector>

namespace playertest {

// A delegate that writes down what the player view told it.
class RecordingDelegate : public JRPlayerViewDelegate
{
public:
    void changeFootView(float value) override { values.push_back(value); }
    std::vector<float> values;
};

// A phone-sized window holding one player view that plays through the fake backend, on
// the moved clock, with the fake thumbnail generator.
struct Stage
{
    std::unique_ptr<QWidget> window;
    JRPlayerView *view = nullptr;

    static void setUpFakes()
    {
        platform::Clock::instance().setManual(true, 1'000'000);
        platform::VideoBackendFake::install();
        platform::ThumbnailGeneratorFake::install();
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::Screen::setPortraitSize(QSize(320, 568));
    }
    static void tearDownFakes()
    {
        platform::VideoBackendFake::uninstall();
        platform::ThumbnailGeneratorFake::uninstall();
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::Clock::instance().setManual(false);
    }

    // A window of `size` with an empty player view over all of it.
    explicit Stage(QSize size = QSize(320, 568))
    {
        window = std::make_unique<QWidget>();
        window->resize(size);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor("#202020"));
        window->setPalette(palette);
        window->setAutoFillBackground(true);
        view = new JRPlayerView(QRect(QPoint(0, 0), size), window.get());
        window->show();
    }

    // The usual start: readyPlay() with a video of `seconds` that becomes ready.
    platform::VideoBackendFake *play(double seconds = 100, bool ready = true)
    {
        view->readyPlay(QUrl("http://127.0.0.1:9/video.mp4"));
        auto *fake = backend();
        if (ready)
            fake->makeReady(platform::VideoTime(qint64(seconds * 600), 600));
        return fake;
    }

    platform::VideoBackendFake *backend() const
    {
        return qobject_cast<platform::VideoBackendFake *>(view->player());
    }
    JRControlView *overlay() const { return view->smallControlView(); }
    static platform::ThumbnailGeneratorFake *generator()
    {
        const auto all = platform::ThumbnailGeneratorFake::instances();
        return all.isEmpty() ? nullptr : all.last();
    }

    static void advance(qint64 ms) { platform::Clock::instance().advance(ms); }
};

// A screen that holds a player over its whole view, as the video page does.
class PlayerScreen : public platform::ViewController
{
public:
    JRPlayerView *player = nullptr;

protected:
    void viewDidLoad() override
    {
        platform::ViewController::viewDidLoad();
        player = new JRPlayerView(view()->rect(), view());
        player->readyPlay(QUrl("http://127.0.0.1:9/video.mp4"));
    }
    void viewWillLayoutSubviews() override
    {
        platform::ViewController::viewWillLayoutSubviews();
        if (player)
            player->setFrame(view()->rect());
    }
};

inline QImage testPicture(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A 16:9 picture of colour bars, standing in for a decoded video frame.
inline QImage colourBars(QSize size = QSize(640, 360))
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    const QColor bars[]
        = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue, Qt::black};
    const int w = (size.width() + 7) / 8;
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * w, 0, w, size.height() * 3 / 4, bars[i]);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.fillRect(0, size.height() * 3 / 4, size.width(), size.height() / 4, g);
    return image;
}

} // namespace playertest
