#include "LoopbackServer.h"
#include "TestClips.h"
#include "TestHome.h"
#include "ThreadDrain.h"

#include "platform/core/Clock.h"
#include "platform/media/VideoThreads.h"
#include "platform/media/qt/VideoBackendQt.h"

#include <QAtomicInt>
#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>
#include <memory>

using namespace platform;
using testsupport::LoopbackServer;

namespace {

// Where the player stands when the event comes.
// Rewinding: ended, its rewind waiting for data that does not come.
enum class State { Loading, Playing, Waiting, Paused, Ended, Rewinding, Failed, Dead };
// What happens then: more data, the server's connections closed (a stream error), a press of
// the play button, a play asked while one is under way, the end of the clip, a seek, leaving
// the page (the backend destroyed).
enum class Event { Data, Error, Press, Play, End, Seek, Leave };
// How it goes on: it plays to the end; it stays paused; it waits for data until the limit
// fails it; its new load fails without the limit; nothing asks the server for anything.
enum class Outcome { PlaysToEnd, StaysPaused, WaitsUntilLimit, LoadFails, NoRequest };
// How the server answers requests after the first: the file, the file slower than the clip
// plays, no answer, a closed connection.
enum class Serve { File, Slow, Stall, Close };

// Slower than the clip plays (it needs about 47 KB a second).
constexpr int kSlowBytesPerSecond = 20000;
// How long a video stands waiting for data before the event, on the application's clock.
constexpr int kWaitedMs = 10000;

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A backend playing a clip from a loopback server whose answers the test changes as it goes.
// The first request is answered as `first` says; the others as `serve` says.
struct Stage
{
    enum class First { Trickle, Whole, Stall };

    Stage(const QString &clip, First first)
        : clip(clip)
        , bytes(contents(clip))
        , first(first)
    {
        http.setHandler([this](const wire::WireRequest &request) {
            if (request.path == QLatin1String("sentinel"))
                return LoopbackServer::raw("here", "text/plain");
            LoopbackServer::Reply reply = LoopbackServer::fileReply(this->clip);
            // From the error the stream was broken for on, the server answers as asked then.
            const Serve now = breakAt >= 0 && errors->loadRelaxed() > breakAt ? afterBreak : serve;
            if (http.count() == 1 && this->first == First::Trickle) {
                reply = LoopbackServer::raw(bytes, "video/mp4");
                reply.trickle = true;
            } else if ((http.count() == 1 && this->first == First::Stall)
                       || (http.count() > 1 && now == Serve::Stall)) {
                reply.stall = true;
            } else if (http.count() > 1 && now == Serve::Close) {
                reply.close = true;
            } else if (http.count() > 1 && now == Serve::Slow) {
                reply.bytesPerSecond = kSlowBytesPerSecond;
            }
            return reply;
        });
        VideoPipelineWorker::Hooks hooks;
        hooks.streamError = [errors = errors] {
            errors->ref();
        };
        // As the backend stands in a seek whose request gets no answer until its own time-out.
        hooks.seek = [holding = holdingSeeks] {
            QDeadlineTimer timeOut(20000);
            while (holding->loadRelaxed() && !timeOut.hasExpired())
                QThread::msleep(5);
        };
        backend = std::make_unique<VideoBackendQt>(nullptr, hooks);
        ended = std::make_unique<QSignalSpy>(backend.get(), &VideoBackend::didPlayToEndTime);
        failed = std::make_unique<QSignalSpy>(backend.get(), &VideoBackend::failed);
        QObject::connect(backend.get(), &VideoBackend::frameChanged, &context,
                         [this] { pictures << backend->currentFrameTime().toMSecs(); });
        QObject::connect(backend.get(), &VideoBackend::waitingForDataChanged, &context, [this] {
            if (backend->isWaitingForData() && !rewound)
                waitedBeforeRewound = true;
            lookForStillPicture();
        });
        QObject::connect(backend.get(), &VideoBackend::statusChanged, &context, [this] {
            if (backend->status() == VideoBackend::Status::Unknown) {
                reloadedFrom << backend->currentTime().toMSecs();
                shownAtReload << (pictures.isEmpty() ? -1 : pictures.last());
            }
            lookForStillPicture();
        });
        QObject::connect(backend.get(), &VideoBackend::rateChanged, &context,
                         [this] { lookForStillPicture(); });
    }
    ~Stage() { Clock::instance().setManual(false); }

