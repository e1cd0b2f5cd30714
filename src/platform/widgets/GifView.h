#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

class QIODevice;
class QImageReader;

namespace platform {
class Timer;
}

// Plays the frames of an animated picture on its own fixed tick, one frame per tick, in an
// endless loop. The delays and loop count written in the file are ignored on purpose: every
// caller picked its tick. Frames are decoded one at a time, in order, as they are shown; only
// the frame on screen is kept.
class GifView : public QWidget
{
    Q_OBJECT
public:
    // Ticks of the different ways to load a view, in milliseconds.
    static constexpr int filePathInterval = 120;
    static constexpr int frameDataInterval = 130;
    static constexpr int dataInterval = 500;

    // The one shared view: no frame, no picture, no tick until loaded with Frame().
    static GifView *share();

    explicit GifView(QWidget *parent = nullptr);
    GifView(const QRect &frame, const QString &filePath, QWidget *parent = nullptr);
    GifView(const QRect &frame, const QByteArray &data, QWidget *parent = nullptr);
    explicit GifView(const QByteArray &data, QWidget *parent = nullptr);
    ~GifView() override;

    // Sets the frame and plays `data`, replacing whatever the view played before.
    void Frame(const QRect &frame, const QByteArray &data);

    // One tick: shows the next frame.
    void play();

    // Stops the tick for good and takes the view out of its parent. The view is not deleted:
    // it keeps its last frame and belongs to whoever holds it.
    void removeFromSuperview();

    // Index of the frame shown last and number of frames of the picture.
    quint64 index() const { return m_index; }
    quint64 count() const { return m_count; }
    bool isPlaying() const;
    // What the view shows now; null when it shows nothing.
    QImage contents() const { return m_contents; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void load(std::unique_ptr<QIODevice> device, int intervalMs);
    void stop();
    bool rewind();
    QImage frameAt(quint64 index);

    std::unique_ptr<QIODevice> m_device;
    std::unique_ptr<QImageReader> m_gif;
    QByteArray m_format;
    quint64 m_index = 0;
    quint64 m_count = 0;
    // Number of the frame that the reader decodes next.
    quint64 m_next = 0;
    platform::Timer *m_timer = nullptr;
    QImage m_contents;
};
