#include "ThumbnailWorker.h"

#include "platform/media/ThumbnailGenerator.h"
#include "platform/media/qt/MediaPlayerMaker.h"
#include "platform/media/qt/VideoFrameConverter.h"

#include <QMediaPlayer>
#include <QThread>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {
// How long one picture may take before it counts as failed.
constexpr int kPictureTimeoutMs = 8000;
// A frame that does not start near the asked time is taken after this long without a better one.
constexpr int kSettleMs = 300;
// A frame starting this close to the asked time is the one asked for (files whose first frame
// does not start at 0 shift every frame by a few frames' length).
constexpr qint64 kToleranceMs = 250;
} // namespace

ThumbnailWorker::ThumbnailWorker(const QUrl &asset)
    : m_asset(asset)
{ }

ThumbnailWorker::~ThumbnailWorker() = default;

void ThumbnailWorker::request(quint64 request, const VideoTime &time, const QSize &maximum)
{
    // No one waits for the pictures any more; and a first player loads the media backend,
    // which takes seconds.
    if (m_state == State::Closed && m_letGo)
        return;
    m_queue.push_back({request, time, std::max<qint64>(0, time.toMSecs()), maximum});
    switch (m_state) {
    case State::Closed:
        open();
        break;
    case State::Ready:
        next();
        break;
    case State::Failed:
        failAll(m_error);
        break;
    case State::Loading:
    case State::Busy:
        break;
    }
}

void ThumbnailWorker::open()
{
    m_player = MediaPlayerMaker::make(this, false);
    // The application is ending: no one will take the pictures.
    if (!m_player) {
        m_queue.clear();
        return;
    }
    m_state = State::Loading;
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        if (m_state == State::Loading) {
            m_state = State::Failed;
            m_error = QStringLiteral("the video did not open");
            failAll(m_error);
        } else if (m_current) {
            finish({}, -1, QStringLiteral("no picture at %1 ms").arg(m_current->ms));
        }
    });
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] {
        if (m_current && !m_candidate.isNull())
            finish(m_candidate, m_candidateMs, {});
    });

    m_sink = new QVideoSink(this);
    m_player->setVideoSink(m_sink);
    // Stamped where the decoder delivers it, before it waits in this thread's queue.
    connect(
        m_sink, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame &frame) {
            const quint64 generation = m_generation.load();
            QMetaObject::invokeMethod(
                this, [this, frame, generation] { onFrame(frame, generation); },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (m_state != State::Loading)
                    return;
                if (status == QMediaPlayer::LoadedMedia) {
                    m_durationMs = m_player->duration();
                    // Pausing shows the first frame; the first move waits for it.
                    m_player->pause();
                } else if (status == QMediaPlayer::InvalidMedia) {
                    m_state = State::Failed;
                    m_error = m_player->errorString();
                    failAll(m_error);
                }
            });
    connect(m_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString &message) {
                if (m_state != State::Loading)
                    return;
                m_state = State::Failed;
                m_error = message;
                failAll(m_error);
            });
    m_deadline->start(kPictureTimeoutMs);
    m_player->setSource(m_asset);
}

void ThumbnailWorker::next()
{
    if (m_current || m_queue.empty() || m_state != State::Ready)
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    m_candidate = QImage();
    m_candidateMs = -1;
    m_state = State::Busy;
    qint64 ms = m_current->ms;
    // The last frame starts before the end; a time at the end asks for that frame.
    if (m_durationMs > 0 && ms >= m_durationMs)
        ms = std::max<qint64>(0, m_durationMs - 1);
    m_current->ms = ms;
    if (ms == m_lastMs && !m_lastImage.isNull()) {
        finish(m_lastImage, m_lastActualMs, {});
        return;
    }
    m_deadline->start(kPictureTimeoutMs);
    ++m_generation;
    m_player->setPosition(ms);
}

void ThumbnailWorker::onFrame(const QVideoFrame &frame, quint64 generation)
{
    if (!frame.isValid())
        return;
    if (m_state == State::Loading) {
        m_deadline->stop();
        m_state = State::Ready;
        next();
        return;
    }
    if (m_state != State::Busy || !m_current || generation != m_generation.load())
        return;
    const qint64 start = frame.startTime() < 0 ? -1 : frame.startTime() / 1000;
    const qint64 end = frame.endTime() < 0 ? -1 : frame.endTime() / 1000;
    const qint64 target = m_current->ms;
    const bool exact = start < 0 || std::llabs(start - target) <= kToleranceMs
        || (end > start && start <= target && target < end);
    // Converted straight at the size the answer needs.
    QImage image = VideoFrameConverter::toImage(
        frame, ThumbnailGenerator::fittedSize(frame.size(), m_current->maximum));
    if (image.isNull())
        return;
    if (exact) {
        finish(image, start < 0 ? target : start, {});
        return;
    }
    m_candidate = image;
    m_candidateMs = start;
    m_settle->start(kSettleMs);
}

void ThumbnailWorker::finish(QImage image, qint64 actualMs, const QString &error)
{
    if (!m_current)
        return;
    const Job job = *m_current;
    m_current.reset();
    m_deadline->stop();
    m_settle->stop();
    m_candidate = QImage();
    m_state = State::Ready;
    if (image.isNull()) {
        Q_EMIT answered(job.request, job.requested, -1, {}, error);
    } else {
        m_lastImage = image;
        m_lastMs = job.ms;
        m_lastActualMs = actualMs;
        const QSize size = ThumbnailGenerator::fittedSize(image.size(), job.maximum);
        QImage scaled = size == image.size()
            ? image
            : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        Q_EMIT answered(job.request, job.requested, actualMs, scaled, {});
    }
    next();
}

void ThumbnailWorker::failAll(const QString &error)
{
    const QString message = error.isEmpty() ? QStringLiteral("the video cannot be read") : error;
    while (!m_queue.empty()) {
        const Job job = m_queue.front();
        m_queue.pop_front();
        Q_EMIT answered(job.request, job.requested, -1, {}, message);
    }
}

void ThumbnailWorker::cancelAll()
{
    m_queue.clear();
}

void ThumbnailWorker::shutdown()
{
    m_queue.clear();
    if (m_player) {
        disconnect(m_player, nullptr, this, nullptr);
        disconnect(m_sink, nullptr, this, nullptr);
        m_player->stop();
    }
    QThread *thread = QThread::currentThread();
    delete this;
    thread->quit();
}

} // namespace platform
