// Each benchmark runs our path and the reference in the same iteration and reports both
// times and their ratio; the summary at the end lists every ratio against its limit.
#include "common/voice/Mp3Encoder.h"
#include "common/voice/SpeexCodec.h"
#include "common/voice/VoiceConverter.h"
#include "feed/voice/HoldToTalkRecorder.h"
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"

#include "platform/core/Paths.h"
#include "platform/media/AudioPlayer.h"
#include "platform/media/AudioRecorderFake.h"

#include "BareVoice.h"
#include "ClipServer.h"
#include "PairedTimes.h"
#include "Summary.h"
#include "VoiceFixtures.h"

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <lame/lame.h>

#include <opencore-amrnb/interf_enc.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace voicefixtures;
using namespace barevoice;

namespace {

using benchsupport::median;
using benchsupport::msSince;
using benchsupport::Pairs;
using benchsupport::Summary;
using benchsupport::timed;
using Clock = benchsupport::SteadyClock;

QString scratch()
{
    static QTemporaryDir dir;
    return dir.path();
}

constexpr int minuteFrames = 60 * 50; // 60 s of 20-ms frames

const QByteArray &minuteAmr()
{
    static const QByteArray amr = toneAmr(minuteFrames, scratch() + "/make");
    return amr;
}

void BM_AmrToWav(benchmark::State &state)
{
    const QString in = scratch() + "/minute.amr";
    const QString out = scratch() + "/minute.wav";
    writeFile(in, minuteAmr());
    const QByteArray amr = minuteAmr();
    std::vector<short> pcm;
    Pairs pairs;
    pairs.oneCpu = true;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                return timed([&] { benchmark::DoNotOptimize(VoiceConverter::amrToWav(in, out)); });
            },
            [&] { return timed([&] { bareDecode(amr, pcm); }); });
    }
    pairs.report(state, "amrToWav 60 s / bare decode loop", 1.2);
}

// Shown for information: the whole ffmpeg process does more than decode.
void BM_AmrToWavVsFfmpeg(benchmark::State &state)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QString in = scratch() + "/minute.amr";
    writeFile(in, minuteAmr());
    Pairs pairs;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                return timed([&] {
                    benchmark::DoNotOptimize(VoiceConverter::amrToWav(in, scratch() + "/ours.wav"));
                });
            },
            [&] {
                return timed([&] {
                    QProcess::execute(ffmpeg,
                                      {"-nostdin", "-y", "-loglevel", "error", "-i", in,
                                       scratch() + "/ffmpeg.wav"});
                });
            });
    }
    const double ours = median(pairs.ours);
    const double tool = median(pairs.reference);
    state.counters["ratio"] = ours / tool;
    Summary::instance().info("amrToWav 60 s / ffmpeg process (for information)",
                             Summary::format("%.2fx (%s / %s)", ours / tool,
                                             Summary::amount(ours, "ms").c_str(),
                                             Summary::amount(tool, "ms").c_str()));
}

void BM_WavToAmr(benchmark::State &state)
{
    const QString in = scratch() + "/minute-in.wav";
    const QString out = scratch() + "/minute-out.amr";
    const QByteArray pcm = tonePcm(minuteFrames);
    writeFile(in, VoiceConverter::wavHeader(quint32(pcm.size())) + pcm);
    const auto *samples = reinterpret_cast<const short *>(pcm.constData());
    unsigned char coded[64];
    Pairs pairs;
    pairs.oneCpu = true;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                return timed([&] { benchmark::DoNotOptimize(VoiceConverter::wavToAmr(in, out)); });
            },
            [&] {
                return timed([&] {
                    void *encoder = Encoder_Interface_init(0);
                    for (int f = 0; f < minuteFrames; ++f)
                        benchmark::DoNotOptimize(Encoder_Interface_Encode(
                            encoder, MR122, samples + size_t(f) * 160, coded, 0));
                    Encoder_Interface_exit(encoder);
                });
            });
    }
    pairs.report(state, "wavToAmr 60 s / bare encode loop", 1.1);
}

