#include "common/voice/SpeexCodec.h"
#include "common/voice/VoiceConverter.h"

#include "TestHome.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Steady hiss with a quiet tone: what a phone hears in a quiet room.
QByteArray noisySamples(int samples, quint32 seed)
{
    QRandomGenerator rng(seed);
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i) {
        const double noise = (rng.generateDouble() * 2 - 1) * 3000;
        qToLittleEndian<qint16>(qint16(noise), pcm.data() + 2 * i);
    }
    return pcm;
}

double energy(const char *data, int samples)
{
    double e = 0;
    for (int i = 0; i < samples; ++i) {
        const double v = qFromLittleEndian<qint16>(data + 2 * i);
        e += v * v;
    }
    return e;
}

} // namespace

class tst_SpeexCodec : public QObject
{
    Q_OBJECT

private:
    QString m_home;

private Q_SLOTS:
    void init() { m_home = testsupport::useFreshHome(); }

    void sharedInstance() { QCOMPARE(SpeexCodec::share(), SpeexCodec::share()); }

    // Only whole 640-byte blocks are processed; the header states what follows it.
    void blocks_data()
    {
        QTest::addColumn<int>("inputBytes");
        QTest::addColumn<int>("blocks");
        QTest::newRow("missing") << -1 << 0;
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("639 bytes") << 639 << 0;
        QTest::newRow("640 bytes") << 640 << 1;
        QTest::newRow("1380 bytes") << 1380 << 2;
        QTest::newRow("one second") << 16000 << 25;
    }
    void blocks()
    {
        QFETCH(int, inputBytes);
        QFETCH(int, blocks);
        const QString path = m_home + "/rec.wav";
        if (inputBytes >= 0)
            QVERIFY(
                writeFile(path, noisySamples(inputBytes / 2, 7) + QByteArray(inputBytes % 2, 'x')));
        // The progress lines reach the console at the default level; each must come.
        QTest::ignoreMessage(
            QtInfoMsg,
            qPrintable(QString("***************maxLen*%1").arg(std::max(inputBytes, 0))));
        for (int b = 1; b <= blocks; ++b) {
            QTest::ignoreMessage(QtInfoMsg, "***************nRead*640");
            QTest::ignoreMessage(QtInfoMsg,
                                 qPrintable(QString("************%1****%2").arg(640 * b).arg(b)));
        }
        QTest::ignoreMessage(QtInfoMsg, "speexRawData 完成");
        const QByteArray out = SpeexCodec::share()->preprocessPCM(path);
        QVERIFY(!out.isNull());
        QCOMPARE(out.size(), 48 + 640 * blocks);
        QCOMPARE(out.left(48), VoiceConverter::wavHeader(640 * blocks));
        QCOMPARE(qFromLittleEndian<quint32>(out.constData() + 4), quint32(640 * blocks + 40));
    }

    // A recorder's own header is not skipped: it is processed as the first samples.
    void headerBytesAreSamples()
    {
        // The shared state adapts from file to file and a fresh one passes its very first
        // frame almost silenced: a recording goes through it first, as in any run.
        const QString warm = m_home + "/warm.wav";
        QVERIFY(writeFile(warm, noisySamples(8000, 3)));
        SpeexCodec::share()->preprocessPCM(warm);
        const QString path = m_home + "/rec.wav";
        QByteArray file = VoiceConverter::wavHeader(1236).left(44) + QByteArray(1236, '\0');
        QVERIFY(writeFile(path, file));
        const QByteArray out = SpeexCodec::share()->preprocessPCM(path);
        QCOMPARE(out.size(), 48 + 1280);
        // Silence stays silence after the header; the header bytes themselves leave a trace.
        QVERIFY(energy(out.constData() + 48, 22) > 0);
    }

    // Denoising is on: after the estimate settles, steady noise comes out much quieter.
    void suppressesSteadyNoise()
    {
        const QString path = m_home + "/noise.wav";
        const int samples = 8000 * 6;
        QVERIFY(writeFile(path, noisySamples(samples, 42)));
        const QByteArray out = SpeexCodec::share()->preprocessPCM(path);
        QCOMPARE(out.size(), 48 + samples * 2);
        const int tail = 8000 * 2; // the last two seconds
        const QByteArray in = noisySamples(samples, 42);
        const double before = energy(in.constData() + 2 * (samples - tail), tail);
        const double after = energy(out.constData() + 48 + 2 * (samples - tail), tail);
        QVERIFY2(after < before * 0.25, qPrintable(QString::number(after / before)));
    }

    // Calls from two threads at once share one state; they must take turns.
    void overlappingCallsAreSerialised()
    {
        const QString a = m_home + "/a.wav", b = m_home + "/b.wav";
        QVERIFY(writeFile(a, noisySamples(8000 * 3, 1)));
        QVERIFY(writeFile(b, noisySamples(8000 * 3, 2)));
        QByteArray outA, outB;
        std::thread t1([&] { outA = SpeexCodec::share()->preprocessPCM(a); });
        std::thread t2([&] { outB = SpeexCodec::share()->preprocessPCM(b); });
        t1.join();
        t2.join();
        QCOMPARE(outA.size(), 48 + 8000 * 3 * 2);
        QCOMPARE(outB.size(), 48 + 8000 * 3 * 2);
    }
};

QTEST_GUILESS_MAIN(tst_SpeexCodec)
#include "tst_speexcodec.moc"
