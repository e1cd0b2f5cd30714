// The voice effect on a minute of 8 kHz mono, in the same iteration as the reference doing
// the same work in the least way: bare SoundTouch put, receive and flush over float buffers
// with the same settings, and the soundstretch command on the same WAV file.
#include "platform/core/Clock.h"
#include "platform/core/Wav.h"
#include "tabbar/live/recording/core/SoundTouchOperation.h"

#include "PairedTimes.h"
#include "Summary.h"
#include "TemporaryHome.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>

#include <SoundTouch.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using benchsupport::median;
using benchsupport::Pairs;
using benchsupport::Summary;
using benchsupport::timed;

constexpr int kRate = 8000;
constexpr sountTouchConfig kConfig {kRate, 25, 3, -10};

// A minute of speech-like sound: a gliding tone with a syllable rhythm.
const QByteArray &minute()
{
    static const QByteArray pcm = [] {
        const int samples = 60 * kRate;
        QByteArray out(samples * 2, '\0');
        double phase = 0;
        for (int i = 0; i < samples; ++i) {
            const double t = double(i) / kRate;
            phase += 2 * M_PI * (160 + 40 * std::sin(2 * M_PI * 0.7 * t)) / kRate;
            const double envelope = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
            qToLittleEndian<qint16>(qint16(10000 * envelope * std::sin(phase)), out.data() + 2 * i);
        }
        return out;
    }();
    return pcm;
}

// What the bare library is given: the same samples, already floats.
const std::vector<float> &minuteFloats()
{
    static const std::vector<float> floats = [] {
        const QByteArray &pcm = minute();
        std::vector<float> out(size_t(pcm.size() / 2));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = float(qFromLittleEndian<qint16>(pcm.constData() + 2 * i)) / 32768.0f;
        return out;
    }();
    return floats;
}

void bareSoundTouch(std::vector<float> &output)
{
    soundtouch::SoundTouch touch;
    touch.setSampleRate(kRate);
    touch.setChannels(1);
    touch.setTempoChange(float(kConfig.tempoChange));
    touch.setPitchSemiTones(int(kConfig.pitch));
    touch.setRateChange(float(kConfig.rate));
    touch.setSetting(SETTING_SEQUENCE_MS, 40);
    touch.setSetting(SETTING_SEEKWINDOW_MS, 15);
    touch.setSetting(SETTING_OVERLAP_MS, 6);
    // Put and receive in blocks, as SoundTouch is meant to be fed; the whole minute in one
    // put makes the library move its buffers about and is slower.
    constexpr size_t block = 4096;
    const std::vector<float> &in = minuteFloats();
    output.resize(in.size() * 2);
    size_t got = 0;
    for (size_t done = 0; done < in.size(); done += block) {
        touch.putSamples(in.data() + done, uint(std::min(block, in.size() - done)));
        while (uint n = touch.receiveSamples(output.data() + got, uint(output.size() - got)))
            got += n;
    }
    touch.flush();
    while (uint n = touch.receiveSamples(output.data() + got, uint(output.size() - got)))
        got += n;
    benchmark::DoNotOptimize(output.data());
}

void runOperation()
{
    // A second later each time, as two effects a user asks for are: each writes a new file
    // rather than first removing the last one's.
    platform::Clock::instance().advance(1000);
    SoundTouchOperation op(nullptr, {}, kConfig, minute());
    benchmark::DoNotOptimize(&op);
}

void BM_OperationVsBareSoundTouch(benchmark::State &state)
{
    std::vector<float> output;
    Pairs pairs;
    int i = 0;
    for (auto _ : state)
        pairs.run(
            i++, [] { return timed(runOperation); },
            [&] { return timed([&] { bareSoundTouch(output); }); });
    state.counters["ours_ms"] = median(pairs.ours);
    state.counters["ref_ms"] = median(pairs.reference);
    std::vector<double> processOnly;
    for (int k = 0; k < 5; ++k) {
        QByteArray out;
        processOnly.push_back(timed([&] { SoundTouchOperation::process(kConfig, minute(), out); }));
    }
    state.counters["process_ms"] = median(processOnly);
    Summary::instance().ratio("SoundTouchOperation 60 s / bare SoundTouch float buffers",
                              median(pairs.ours), median(pairs.reference), 1.2, "ms",
                              pairs.ratio());
}

void BM_OperationVsSoundstretch(benchmark::State &state)
{
    const QString tool = QStandardPaths::findExecutable("soundstretch");
    QTemporaryDir scratch;
    const QString in = scratch.filePath("minute.wav");
    const QString out = scratch.filePath("minute-out.wav");
    {
        QFile f(in);
        if (f.open(QIODevice::WriteOnly))
            f.write(platform::Wav::makeWavHeader(qint32(minute().size()), 1, kRate, 16) + minute());
    }
    const QStringList args {in,
                            out,
                            QString("-tempo=%1").arg(kConfig.tempoChange),
                            QString("-pitch=%1").arg(kConfig.pitch),
                            QString("-rate=%1").arg(kConfig.rate),
                            "-speech"};
    Pairs pairs;
    int i = 0;
    bool ran = !tool.isEmpty();
    for (auto _ : state) {
        pairs.run(
            i++, [] { return timed(runOperation); },
            [&] {
                return timed([&] {
                    if (ran)
                        ran = QProcess::execute(tool, args) == 0;
                });
            });
    }
    state.counters["ours_ms"] = median(pairs.ours);
    state.counters["ref_ms"] = ran ? median(pairs.reference) : 0;
    // Faster than the whole process: a ratio below 1.
    Summary::instance().ratio("SoundTouchOperation 60 s / soundstretch process", median(pairs.ours),
                              ran ? median(pairs.reference) : 0, 1.0, "ms", pairs.ratio());
}

} // namespace

BENCHMARK(BM_OperationVsBareSoundTouch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));
BENCHMARK(BM_OperationVsSoundstretch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(11));

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::TemporaryHome home;
    platform::Clock::instance().setManual(true);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return Summary::instance().print("voice effects");
}