// A minute of preprocessing, ours against the bare loop. With the lines on, the reference
// writes the same lines; with them off, it is the bare loop alone.
void preprocessMinute(benchmark::State &state, bool linesOn)
{
    const QString in = scratch() + "/recording.pcm";
    const QByteArray pcm = tonePcm(minuteFrames);
    writeFile(in, pcm);
    // The state, as the shared preprocessor's, carries over from run to run.
    SpeexPreprocessState *bareState = bareSpeex();
    std::vector<spx_int16_t> work(size_t(pcm.size() / 2));
    const size_t blocks = work.size() / SpeexCodec::frameSamples;
    std::optional<SpeexLinesOff> off;
    if (!linesOn)
        off.emplace();
    Pairs pairs;
    pairs.oneCpu = true;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&] {
                return timed(
                    [&] { benchmark::DoNotOptimize(SpeexCodec::share()->preprocessPCM(in)); });
            },
            [&] {
                return timed([&] {
                    std::memcpy(work.data(), pcm.constData(), size_t(pcm.size()));
                    bareSpeexLoop(bareState, work.data(), blocks, linesOn);
                    benchmark::DoNotOptimize(work.data());
                });
            });
    }
    speex_preprocess_state_destroy(bareState);
    if (linesOn)
        pairs.report(state, "preprocessPCM 60 s, lines on / bare loop writing the same lines", 1.1);
    else
        pairs.report(state, "preprocessPCM 60 s, lines off / bare preprocess loop", 1.1);
}

void BM_PreprocessPCM(benchmark::State &state)
{
    preprocessMinute(state, true);
}

void BM_PreprocessPCMLinesOff(benchmark::State &state)
{
    preprocessMinute(state, false);
}

double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Follow mode waiting on a recording that grows by one 20-ms step at a time for 5 s (a second
// in the quick mode).
void BM_FollowModeWaiting(benchmark::State &state)
{
    const QString in = scratch() + "/growing.wav";
    const QString out = scratch() + "/growing.amr";
    const int steps = benchsupport::quick() ? 50 : 250;
    const QByteArray step = tonePcm(1);
    std::vector<double> shares;
    for (auto _ : state) {
        writeFile(in, VoiceConverter::wavHeader(0));
        VoiceConverter::changeStu();
        double encoderCpu = 0;
        std::thread encoder([&] {
            const double start = threadCpuMs();
            VoiceConverter::encodeWaveFileToAmrFile(in, out, 1, 16);
            encoderCpu = threadCpuMs() - start;
        });
        const auto t = Clock::now();
        QFile file(in);
        file.open(QIODevice::Append);
        for (int i = 0; i < steps; ++i) {
            std::this_thread::sleep_until(t + std::chrono::milliseconds(20 * (i + 1)));
            file.write(step);
            file.flush();
        }
        file.close();
        VoiceConverter::changeStu();
        encoder.join();
        shares.push_back(100 * encoderCpu / msSince(t));
    }
    state.counters["core_share_percent"] = median(shares);
    Summary::instance().atMost(
        Summary::format("follow mode on a file growing %d s: share of one core", steps / 50),
        median(shares), "%", 5, true);
}

// ---- Tap to playback through the voice-clip player, with the real audio player ----
// The clock stops when the sound really plays: the player's position has moved past 0.

struct TapRow : TaviPlayViewControllerDelegate
{
    void audioPlayerDidFinish(platform::AudioPlayer *) override { }
};

// Longest stretch in which the GUI thread did not run its event loop.
class StallWatch : public QObject
{
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longest = 0;
        m_last.start();
        m_timer.start();
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    void tick()
    {
        m_longest = std::max(m_longest, m_last.nsecsElapsed() / 1e6);
        m_last.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_last;
    double m_longest = 0;
};

// Runs the event loop until `done` holds (looked at every millisecond) or `timeoutMs` passed.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(1);
    bool held = false;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            held = true;
            loop.quit();
        }
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return held;
}

// How long a tap may take to be heard before it counts as not heard. Beyond a cold start of the
// media backend on a busy machine; the backend can also deadlock while it starts a sound, and
// then nothing would ever come.
constexpr int heardWithinMs = 10000;

// Waits until the shared audio player is a new one (not `before`) whose sound has begun. False
// when it ended (or failed) without a sound, or nothing began within heardWithinMs.
bool oursHeard(const platform::AudioPlayer *before)
{
    auto playing = [before] {
        const platform::AudioPlayer *now = MyAudioPlayer::share()->player();
        return now && now != before && now->currentTime() > 0;
    };
    waitUntil(
        [&] {
            const platform::AudioPlayer *now = MyAudioPlayer::share()->player();
            return now && now != before && (!now->isPlaying() || playing());
        },
        heardWithinMs);
    return playing();
}