    void start()
    {
        backend->setFrameSizeHint(QSize(160, 120));
        backend->setSource(QUrl(http.baseUrl() + "videos/clip.mp4"));
        backend->play();
    }
    // The server closes every connection and each one that comes until the stream broke, then
    // answers as `after` says. Returns once the pipeline has taken the error.
    bool breakStream(Serve after)
    {
        closeFromNow(after);
        http.dropConnections();
        return streamBroke();
    }
    void closeFromNow(Serve after)
    {
        serve = Serve::Close;
        afterBreak = after;
        breakAt = errors->loadRelaxed();
    }
    bool streamBroke()
    {
        return QTest::qWaitFor([&] { return errors->loadRelaxed() > breakAt; }, 60000);
    }
    // The page shows a play over a still picture without its spinner: ready, playing, not
    // waiting, and no picture since the event. Watched from the event on.
    void lookForStillPicture()
    {
        if (watchingStill && pictures.size() == picturesAtEvent && backend->isPlaying()
            && backend->status() == VideoBackend::Status::ReadyToPlay
            && !backend->isWaitingForData())
            stillWithoutSpinner = true;
    }
    // The rest of the file, a little at a time, slower than the clip plays.
    void trickleSlowly(const QByteArray &rest)
    {
        auto left = std::make_shared<QByteArray>(rest);
        auto *pace = new QTimer(&context);
        QObject::connect(pace, &QTimer::timeout, &context, [this, left, pace] {
            http.trickle(left->left(kSlowBytesPerSecond / 50));
            left->remove(0, kSlowBytesPerSecond / 50);
            if (left->isEmpty())
                pace->deleteLater();
        });
        pace->start(20);
    }
    // Rewinds as the video page does at the end: to the start, paused at once and again once
    // there, unless a play was pressed meanwhile.
    void rewindAtEnd()
    {
        backend->seekToTime(VideoTime::zero(), [this](bool) {
            if (!backend->isPlaying())
                backend->pause();
            rewound = true;
        });
        backend->pause();
    }
    QString describe() const
    {
        QStringList times;
        for (qint64 ms : pictures)
            times << QString::number(ms);
        return QString("status %1, playing %2, waiting %3, failures %4, ends %5, at %6 ms, "
                       "requests %7, pictures at %8")
            .arg(int(backend->status()))
            .arg(backend->isPlaying())
            .arg(backend->isWaitingForData())
            .arg(failed->count())
            .arg(ended->count())
            .arg(backend->currentTime().toMSecs())
            .arg(http.count())
            .arg(times.join(' '));
    }

    const QString clip;
    const QByteArray bytes;
    const First first;
    Serve serve = Serve::File;
    Serve afterBreak = Serve::File;
    int breakAt = -1;
    LoopbackServer http;
    std::shared_ptr<QAtomicInt> errors = std::make_shared<QAtomicInt>(0);
    std::shared_ptr<QAtomicInt> holdingSeeks = std::make_shared<QAtomicInt>(0);
    std::unique_ptr<VideoBackendQt> backend;
    std::unique_ptr<QSignalSpy> ended;
    std::unique_ptr<QSignalSpy> failed;
    QObject context;
    QList<qint64> pictures;
    // Where each new load of the source starts.
    QList<qint64> reloadedFrom;
    // The picture shown last when each new load began.
    QList<qint64> shownAtReload;
    qsizetype picturesAtEvent = -1;
    bool watchingStill = false;
    bool stillWithoutSpinner = false;
    bool rewound = false;
    bool waitedBeforeRewound = false;
};

// The pipeline's own state where the player stands; a failed play was left paused, and an
// ended one rewound paused.
VideoPipelineWorker::State pipelineStateAt(State state)
{
    using Pipeline = VideoPipelineWorker::State;
    switch (state) {
    case State::Loading:
        return Pipeline::Opening;
    case State::Playing:
        return Pipeline::Playing;
    case State::Waiting:
        return Pipeline::Held;
    case State::Dead:
        return Pipeline::Lost;
    default:
        return Pipeline::Paused;
    }
}

// Sends one request of its own and waits for the answer: what the server got before has been
// read by then.
bool answersSentinel(LoopbackServer &http)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, http.port());
    if (!socket.waitForConnected(30000))
        return false;
    socket.write("GET /sentinel HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return QTest::qWaitFor([&] { return socket.bytesAvailable() > 0; }, 30000);
}

} // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Event)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Serve)

