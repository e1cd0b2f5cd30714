/*
 * Queues each asked time with its handler and answers the oldest first when the test calls.
 * Success and failure share one delivery step, which takes the entry off the queue, has the answer
 * filled in and then runs the handler. A process-wide list of weak pointers lets a test reach the
 * fakes without owning them.
 */
#include "ThumbnailGeneratorFake.h"

#include <QPointer>

namespace platform {

namespace {
QList<QPointer<ThumbnailGeneratorFake>> &made()
{
    static QList<QPointer<ThumbnailGeneratorFake>> list;
    return list;
}
} // namespace

ThumbnailGeneratorFake::ThumbnailGeneratorFake(const QUrl &asset, QObject *parent)
    : ThumbnailGenerator(asset, parent)
{
    made().append(this);
}

ThumbnailGeneratorFake::~ThumbnailGeneratorFake() = default;

void ThumbnailGeneratorFake::install()
{
    // Forgets the fakes of an earlier test without deleting them.
    made().clear();
    ThumbnailGenerator::setFactory([](const QUrl &asset, QObject *parent) {
        return new ThumbnailGeneratorFake(asset, parent);
    });
}

void ThumbnailGeneratorFake::uninstall()
{
    ThumbnailGenerator::setFactory({});
    made().clear();
}

QList<ThumbnailGeneratorFake *> ThumbnailGeneratorFake::instances()
{
    QList<ThumbnailGeneratorFake *> alive;
    for (const auto &p : made())
        if (p)
            alive.append(p);
    return alive;
}

void ThumbnailGeneratorFake::generateImagesAsynchronously(const QList<VideoTime> &times,
                                                          Handler handler)
{
    ++m_requests;
    for (const VideoTime &t : times) {
        m_asked.append(t);
        // Each time keeps its own copy of the handler, so a request for three times can run it
        // three times.
        m_waiting.push_back({t, handler});
    }
}

void ThumbnailGeneratorFake::cancelAllImageGeneration()
{
    // The history stays: requestedTimes() and requestCount() still include what was cancelled.
    m_waiting.clear();
}

QList<VideoTime> ThumbnailGeneratorFake::requestedTimes() const
{
    return m_asked;
}

bool ThumbnailGeneratorFake::answerNext(const QImage &image, VideoTime actual)
{
    if (image.isNull())
        return failNext(QStringLiteral("cannot decode"));
    return deliverNext([&](Answer &answer) {
        answer.succeeded = true;
        const QSize fitted = fittedSize(image.size(), maximumSize());
        answer.image = image.size() == fitted ? image : image.scaled(fitted);
        answer.actualTime = actual.isValid() ? actual : answer.requestedTime;
    });
}

bool ThumbnailGeneratorFake::failNext(const QString &error)
{
    return deliverNext([&](Answer &answer) { answer.error = error; });
}

bool ThumbnailGeneratorFake::deliverNext(const std::function<void(Answer &)> &fill)
{
    if (m_waiting.empty())
        return false;
    Waiting w = std::move(m_waiting.front());
    // Removed before the handler runs, because the handler may ask for more times, cancel the rest
    // or delete this generator; no member is used after it.
    m_waiting.erase(m_waiting.begin());
    Answer answer;
    answer.requestedTime = w.time;
    fill(answer);
    if (w.handler)
        w.handler(answer);
    return true;
}

int ThumbnailGeneratorFake::answerAll(const QSize &size)
{
    int n = 0;
    // Ends the loop if a handler deletes the generator. Times that a handler adds meanwhile are
    // answered in the same loop.
    QPointer<ThumbnailGeneratorFake> self(this);
    while (self && !m_waiting.empty()) {
        QImage image(size, QImage::Format_RGB32);
        // Gives successive pictures different hues: 0, 37, 74, and at n = 10 the 370 wraps to 10.
        image.fill(QColor::fromHsv((n * 37) % 360, 160, 200));
        answerNext(image);
        ++n;
    }
    return n;
}

} // namespace platform