// The reference: one media player with its audio output made beforehand (as ours keeps one
// ready), given the file and started. It reads the file through a device, as ours must: given
// the file's address, the backend's own threads read it while setSource still runs, and the
// backend can deadlock there.
class BarePlayer
{
public:
    explicit BarePlayer(bool throughDevice = true)
        : m_throughDevice(throughDevice)
    {
        make();
    }
    // Plays `file` until its position moved; false when it ended without a sound or did not
    // move within heardWithinMs.
    bool playUntilHeard(const QString &file)
    {
        const QUrl url = QUrl::fromLocalFile(file);
        if (m_throughDevice) {
            // Goes with its player, which may outlive this sound (see stop()).
            auto *device = new QFile(file, m_player);
            if (!device->open(QIODevice::ReadOnly))
                return false;
            m_player->setSourceDevice(device, url);
        } else {
            m_player->setSource(url);
        }
        m_player->play();
        waitUntil([this] { return m_player->position() > 0 || ended(m_player); }, heardWithinMs);
        return m_player->position() > 0;
    }
    // Empties the player for the next file. One still in its start may be stuck there for good
    // (the backend can deadlock while it starts a sound), and emptying it would wait for it
    // on this thread: it is muted and left alone, emptied and deleted only if it ever gets
    // past its start, and a new player takes its place.
    void stop()
    {
        if (pastStart(m_player)) {
            m_player->stop();
            m_player->setSource(QUrl());
            qDeleteAll(m_player->findChildren<QFile *>(Qt::FindDirectChildrenOnly));
            return;
        }
        QMediaPlayer *stuck = m_player;
        stuck->setParent(nullptr);
        stuck->audioOutput()->setVolume(0);
        auto dropOnceStarted = [stuck, dropping = std::make_shared<bool>(false)] {
            if (*dropping || !pastStart(stuck))
                return;
            *dropping = true;
            // Not inside the player's own signal.
            QTimer::singleShot(0, stuck, [stuck] {
                stuck->stop();
                stuck->deleteLater();
            });
        };
        QObject::connect(stuck, &QMediaPlayer::mediaStatusChanged, stuck, dropOnceStarted);
        QObject::connect(stuck, &QMediaPlayer::positionChanged, stuck, dropOnceStarted);
        QObject::connect(stuck, &QMediaPlayer::errorOccurred, stuck, dropOnceStarted);
        ++m_left;
        make();
    }
    // Players left in their start so far.
    int left() const { return m_left; }

private:
    static bool ended(const QMediaPlayer *player)
    {
        return player->mediaStatus() == QMediaPlayer::EndOfMedia
            || player->mediaStatus() == QMediaPlayer::InvalidMedia
            || player->error() != QMediaPlayer::NoError;
    }
    static bool pastStart(const QMediaPlayer *player)
    {
        return ended(player) || player->position() > 0
            || (player->mediaStatus() != QMediaPlayer::LoadingMedia
                && player->playbackState() != QMediaPlayer::PlayingState);
    }
    void make()
    {
        m_player = new QMediaPlayer(&m_owner);
        m_player->setAudioOutput(new QAudioOutput(m_player));
    }

    // Owns the player in use.
    QObject m_owner;
    QMediaPlayer *m_player = nullptr;
    bool m_throughDevice = true;
    int m_left = 0;
};

// One tap of the bare player: `wav` written to `file`, the time until it was heard (or -1).
double bareTap(BarePlayer &bare, const QByteArray &wav, const QString &file)
{
    writeFile(file, wav);
    const auto t = Clock::now();
    const bool heard = bare.playUntilHeard(file);
    const double ms = msSince(t);
    bare.stop();
    return heard ? ms : -1;
}

// The taps of ours and of the reference, in pairs. With no sound server, the media backend now
// and then ends a stream at once without a sound, the bare player's as often as ours; such a
// start, or one not heard within heardWithinMs, is counted as missed and tried again, with a
// new clip, up to three times a side.
struct Taps
{
    static constexpr int tries = 3;
    Pairs pairs;
    int oursMissed = 0;
    int referenceMissed = 0;
    // Ours was heard in none of the tries of one tap: the figures cannot stand.
    bool oursLost = false;

