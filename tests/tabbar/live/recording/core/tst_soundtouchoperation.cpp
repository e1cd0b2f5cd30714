#include "TestHome.h"
#include "WallTime.h"

#include "platform/core/Clock.h"
#include "platform/core/Paths.h"
#include "platform/core/Wav.h"
#include "tabbar/live/recording/core/SoundTouchOperation.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <memory>
#include <thread>

namespace {

constexpr qint64 kNowMs = 1'700'000'000'500; // 2023-11-14 22:13:20.5 UTC
// Whole seconds from 2001-01-01 00:00 UTC to kNowMs.
constexpr qint64 kNowName = 1'700'000'000 - 978'307'200;

QByteArray tone(int samples, double hz, double amplitude = 12000, int rate = 8000)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(qint16(amplitude * std::sin(2 * M_PI * hz * i / rate)),
                                pcm.data() + 2 * i);
    return pcm;
}

QList<qint16> samplesOf(const QByteArray &pcm, qsizetype from = 0)
{
    QList<qint16> out((pcm.size() - from) / 2);
    qFromLittleEndian<qint16>(pcm.constData() + from, out.size(), out.data());
    return out;
}

// The best normalised correlation of b against a over lags up to `maxLag` samples.
double bestCorrelation(const QList<qint16> &a, const QList<qint16> &b, int maxLag)
{
    double best = -1;
    for (int lag = -maxLag; lag <= maxLag; ++lag) {
        double ab = 0, aa = 0, bb = 0;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const qsizetype j = i + lag;
            if (j < 0 || j >= b.size())
                continue;
            ab += double(a[i]) * b[j];
            aa += double(a[i]) * a[i];
            bb += double(b[j]) * b[j];
        }
        if (aa > 0 && bb > 0)
            best = std::max(best, ab / std::sqrt(aa * bb));
    }
    return best;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 procStatusKb(const char *field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    // A /proc file has no size, so it is read whole rather than up to its "end".
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

// Records what the operation told its target, and on which thread.
class Receiver : public QObject
{
public:
    QStringList paths;
    QList<QThread *> threads;
    SoundTouchOperation::Action action()
    {
        return [this](const QString &path) {
            paths << path;
            threads << QThread::currentThread();
        };
    }
};

class TestSoundTouchOperation : public QObject
{
    Q_OBJECT

    QString expectedPath() const
    {
        return platform::Paths::documents()
            + QStringLiteral("/SoundTouch/voiceFile%1.wav").arg(kNowName);
    }

    // Runs an operation here and lets its result arrive.
    QStringList run(const sountTouchConfig &config, const QByteArray &input)
    {
        Receiver receiver;
        SoundTouchOperation op(&receiver, receiver.action(), config, input);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return receiver.paths;
    }

private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        platform::Clock::instance().setManual(true, kNowMs);
    }
    void cleanup() { platform::Clock::instance().setManual(false); }

    // The name counts whole seconds since 2001 on the application clock; an older file of
    // that name is replaced; both console lines are written.
    void namesTheOutputAfterTheClock()
    {
        QDir().mkpath(platform::Paths::documents() + "/SoundTouch");
        QFile old(expectedPath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older result of the same second");
        old.close();

        QTest::ignoreMessage(QtInfoMsg, "tempoChangeValue:10  pitchSemiTones:-3  rateChange:5");
        QTest::ignoreMessage(QtInfoMsg,
                             qPrintable("SoundTouch 保存路径 : " + expectedPath() + " "));
        const QStringList told = run({8000, 10, -3, 5}, tone(4000, 300));
        QCOMPARE(told, QStringList {expectedPath()});
        const QByteArray file = readAll(expectedPath());
        QVERIFY(file.startsWith("RIFF"));
        QCOMPARE(file.left(44),
                 platform::Wav::makeWavHeader(qint32(file.size() - 44), 1, 8000, 16));

        // Before the reference date the seconds are negative, truncated towards zero.
        platform::Clock::instance().setManual(true, 978'307'200'000 - 1'500);
        SoundTouchOperation early(nullptr, {}, {8000, 0, 0, 0}, {});
        QCOMPARE(early.createFileName(), QStringLiteral("voiceFile-1"));
    }

    // No change: the same tone comes back, as long as it went in (the end is flushed out of
    // the processor, not lost), with the samples converted, not reinterpreted.
    void noChangeGivesTheToneBack_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("amplitude");
        QTest::newRow("8 kHz") << 8000 << 12000.0;
        QTest::newRow("16 kHz") << 16000 << 12000.0;
        QTest::newRow("full scale") << 8000 << 32767.0;
    }
    void noChangeGivesTheToneBack()
    {
        QFETCH(int, rate);
        QFETCH(double, amplitude);
        const QByteArray input = tone(rate * 2, 440, amplitude, rate);
        const QStringList told = run({rate, 0, 0, 0}, input);
        QCOMPARE(told.size(), 1);
        const QByteArray file = readAll(told.first());
        QCOMPARE(qFromLittleEndian<quint32>(file.constData() + 24), quint32(rate));
        const QList<qint16> in = samplesOf(input);
        const QList<qint16> out = samplesOf(file, 44);
        // Within 5 ms of the input's length.
        QVERIFY2(std::abs(out.size() - in.size()) <= rate / 200,
                 qPrintable(QString("%1 samples in, %2 out").arg(in.size()).arg(out.size())));
        QVERIFY(bestCorrelation(in.mid(rate / 10, rate), out.mid(rate / 10, rate), rate / 50)
                > 0.9);
        // A sample past the 16-bit range is held at the limit, never wrapped round.
        int largestStep = 0;
        for (qsizetype i = 1; i < out.size(); ++i)
            largestStep = std::max(largestStep, std::abs(int(out[i]) - int(out[i - 1])));
        QVERIFY2(largestStep < 20000, qPrintable(QString::number(largestStep)));
    }

    // Tempo and rate scale the length; a pitch shift keeps it.
    void settingsScaleTheLength_data()
    {
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("pitch");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("factor");
        QTest::newRow("tempo +100") << 100 << 0 << 0 << 0.5;
        QTest::newRow("tempo -50") << -50 << 0 << 0 << 2.0;
        QTest::newRow("rate +25") << 0 << 0 << 25 << 0.8;
        QTest::newRow("pitch +7") << 0 << 7 << 0 << 1.0;
        QTest::newRow("tempo +50, rate -20") << 50 << -4 << -20 << 1.0 / (1.5 * 0.8);
    }
    void settingsScaleTheLength()
    {
        QFETCH(int, tempo);
        QFETCH(int, pitch);
        QFETCH(int, rate);
        QFETCH(double, factor);
        const int samples = 3 * 8000;
        const QStringList told = run({8000, tempo, pitch, rate}, tone(samples, 300));
        QCOMPARE(told.size(), 1);
        const double out = (readAll(told.first()).size() - 44) / 2.0;
        QVERIFY2(std::abs(out / samples - factor) < 0.02,
                 qPrintable(QString("%1 samples for factor %2").arg(out).arg(factor)));
    }

    // An empty input still gives a file, of the header alone, and the target hears of it
    // once; an odd last byte is no sample.
    void emptyAndOddInput()
    {
        QStringList told = run({8000, 0, 0, 0}, {});
        QCOMPARE(told, QStringList {expectedPath()});
        QCOMPARE(readAll(expectedPath()), platform::Wav::makeWavHeader(0, 1, 8000, 16));

        const QByteArray even = tone(2000, 500);
        told = run({8000, 20, 2, 0}, even);
        QCOMPARE(told.size(), 1);
        const QByteArray fromEven = readAll(expectedPath());
        told = run({8000, 20, 2, 0}, even + char(0x7f));
        QCOMPARE(told.size(), 1);
        QCOMPARE(readAll(expectedPath()), fromEven);
    }

    // No file can be written (a plain file stands where the folder should be), or the
    // settings are beyond what SoundTouch can do: nothing is written and nobody is told.
    void failuresTellNobody_data()
    {
        QTest::addColumn<bool>("blockFolder");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("tempo");
        QTest::addColumn<int>("pitch");
        QTest::newRow("unwritable folder") << true << 8000 << 0 << 0;
        QTest::newRow("no sample rate") << false << 0 << 0 << 0;
        QTest::newRow("tempo to a standstill") << false << 8000 << -100 << 0;
        QTest::newRow("pitch beyond hearing") << false << 8000 << 0 << 100000;
    }
    void failuresTellNobody()
    {
        QFETCH(bool, blockFolder);
        QFETCH(int, sampleRate);
        QFETCH(int, tempo);
        QFETCH(int, pitch);
        if (blockFolder) {
            QFile blocker(platform::Paths::documents() + "/SoundTouch");
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        QCOMPARE(run({sampleRate, tempo, pitch, 0}, tone(800, 300)), QStringList());
        QVERIFY(!QFile::exists(expectedPath()));
    }

    // Made on a worker, as a screen would: the path reaches the target on its own thread,
    // and not at all once the target is gone or the operation was cancelled.
    void resultReachesOnlyALivingTarget()
    {
        Receiver receiver;
        std::thread worker([&] {
            SoundTouchOperation op(&receiver, receiver.action(), {8000, 0, 3, 0}, tone(1600, 300));
        });
        worker.join();
        QTRY_COMPARE_WITH_TIMEOUT(receiver.paths.size(), 1, testsupport::kWorkWaitMs);
        QCOMPARE(receiver.threads.first(), QThread::currentThread());

        auto gone = std::make_unique<Receiver>();
        bool called = false;
        std::thread second([&] {
            SoundTouchOperation op(
                gone.get(), [&](const QString &) { called = true; }, {8000, 0, 3, 0},
                tone(1600, 300));
        });
        second.join();
        gone.reset();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!called);
        QVERIFY(QFile::exists(expectedPath()));
    }

    // Ten minutes of input: the work never holds the clip several times over. Besides the
    // input, the peak grows by about the output (no float copy of the whole clip, no work
    // buffer of twice its size, no second copy for the file).
    void tenMinutesStayWithinThreeTimesTheInput()
    {
        const QByteArray input = tone(10 * 60 * 8000, 300);
        QFile clear("/proc/self/clear_refs");
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            QSKIP("the peak resident size cannot be reset here");
        clear.close();
        const qint64 before = procStatusKb("VmRSS:");
        QVERIFY(before > 0);
        const QStringList told = run({8000, 0, 0, 0}, input);
        const qint64 peak = procStatusKb("VmHWM:");
        QCOMPARE(told.size(), 1);
        const qint64 inputKb = input.size() / 1024;
        qInfo() << "input" << inputKb << "KiB, peak grew by" << (peak - before) << "KiB";
        QVERIFY2(peak - before < 2 * inputKb,
                 qPrintable(QString("peak grew by %1 KiB for %2 KiB of input")
                                .arg(peak - before)
                                .arg(inputKb)));
        QVERIFY(std::abs(readAll(told.first()).size() - 44 - input.size()) <= 80);
    }
};

QTEST_GUILESS_MAIN(TestSoundTouchOperation)
#include "tst_soundtouchoperation.moc"
