#pragma once

#include "platform/media/ThumbnailGenerator.h"

#include <functional>
#include <vector>

namespace platform {

// A generator a test answers by hand: it records every asked time and delivers an answer
// only when the test gives one, on the calling thread.
class ThumbnailGeneratorFake : public ThumbnailGenerator
{
    Q_OBJECT
public:
    explicit ThumbnailGeneratorFake(const QUrl &asset, QObject *parent = nullptr);
    ~ThumbnailGeneratorFake() override;

    // Makes every new generator a fake; the fakes made so far stay reachable by instances().
    static void install();
    static void uninstall();
    static QList<ThumbnailGeneratorFake *> instances();

    void generateImagesAsynchronously(const QList<VideoTime> &times, Handler handler) override;
    void cancelAllImageGeneration() override;

    // Every time asked so far, in order, across requests.
    QList<VideoTime> requestedTimes() const;
    int requestCount() const { return m_requests; }
    int outstanding() const { return int(m_waiting.size()); }
    // Answers the oldest outstanding time: a picture taken at `actual` (the asked time when
    // invalid), or a failure when `image` is null. False when nothing is outstanding.
    bool answerNext(const QImage &image, VideoTime actual = {});
    bool failNext(const QString &error = QStringLiteral("cannot decode"));
    // Answers every outstanding time with a picture of `size`, taken at the asked time.
    int answerAll(const QSize &size = QSize(200, 112));

private:
    // Hands the oldest outstanding time its answer, filled in by `fill`.
    bool deliverNext(const std::function<void(Answer &)> &fill);

    struct Waiting
    {
        VideoTime time;
        Handler handler;
    };
    std::vector<Waiting> m_waiting;
    QList<VideoTime> m_asked;
    int m_requests = 0;
};

} // namespace platform