    // Runs one tap of each, in turns; keeps the pair when both were heard (a reference heard in
    // none of its tries drops the pair). False when ours was heard in none of its tries.
    bool run(int iteration, const std::function<double()> &ours,
             const std::function<double()> &reference)
    {
        double oursMs = -1;
        double referenceMs = -1;
        auto tap = [](const std::function<double()> &side, double &ms, int &missed) {
            for (int i = 0; i < tries && ms < 0; ++i) {
                ms = side();
                if (ms < 0)
                    ++missed;
            }
        };
        if (iteration % 2) {
            tap(reference, referenceMs, referenceMissed);
            tap(ours, oursMs, oursMissed);
        } else {
            tap(ours, oursMs, oursMissed);
            tap(reference, referenceMs, referenceMissed);
        }
        if (oursMs < 0) {
            oursLost = true;
            return false;
        }
        if (referenceMs >= 0) {
            pairs.ours.push_back(oursMs);
            pairs.reference.push_back(referenceMs);
        }
        return true;
    }

    bool measured() const { return !oursLost && !pairs.ours.empty(); }

    // The median of the pairs' ratios, with the sides' medians, the worst of ours and the
    // starts tried again; not measured when ours went unheard through a tap's tries or no
    // pair was heard.
    void report(benchmark::State &state, const std::string &what, const std::string &reference,
                double limit) const
    {
        const double ours = measured() ? median(pairs.ours) : -1;
        const double ref = measured() ? median(pairs.reference) : -1;
        state.counters["ours_ms"] = ours;
        state.counters["ref_ms"] = ref;
        Summary &summary = Summary::instance();
        if (limit > 0)
            summary.ratio(what + " / " + reference + " (paired)", ours, ref, limit, "ms",
                          measured() ? pairs.ratio() : 0);
        else if (measured())
            summary.info(what + " / " + reference,
                         Summary::format("%.2fx (%s / %s)", pairs.ratio(),
                                         Summary::amount(ours, "ms").c_str(),
                                         Summary::amount(ref, "ms").c_str()));
        else
            summary.add(what + " / " + reference, "-", "-", "NOT MEASURED");
        if (measured())
            summary.info(
                what + ": worst",
                Summary::amount(*std::max_element(pairs.ours.begin(), pairs.ours.end()), "ms"));
        if (oursMissed + referenceMissed > 0)
            summary.info(what + ": starts not heard and tried again, ours / bare",
                         Summary::format("%d / %d", oursMissed, referenceMissed));
    }
};

void BM_TapOnCachedClip(benchmark::State &state)
{
    qputenv("VELMORA_HOME", (scratch() + "/home-hit").toUtf8());
    platform::Paths::reload();
    TaviPlayViewController *player = TaviPlayViewController::share();
    QCoreApplication::processEvents(); // the idle moment in which the player readies its backend
    const QByteArray wav = toneWav(minuteFrames);
    QWidget soundView;
    QWidget icon(&soundView);
    TapRow row;
    BarePlayer bare;
    Taps taps;
    // A new clip for every tap, so each is a start from the cache, not a resume.
    int clip = 0;
    auto ours = [&]() -> double {
        const QString url = QString("http://127.0.0.1:9/cached/%1.amr").arg(clip++);
        writeFile(TaviPlayViewController::wavPath(url), wav);
        MyAudioPlayer::share()->stop();
        const platform::AudioPlayer *before = MyAudioPlayer::share()->player();
        const auto t = Clock::now();
        player->toggleRow(&row, &soundView, &icon, url);
        const bool heard = oursHeard(before);
        const double ms = msSince(t);
        MyAudioPlayer::share()->stop();
        return heard ? ms : -1;
    };
    auto reference = [&] {
        return bareTap(bare, wav, scratch() + QString("/bare-hit-%1.wav").arg(clip++));
    };
    int n = 0;
    for (auto _ : state) {
        if (!taps.run(n++, ours, reference)) {
            state.SkipWithError("a cached clip was not heard");
            break;
        }
        QCoreApplication::processEvents();
    }
    MyAudioPlayer::share()->stop();
    // The time to sound is mostly the media backend's own start, so it is held against the bare
    // player starting the same WAV rather than against a fixed time.
    taps.report(state, "tap to sound, cached clip", "bare QMediaPlayer reading the same WAV", 1.1);
}

// What reading a file through a device costs the bare player, against giving it the file's
// address (for information: the address is the route on which the backend can deadlock).
void BM_BareDeviceAgainstAddress(benchmark::State &state)
{
    const QByteArray wav = toneWav(minuteFrames);
    BarePlayer device(true);
    BarePlayer address(false);
    Taps taps;
    int clip = 0;
    auto side = [&](BarePlayer &bare) {
        return bareTap(bare, wav, scratch() + QString("/bare-route-%1.wav").arg(clip++));
    };
    int n = 0;
    for (auto _ : state) {
        if (!taps.run(
                n++, [&] { return side(device); }, [&] { return side(address); })) {
            state.SkipWithError("a file read through a device was not heard");
            break;
        }
        QCoreApplication::processEvents();
    }
    taps.report(state, "bare QMediaPlayer, WAV read through a device", "given its address", 0);
}