// The Qt Multimedia backend in each of its states, against each thing that can happen there,
// with a loopback server that sends, stalls or closes its connections. Whatever happens, the
// player either plays, says it waits, stands paused or fails once; a source that answers is
// never failed, and leaving asks the server for nothing.
class TestVideoPlayerStates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        testclips::refuseSoundServer();
        TESTCLIPS_LOAD_BACKEND();
    }
    void init()
    {
        testsupport::useFreshHome();
        TESTCLIPS_SKIP_IF_UNAVAILABLE();
    }
    void cleanup() { Clock::instance().setManual(false); }

    // A seek asked once the player buffers, but before it has loaded (it cannot seek yet), is
    // where the video goes once it has: it does not play from its start.
    void aSeekAskedWhileLoadingIsKept()
    {
        const QString clip = testclips::makeStreamingClip(4);
        QVERIFY(!clip.isEmpty());
        Stage stage(clip, Stage::First::Trickle);
        VideoBackendQt &backend = *stage.backend;
        stage.start();
        QTRY_COMPARE_WITH_TIMEOUT(stage.http.tricklingCount(), 1, 60000);
        // The head of the file and a little more: enough to buffer, short of the first picture.
        stage.http.trickle(stage.bytes.left(8000));
        QTRY_COMPARE_WITH_TIMEOUT(backend.status(), VideoBackend::Status::ReadyToPlay, 60000);
        QVERIFY2(stage.pictures.isEmpty(), qPrintable(stage.describe()));
        backend.seekToTime(VideoTime::fromMSecs(2000));
        stage.http.trickle(stage.bytes.mid(8000));
        QTRY_COMPARE_WITH_TIMEOUT(stage.ended->count(), 1, 60000);
        qsizetype early = 0;
        for (qint64 ms : std::as_const(stage.pictures))
            early += ms > 200 && ms < 1900;
        QVERIFY2(early == 0, qPrintable(stage.describe()));
        QVERIFY2(stage.pictures.size() > 10, qPrintable(stage.describe()));
        QVERIFY2(stage.pictures.last() >= 3800, qPrintable(stage.describe()));
        QCOMPARE(stage.failed->count(), 0);
    }

    void eachStateTakesEachEvent_data()
    {
        QTest::addColumn<State>("state");
        QTest::addColumn<Event>("event");
        // How the server answers from the event on.
        QTest::addColumn<Serve>("serve");
        QTest::addColumn<Outcome>("outcome");

        QTest::newRow("loading, error")
            << State::Loading << Event::Error << Serve::Close << Outcome::LoadFails;
        QTest::newRow("loading, leave")
            << State::Loading << Event::Leave << Serve::File << Outcome::NoRequest;
        QTest::newRow("playing, press")
            << State::Playing << Event::Press << Serve::File << Outcome::StaysPaused;
        QTest::newRow("playing, end")
            << State::Playing << Event::End << Serve::File << Outcome::StaysPaused;
        QTest::newRow("playing, seek")
            << State::Playing << Event::Seek << Serve::File << Outcome::PlaysToEnd;
        // The seek's request is closed while playing: the stream breaks, and starting it anew
        // brings neither a picture nor another error.
        QTest::newRow("playing, seek, the server stays silent")
            << State::Playing << Event::Seek << Serve::Close << Outcome::LoadFails;
        QTest::newRow("playing, leave")
            << State::Playing << Event::Leave << Serve::File << Outcome::NoRequest;
        QTest::newRow("waiting, data")
            << State::Waiting << Event::Data << Serve::File << Outcome::PlaysToEnd;
        // The rest comes slower than the clip plays: it waits again and goes on, without
        // reading the file anew.
        QTest::newRow("waiting, slow data")
            << State::Waiting << Event::Data << Serve::Slow << Outcome::PlaysToEnd;
        QTest::newRow("waiting, error, the server answers again")
            << State::Waiting << Event::Error << Serve::File << Outcome::PlaysToEnd;
        QTest::newRow("waiting, error, the server stays silent")
            << State::Waiting << Event::Error << Serve::Close << Outcome::LoadFails;
        // The new load's request gets no answer: the wait goes on under the limit it was
        // under, not a new one.
        QTest::newRow("waiting, error, the server stalls")
            << State::Waiting << Event::Error << Serve::Stall << Outcome::WaitsUntilLimit;
        QTest::newRow("waiting, press")
            << State::Waiting << Event::Press << Serve::File << Outcome::StaysPaused;
        QTest::newRow("waiting, play")
            << State::Waiting << Event::Play << Serve::File << Outcome::WaitsUntilLimit;
        QTest::newRow("waiting, seek")
            << State::Waiting << Event::Seek << Serve::File << Outcome::PlaysToEnd;

        // Paused by the user while waiting; played again, the data comes.
        QTest::newRow("paused, data")
            << State::Paused << Event::Data << Serve::File << Outcome::PlaysToEnd;
        QTest::newRow("paused, press, no data yet")
            << State::Paused << Event::Press << Serve::Stall << Outcome::WaitsUntilLimit;

        QTest::newRow("ended, press")
            << State::Ended << Event::Press << Serve::File << Outcome::PlaysToEnd;
        QTest::newRow("ended, seek")
            << State::Ended << Event::Seek << Serve::File << Outcome::StaysPaused;
        // A press right after the end, while the rewind's data does not come, is kept: the
        // player says it waits, and fails at the limit.
        QTest::newRow("rewinding, press, the server stays silent")
            << State::Rewinding << Event::Press << Serve::Stall << Outcome::WaitsUntilLimit;
        QTest::newRow("ended, leave")
            << State::Ended << Event::Leave << Serve::File << Outcome::NoRequest;
        QTest::newRow("failed, press")
            << State::Failed << Event::Press << Serve::File << Outcome::PlaysToEnd;
        QTest::newRow("failed, leave")
            << State::Failed << Event::Leave << Serve::File << Outcome::NoRequest;

        QTest::newRow("dead while paused, press, the server answers again")
            << State::Dead << Event::Press << Serve::File << Outcome::PlaysToEnd;
        QTest::newRow("dead while paused, press, the server stays silent")
            << State::Dead << Event::Press << Serve::Close << Outcome::LoadFails;
        QTest::newRow("dead at the end, press, the server answers again")
            << State::Dead << Event::End << Serve::File << Outcome::PlaysToEnd;
    }
    void eachStateTakesEachEvent()
    {
        QFETCH(State, state);
        QFETCH(Event, event);
        QFETCH(Serve, serve);
        QFETCH(Outcome, outcome);
        // The state. Waiting and paused stand on a connection that stopped half way; ended has
        // rewound as the page does; dead broke its stream while paused there.
        const bool trickled = state == State::Waiting || state == State::Paused
            || state == State::Failed || (state == State::Dead && event != Event::End);
        // A video held for data goes on a second or so past its last picture once the data
        // comes (its clock ran on until the wait was seen): the half after the stop is long
        // enough to show many pictures still.
        const int seconds = trickled ? 6 : 4;
        const QString clip = testclips::makeStreamingClip(seconds);
        QVERIFY(!clip.isEmpty());
        Stage stage(clip,
                    state == State::Loading ? Stage::First::Stall
                        : trickled          ? Stage::First::Trickle
                                            : Stage::First::Whole);
        Clock::instance().setManual(true);
        VideoBackendQt &backend = *stage.backend;
        stage.start();
        if (state == State::Loading) {
            QTRY_COMPARE_WITH_TIMEOUT(stage.http.count(), 1, 60000);
            QCOMPARE(backend.status(), VideoBackend::Status::Unknown);
        } else if (trickled) {
            QTRY_COMPARE_WITH_TIMEOUT(stage.http.tricklingCount(), 1, 60000);
            stage.http.trickle(stage.bytes.left(stage.bytes.size() / 2));
            QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData(), qPrintable(stage.describe()),
                                      60000);
            if (state == State::Waiting)
                Clock::instance().advance(kWaitedMs);
            if (state == State::Paused || state == State::Dead)
                backend.pause();
            if (state == State::Failed) {
                Clock::instance().advance(VideoBackend::kDataWaitLimitMs);
                QCOMPARE(stage.failed->count(), 1);
            }
            if (state == State::Dead)
                QVERIFY(stage.breakStream(serve));
        } else {
            QTRY_VERIFY2_WITH_TIMEOUT(!stage.pictures.isEmpty(), qPrintable(stage.describe()),
                                      60000);
            if (state == State::Ended) {
                QTRY_COMPARE_WITH_TIMEOUT(stage.ended->count(), 1, 60000);
                stage.rewindAtEnd();
                QTRY_VERIFY_WITH_TIMEOUT(stage.rewound, 60000);
                QTRY_VERIFY2_WITH_TIMEOUT(stage.pictures.last() < 1000,
                                          qPrintable(stage.describe()), 60000);
            }
            if (state == State::Rewinding) {
                QTRY_COMPARE_WITH_TIMEOUT(stage.ended->count(), 1, 60000);
                stage.serve = serve;
                stage.holdingSeeks->storeRelaxed(1);
                stage.rewindAtEnd();
                QVERIFY(!backend.isPlaying());
            }
            if (state == State::Dead) {
                // The rewind at the end finds the server gone.
                QTRY_COMPARE_WITH_TIMEOUT(stage.ended->count(), 1, 60000);
                stage.closeFromNow(serve);
                stage.rewindAtEnd();
                QVERIFY(stage.streamBroke());
            }
        }
        // The pipeline stands in the state named (one that stands in a seek cannot say so).
        if (state != State::Rewinding)
            QTRY_COMPARE_WITH_TIMEOUT(backend.pipelineState(), pipelineStateAt(state), 60000);
        const int failuresBefore = stage.failed->count();
        const int endsBefore = stage.ended->count();
        const qsizetype picturesBefore = stage.pictures.size();

        // The event.
        stage.serve = serve;
        const int requestsBefore = stage.http.count();
        stage.picturesAtEvent = picturesBefore;
        stage.watchingStill = true;
        switch (event) {
        case Event::Data:
            if (state == State::Paused)
                backend.play();
            if (serve == Serve::Slow)
                stage.trickleSlowly(stage.bytes.mid(stage.bytes.size() / 2));
            else
                stage.http.trickle(stage.bytes.mid(stage.bytes.size() / 2));
            break;
        case Event::Error:
            QVERIFY(stage.breakStream(serve));
            break;
        case Event::Press:
            if (backend.isPlaying())
                backend.pause();
            else
                backend.play();
            break;
        case Event::Play:
            backend.play();
            break;
        case Event::End:
            // Played on, the clip ends; one that died at its end is played again.
            if (!backend.isPlaying())
                backend.play();
            break;
        case Event::Seek:
            backend.seekToTime(VideoTime::fromMSecs(state == State::Waiting ? 0 : 2000));
            break;
        case Event::Leave:
            break;
        }

        // How it goes on.
        switch (outcome) {
        case Outcome::PlaysToEnd:
            QTRY_VERIFY2_WITH_TIMEOUT(stage.ended->count() == endsBefore + 1,
                                      qPrintable(stage.describe()), 60000);
            QVERIFY2(stage.pictures.size() > picturesBefore + 5, qPrintable(stage.describe()));
            // Held for data, its clock ran on past the picture shown: it goes on from that
            // picture, in its pipeline or a new one, and skips nothing after it.
            if ((state == State::Waiting || state == State::Paused)
                && (event == Event::Data || event == Event::Error))
                QVERIFY2(testclips::goesOnFrom(stage.pictures, picturesBefore),
                         qPrintable(stage.describe()));
            // A stream that broke while held is loaded anew from the picture shown last, not
            // from where the held clock had run on to: that start is exact, however many
            // pictures a busy machine drops after it. (A held video may still play what came
            // before its stream breaks: the picture shown last is the one when it reloads.)
            if (state == State::Waiting && event == Event::Error) {
                QVERIFY2(!stage.reloadedFrom.isEmpty(), qPrintable(stage.describe()));
                QVERIFY2(stage.reloadedFrom.first() <= stage.shownAtReload.first(),
                         qPrintable(stage.describe()));
            }
            // Its last pictures reached, less what a busy machine drops before the end.
            QVERIFY2(stage.pictures.last() >= seconds * 1000 - VideoBackend::kDataWatchMs,
                     qPrintable(stage.describe()));
            QCOMPARE(stage.failed->count(), failuresBefore);
            QVERIFY(!backend.isPlaying());
            // The data that comes is played on; the file is not read anew for it.
            if (event == Event::Data)
                QCOMPARE(stage.http.count(), requestsBefore);
            // A play loaded anew shows its spinner until its first picture.
            if (state == State::Failed || state == State::Dead)
                QVERIFY2(!stage.stillWithoutSpinner, qPrintable(stage.describe()));
            break;
        case Outcome::StaysPaused:
            if (event == Event::End)
                QTRY_COMPARE_WITH_TIMEOUT(stage.ended->count(), endsBefore + 1, 60000);
            testsupport::drainThread(backend.pipelineThread());
            QVERIFY2(!backend.isPlaying(), qPrintable(stage.describe()));
            QVERIFY(!backend.isWaitingForData());
            Clock::instance().advance(VideoBackend::kDataWaitLimitMs);
            testsupport::drainThread(backend.pipelineThread());
            QCOMPARE(stage.failed->count(), failuresBefore);
            QCOMPARE(backend.status(), VideoBackend::Status::ReadyToPlay);
            break;
        case Outcome::WaitsUntilLimit: {
            // A new load that gets no answer spins as one that is not ready.
            QTRY_VERIFY2_WITH_TIMEOUT(backend.isWaitingForData()
                                          || backend.status() == VideoBackend::Status::Unknown,
                                      qPrintable(stage.describe()), 60000);
            QVERIFY(backend.isPlaying());
            if (state == State::Rewinding) {
                // Not only once the rewind's data came, or failed to; and the press stands
                // once it is done.
                QVERIFY2(stage.waitedBeforeRewound, qPrintable(stage.describe()));
                stage.holdingSeeks->storeRelaxed(0);
                QTRY_VERIFY_WITH_TIMEOUT(stage.rewound, 60000);
                testsupport::drainThread(backend.pipelineThread());
                QVERIFY2(backend.isPlaying() && backend.isWaitingForData(),
                         qPrintable(stage.describe()));
            }
            // The wait it was in when the event came goes on under the same limit.
            const int left
                = VideoBackend::kDataWaitLimitMs - (state == State::Waiting ? kWaitedMs : 0);
            Clock::instance().advance(left - 1);
            QCOMPARE(stage.failed->count(), failuresBefore);
            Clock::instance().advance(1);
            QCOMPARE(stage.failed->count(), failuresBefore + 1);
            QVERIFY(!backend.isPlaying());
            break;
        }
        case Outcome::LoadFails:
            // No clock is moved: the load fails in its own time, once.
            QTRY_COMPARE_WITH_TIMEOUT(stage.failed->count(), failuresBefore + 1, 60000);
            QCOMPARE(backend.status(), VideoBackend::Status::Failed);
            QVERIFY(!backend.isPlaying());
            testsupport::drainThread(backend.pipelineThread());
            QCOMPARE(stage.failed->count(), failuresBefore + 1);
            break;
        case Outcome::NoRequest: {
            const int before = stage.http.count();
            stage.backend.reset();
            QVERIFY(VideoThreads::waitForAll(VideoThreads::lastJoinMs));
            QVERIFY(answersSentinel(stage.http));
            QStringList after;
            for (const wire::WireRequest &request : stage.http.requests().mid(before))
                after << request.path + ' ' + QString::fromLatin1(request.header("Range"));
            QCOMPARE(stage.http.last().path, QStringLiteral("sentinel"));
            // Qt's backend may flush a pipeline that still waits for data as it lets go of its
            // outputs, and the flush reads where the stream stands anew: a pipeline that cannot
            // settle in a pause cannot be let go without it. Whether it does depends on when
            // its wait ends, so such a leave is bounded, not silent: a range request of the
            // clip for each of its two outputs at most, none left open once its thread has
            // ended, and nothing after them.
            const int flushes = state == State::Failed ? 2 : 0;
            QVERIFY2(after.size() <= 1 + flushes, qPrintable(after.join(", ")));
            // A flush reads on from where the stream stands; a rewind would read its start.
            for (const wire::WireRequest &request :
                 stage.http.requests().mid(before, after.size() - 1)) {
                const QByteArray range = request.header("Range");
                const bool readsOn = range.startsWith("bytes=")
                    && range.mid(6, range.indexOf('-') - 6).toLongLong() > 0;
                QVERIFY2(request.path == QLatin1String("videos/clip.mp4") && readsOn,
                         qPrintable(after.join(", ")));
            }
            // The sentinel's own connection was closed by the test.
            QTRY_COMPARE_WITH_TIMEOUT(stage.http.openConnections(), 0, 30000);
            return;
        }
        }
        // A pipeline that died while paused plays again only in a new one.
        if (state == State::Dead)
            QVERIFY2(!stage.reloadedFrom.isEmpty(), qPrintable(stage.describe()));
    }
};

QTEST_MAIN(TestVideoPlayerStates)
#include "tst_videoplayerstates.moc"
