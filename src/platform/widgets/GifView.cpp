#include "GifView.h"

#include "SharedViewKeeper.h"
#include "platform/core/Clock.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

namespace {
QPointer<GifView> shared;
}

GifView *GifView::share()
{
    if (!shared) {
        shared = new GifView;
        SharedViewKeeper::keep(shared);
    }
    return shared;
}

GifView::GifView(QWidget *parent)
    : QWidget(parent)
    , m_timer(new platform::Timer(this))
{
    setObjectName("GifView");
    // A view starts with a zero frame, as on the phone.
    setGeometry(0, 0, 0, 0);
    connect(m_timer, &platform::Timer::timeout, this, &GifView::play);
}

GifView::GifView(const QRect &frame, const QString &filePath, QWidget *parent)
    : GifView(parent)
{
    setGeometry(frame);
    load(std::make_unique<QFile>(filePath), filePathInterval);
}

GifView::GifView(const QRect &frame, const QByteArray &data, QWidget *parent)
    : GifView(parent)
{
    setGeometry(frame);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    load(std::move(buffer), frameDataInterval);
}

GifView::GifView(const QByteArray &data, QWidget *parent)
    : GifView(parent)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    load(std::move(buffer), dataInterval);
}

GifView::~GifView()
{
    qDebug("dealloc");
}

void GifView::Frame(const QRect &frame, const QByteArray &data)
{
    setGeometry(frame);
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(data);
    load(std::move(buffer), dataInterval);
}

bool GifView::isPlaying() const
{
    return m_timer->isActive();
}

void GifView::load(std::unique_ptr<QIODevice> device, int intervalMs)
{
    // A second load replaces the first animation: one source, one tick.
    stop();
    m_gif.reset();
    m_device = std::move(device);
    m_format.clear();
    m_index = 0;
    m_count = 0;
    m_next = 0;
    if (m_device->open(QIODevice::ReadOnly)) {
        m_gif = std::make_unique<QImageReader>(m_device.get());
        m_format = m_gif->format();
        m_count = m_gif->canRead() ? qMax(0, m_gif->imageCount()) : 0;
    }
    if (m_count == 0) {
        // Nothing decodable: show nothing and keep no tick running.
        m_gif.reset();
        m_device.reset();
        m_contents = QImage();
        update();
        return;
    }
    m_timer->start(intervalMs);
    play();
}

void GifView::stop()
{
    m_timer->stop();
}

void GifView::play()
{
    if (m_count == 0) {
        stop();
        return;
    }
    m_index = (m_index + 1) % m_count;
    QImage image = frameAt(m_index);
    if (image.isNull() && m_index > 0) {
        // The picture ends early: its frames are the ones read so far.
        m_count = m_index;
        m_index = 0;
        image = frameAt(0);
    }
    if (image.isNull()) {
        m_count = 0;
        m_index = 0;
        m_gif.reset();
        m_device.reset();
        stop();
    }
    m_contents = image;
    update();
}

bool GifView::rewind()
{
    if (!m_device || !m_device->seek(0))
        return false;
    m_gif = std::make_unique<QImageReader>(m_device.get(), m_format);
    m_next = 0;
    return true;
}

QImage GifView::frameAt(quint64 index)
{
    if (!m_gif || (index < m_next && !rewind()))
        return {};
    QImage image;
    // Frames of an animated picture build on the one before, so they are read in order.
    while (m_next <= index) {
        if (!m_gif->read(&image))
            return {};
        ++m_next;
    }
    return image;
}

void GifView::removeFromSuperview()
{
    qDebug("removeFromSuperview");
    stop();
    // Out of the view tree and no longer shown; whoever holds the view decides its end.
    hide();
    setParent(nullptr);
}

void GifView::paintEvent(QPaintEvent *)
{
    if (m_contents.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_contents);
}