void BM_TapOnLoopbackClip(benchmark::State &state)
{
    qputenv("VELMORA_HOME", (scratch() + "/home-miss").toUtf8());
    platform::Paths::reload();
    ClipServer server;
    ClipServer::Reply reply;
    reply.body = minuteAmr(); // 60 s: 96 KB
    reply.contentType = "audio/amr";
    TaviPlayViewController *player = TaviPlayViewController::share();
    QCoreApplication::processEvents();
    QWidget soundView;
    QWidget icon(&soundView);
    TapRow row;
    StallWatch watch;
    BarePlayer bare;
    QNetworkAccessManager network;
    std::vector<short> pcm;
    std::vector<double> stalls;
    Taps taps;
    // A new clip for every tap, so each downloads.
    int clip = 0;
    auto ours = [&]() -> double {
        const QString path = QString("/clip/%1.amr").arg(clip++);
        server.route(path, reply);
        MyAudioPlayer::share()->stop();
        const platform::AudioPlayer *before = MyAudioPlayer::share()->player();
        watch.start();
        const auto t = Clock::now();
        player->toggleRow(&row, &soundView, &icon, server.url(path));
        const bool heard = oursHeard(before);
        const double ms = msSince(t);
        stalls.push_back(watch.stop());
        MyAudioPlayer::share()->stop();
        return heard ? ms : -1;
    };
    // Download, the bare decode loop, the WAV written, and the ready player started.
    auto reference = [&]() -> double {
        const QString path = QString("/bare/%1.amr").arg(clip);
        const QString wavFile = scratch() + QString("/bare-miss-%1.wav").arg(clip++);
        server.route(path, reply);
        const auto t = Clock::now();
        QNetworkReply *answer = network.get(QNetworkRequest(QUrl(server.url(path))));
        waitUntil([answer] { return answer->isFinished(); }, heardWithinMs);
        const QByteArray amr = answer->readAll();
        answer->deleteLater();
        bareDecode(amr, pcm);
        const auto sampleBytes = quint32(pcm.size() * sizeof(short));
        writeFile(wavFile,
                  VoiceConverter::wavHeader(sampleBytes)
                      + QByteArray::fromRawData(reinterpret_cast<const char *>(pcm.data()),
                                                qsizetype(sampleBytes)));
        const bool heard = bare.playUntilHeard(wavFile);
        const double ms = msSince(t);
        bare.stop();
        return heard ? ms : -1;
    };
    int n = 0;
    for (auto _ : state) {
        if (!taps.run(n++, ours, reference)) {
            state.SkipWithError("a downloaded clip was not heard");
            break;
        }
    }
    MyAudioPlayer::share()->stop();
    state.counters["bytes"] = double(reply.body.size());
    const std::string what
        = Summary::format("tap to sound, %d KB AMR over loopback", int(reply.body.size() / 1024));
    Summary &summary = Summary::instance();
    summary.atMost(what + " (median)", taps.measured() ? median(taps.pairs.ours) : -1, "ms", 150);
    taps.report(state, what, "bare download, decode loop, QMediaPlayer", 0);
    summary.atMost("longest GUI-thread stall during those taps (median of taps)",
                   stalls.empty() ? -1 : median(stalls), "ms", 16);
    if (!stalls.empty())
        summary.info("longest GUI-thread stall during those taps: worst",
                     Summary::amount(*std::max_element(stalls.begin(), stalls.end()), "ms"));
}

// ---- Stop to send of a hold-to-talk recording ----

double processCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// From letting go of a 60-second recording to its MP3 being ready for the request: the
// recorder stops, the recording is cleaned and written back and encoded to its MP3 file on a
// worker, and the outcome reaches the GUI thread. The GUI thread meanwhile only waits. With the
// preprocessor's lines on, the reference writes the same lines; with them off, it writes none.
void stopToSend(benchmark::State &state, bool linesOn)
{
    const QString folder = scratch() + "/TaviAmr";
    QDir().mkpath(folder);
    const platform::AudioRecorderSettings settings {Mp3Encoder::inSampleRate, 2};
    HoldToTalkRecorder recorder;
    recorder.recordingFilePath = folder + "/amrFileluyin.caf";
    recorder.amrFilePath = folder + "/amrFileluyin.mp3";
    platform::AudioRecorderFake fake(recorder.recordingFilePath, settings);
    recorder.audioRecorder = &fake;
    bool done = false;
    bool encoded = false;
    // The wait ends on the outcome itself, so no poll competes with the worker for a core.
    QEventLoop loop;
    QObject::connect(&recorder, &HoldToTalkRecorder::processed, [&](bool, bool ok) {
        done = true;
        encoded = ok;
        loop.quit();
    });

    const QByteArray samples = recorderTone(60);
    const QByteArray recording
        = platform::AudioRecorder::wavHeader(quint32(samples.size()), settings) + samples;
    BareTalk bare(folder);
    std::optional<SpeexLinesOff> off;
    if (!linesOn)
        off.emplace();
    StallWatch watch;
    std::vector<double> stalls;
    Pairs pairs;
    // The processor time both took, the worker's and the GUI thread's included: on a busy
    // machine the wall times also tell how the scheduler treated the worker.
    Pairs cpuPairs;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++,
            [&]() -> double {
                // The minute was recorded beforehand, as a microphone writes it while held.
                if (!recorder.start() || !fake.appendSamples(samples))
                    return -1;
                done = false;
                watch.start();
                const double cpu = processCpuMs();
                const auto t = Clock::now();
                recorder.stop(true);
                if (!done)
                    loop.exec();
                const double ms = msSince(t);
                cpuPairs.ours.push_back(processCpuMs() - cpu);
                stalls.push_back(watch.stop());
                return done && encoded ? ms : -1;
            },
            [&] {
                const double cpu = processCpuMs();
                const double ms = timed([&] { bare.run(recording, linesOn); });
                cpuPairs.reference.push_back(processCpuMs() - cpu);
                return ms;
            });
        if (pairs.ours.back() < 0) {
            state.SkipWithError("the recording was not processed");
            return;
        }
    }
    if (!linesOn) {
        pairs.report(
            state, "hold-to-talk stop to send, 60 s, lines off / bare preprocess, LAME, two files",
            1.15);
        return;
    }
    pairs.report(state,
                 "hold-to-talk stop to send, 60 s, lines on / bare preprocess (same lines), LAME, "
                 "two files",
                 1.15);
    state.counters["stall_ms"] = median(stalls);
    Summary &summary = Summary::instance();
    summary.info("hold-to-talk stop to send, 60 s: processor time / bare (for information)",
                 Summary::format("%.2fx (%s / %s)",
                                 median(cpuPairs.ours) / median(cpuPairs.reference),
                                 Summary::amount(median(cpuPairs.ours), "ms").c_str(),
                                 Summary::amount(median(cpuPairs.reference), "ms").c_str()));
    // The median, as for the taps: a virtual machine's processor can be taken away for tens of
    // milliseconds at any moment, which would decide the worst run whatever the code did.
    summary.atMost("longest GUI-thread stall while processing (median of runs)", median(stalls),
                   "ms", 16);
    summary.info("longest GUI-thread stall while processing: worst",
                 Summary::amount(*std::max_element(stalls.begin(), stalls.end()), "ms"));
}

void BM_HoldToTalkStopToSend(benchmark::State &state)
{
    stopToSend(state, true);
}

void BM_HoldToTalkStopToSendLinesOff(benchmark::State &state)
{
    stopToSend(state, false);
}

// The preprocessor's progress lines are wanted on the console, but printing thousands of them
// into the report would measure the terminal; they are made and dropped here.
QtMessageHandler previousHandler = nullptr;
void dropSpeexLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && qstrcmp(context.category, "velmora.voice.speex") == 0)
        return;
    previousHandler(type, context, message);
}

} // namespace

BENCHMARK(BM_AmrToWav)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(9));
BENCHMARK(BM_AmrToWavVsFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(5));
BENCHMARK(BM_WavToAmr)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(7));
BENCHMARK(BM_PreprocessPCM)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(11));
BENCHMARK(BM_PreprocessPCMLinesOff)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(11));
BENCHMARK(BM_HoldToTalkStopToSend)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));
BENCHMARK(BM_HoldToTalkStopToSendLinesOff)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));
BENCHMARK(BM_FollowModeWaiting)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(5));
BENCHMARK(BM_TapOnCachedClip)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(31));
BENCHMARK(BM_BareDeviceAgainstAddress)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));
BENCHMARK(BM_TapOnLoopbackClip)->Unit(benchmark::kMillisecond)->Iterations(benchsupport::runs(15));

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(dropSpeexLines);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Summary::instance().print("voice road");
}
