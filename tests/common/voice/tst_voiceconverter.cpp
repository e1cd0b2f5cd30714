/*
 * Checks the conversion between AMR and WAV by writing small generated files, running
 * VoiceConverter's functions on them, and comparing the returned counts and the bytes left on
 * disk. The helpers build AMR and WAV input by hand, so the expected layout does not depend on the
 * code being tested. Success is reported differently by direction: amrToWav gives 1, wavToAmr
 * gives 0, and the two longer-named functions give a frame count. The last tests run an encoding
 * on a second thread under the follow and stopping flags, which the whole process shares, so each
 * test must put them back.
 */
#include "common/voice/VoiceConverter.h"

#include "TestHome.h"
#include "VoiceFixtures.h"
#include "WallTime.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// Builds the six magic bytes followed by equal frames. The size from amrFrameSize counts the
// header byte, so the payload is one byte shorter. Pass modes 0 to 7 only, as the higher ones have
// size 0. Two frames of mode 7 make 6 + 2 * 32 = 70 bytes.
QByteArray amrFile(int mode, int frames, char fill = '\x55')
{
    QByteArray bytes("#!AMR\n");
    const int size = VoiceConverter::amrFrameSize(mode);
    for (int i = 0; i < frames; ++i) {
        // The mode sits above the low three bits: mode 7 gives 0x38 | 0x04 = 0x3C, the byte the
        // encoding tests look for.
        bytes.append(char((mode << 3) | 0x04));
        bytes.append(QByteArray(size - 1, fill));
    }
    return bytes;
}

// WAV fields and samples are little-endian whatever the host's order, so the bytes are placed
// explicitly.
QByteArray le16(qint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian<qint16>(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(v, b.data());
    return b;
}

// A spoken-like signal: a few harmonics with a slow envelope, 16-bit mono.
QByteArray voiceSamples(int frames)
{
    QByteArray pcm;
    // One frame is 160 samples, 20 ms at 8000 Hz, which makes 320 bytes.
    for (int i = 0; i < frames * 160; ++i) {
        const double t = i / 8000.0;
        // The envelope runs between 0 and 1 and the three amplitudes add up to at most 10500, so
        // the cast to 16 bits below cannot overflow.
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 3 * t);
        const double v = env
            * (6000 * std::sin(2 * M_PI * 220 * t) + 3000 * std::sin(2 * M_PI * 440 * t)
               + 1500 * std::sin(2 * M_PI * 880 * t));
        pcm.append(le16(qint16(v)));
    }
    return pcm;
}

// A plain 44-byte RIFF file with a 16-byte format chunk.
QByteArray wav44(const QByteArray &samples, int channels = 1, int bits = 16)
{
    QByteArray b("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    b += le32(quint32(36 + samples.size()));
    b += "WAVEfmt ";
    b += le32(16);
    b += le16(1);
    b += le16(qint16(channels));
    b += le32(8000);
    // Bytes per second, then bytes per sample frame: 8-bit stereo gives 16000 and 2.
    b += le32(quint32(8000 * channels * bits / 8));
    b += le16(qint16(channels * bits / 8));
    b += le16(qint16(bits));
    b += "data";
    b += le32(quint32(samples.size()));
    return b + samples;
}

using voicefixtures::readFile;
using voicefixtures::writeFile;

} // namespace

class tst_VoiceConverter : public QObject
{
    Q_OBJECT

private:
    QString m_dir;
    QString path(const QString &name) const { return m_dir + '/' + name; }

private Q_SLOTS:
    // Qt Test runs this before every data row too, so a file left by one row cannot satisfy an
    // existence check in the next.
    void init() { m_dir = testsupport::useFreshHome() + "/work"; }

    void frameSizePerMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("size");
        // Sizes include the header byte. A zero marks a mode that has no decodable frame.
        const int sizes[16] = {13, 14, 16, 18, 20, 21, 27, 32, 0, 0, 0, 0, 0, 0, 0, 0};
        for (int m = 0; m < 16; ++m)
            QTest::addRow("mode %d", m) << m << sizes[m];
    }
    void frameSizePerMode()
    {
        QFETCH(int, mode);
        QFETCH(int, size);
        QCOMPARE(VoiceConverter::amrFrameSize(mode), size);
    }

    // The header of the decoded file, byte for byte, for 0 to 3 frames.
    void decodedHeader_data()
    {
        QTest::addColumn<int>("frames");
        for (int n = 0; n <= 3; ++n)
            QTest::addRow("%d frames", n) << n;
    }
    void decodedHeader()
    {
        QFETCH(int, frames);
        QVERIFY(writeFile(path("c.amr"), amrFile(7, frames)));
        // With no frames the result is 0, yet a WAV consisting of the bare header is still
        // written, as the size check below shows.
        QCOMPARE(VoiceConverter::amrToWav(path("c.amr"), path("c.wav")), frames > 0 ? 1 : 0);
        const QByteArray wav = readFile(path("c.wav"));
        QCOMPARE(wav.size(), 48 + 320 * frames);
        QByteArray expected("RIFF");
        // The header is 48 bytes, so the RIFF size is 48 - 8 = 40 plus the samples; three frames
        // give 1000.
        expected += le32(320 * frames + 40);
        expected += "WAVEfmt ";
        expected += le32(20);
        // PCM, one channel, 8000 Hz, 16000 bytes per second, 2 bytes per sample, 16 bits, and four
        // zero bytes that bring the format chunk to 20.
        expected += QByteArray::fromHex("0100"
                                        "0100"
                                        "401f0000"
                                        "803e0000"
                                        "0200"
                                        "1000"
                                        "00000000");
        expected += "data";
        expected += le32(320 * frames);
        QCOMPARE(wav.left(48).toHex(), expected.toHex());
        // The public header builder must agree with the decoder's output, since other tests use it
        // to make input files.
        QCOMPARE(VoiceConverter::wavHeader(320 * frames), expected);
    }

    void decodesEveryMode_data()
    {
        QTest::addColumn<int>("mode");
        for (int m = 0; m < 8; ++m)
            QTest::addRow("mode %d", m) << m;
    }
    void decodesEveryMode()
    {
        QFETCH(int, mode);
        QVERIFY(writeFile(path("m.amr"), amrFile(mode, 5)));
        // Frame sizes differ by mode, but each frame decodes to the same 320 bytes.
        QCOMPARE(VoiceConverter::decodeAmrFileToWaveFile(path("m.amr"), path("m.wav")), 5);
        QCOMPARE(readFile(path("m.wav")).size(), 48 + 5 * 320);
    }

    // Inputs that are not (whole) AMR files: result, and the WAV that is left behind.
    void badAmrFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("wavSize"); // -1: no WAV file made

        QTest::newRow("magic only") << QByteArray("#!AMR\n") << true << 0 << 48;
        // The first five characters match the accepted magic and only the sixth differs; mid(6)
        // removes the ordinary magic from the frames behind it.
        QTest::newRow("wrong magic")
            << QByteArray("#!AMR-WB\n") + amrFile(7, 2).mid(6) << true << 0 << -1;
        QTest::newRow("empty") << QByteArray() << true << 0 << -1;
        QTest::newRow("missing") << QByteArray() << false << 0 << -1;
        QTest::newRow("garbage") << QByteArray(500, '\xA7') << true << 0 << -1;
        QTest::newRow("short magic") << QByteArray("#!AM") << true << 0 << -1;
        // The magic is right, so the WAV header gets written, but a frame size of 0 must end in no
        // frames and not in an endless read.
        for (int mode = 8; mode < 16; ++mode) {
            QByteArray f("#!AMR\n");
            for (int i = 0; i < 4; ++i)
                f += char((mode << 3) | 4) + QByteArray(40, '\x11');
            QTest::addRow("mode %d", mode) << f << true << 0 << 48;
        }
        // Of 102 bytes 97 remain, so the third frame has 27 of its 32 bytes and is dropped whole.
        QTest::newRow("last frame cut") << amrFile(7, 3).chopped(5) << true << 2 << 48 + 640;
        QTest::newRow("frame ends at eof") << amrFile(7, 3) << true << 3 << 48 + 960;
        QTest::newRow("header byte then eof") << amrFile(7, 1) + '\x3c' << true << 1 << 48 + 320;
        QTest::newRow("first frame cut") << amrFile(7, 1).chopped(1) << true << 0 << 48;
        // A frame with another header byte is skipped up to the next kept header byte.
        QTest::newRow("stray bytes between frames") << amrFile(7, 1) + QByteArray("\x01\x02\x03")
                + amrFile(7, 1).mid(6) << true << 2 << 48 + 640;
    }
    void badAmrFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        QFETCH(int, frames);
        QFETCH(int, wavSize);
        if (exists)
            QVERIFY(writeFile(path("bad.amr"), content));
        QCOMPARE(VoiceConverter::decodeAmrFileToWaveFile(path("bad.amr"), path("bad.wav")), frames);
        // The second run reuses the same paths, so the checks below also cover writing over an
        // existing WAV.
        QCOMPARE(VoiceConverter::amrToWav(path("bad.amr"), path("bad.wav")), frames ? 1 : 0);
        QCOMPARE(QFile::exists(path("bad.wav")), wavSize >= 0);
        if (wavSize >= 0) {
            const QByteArray wav = readFile(path("bad.wav"));
            QCOMPARE(wav.size(), wavSize);
            // Both size fields must match the real file length, also when decoding stopped early.
            QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(wav.size() - 8));
            QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 44), quint32(wav.size() - 48));
        }
    }

    void unwritableTarget()
    {
        QVERIFY(writeFile(path("u.amr"), amrFile(7, 2)));
        QCOMPARE(VoiceConverter::amrToWav(path("u.amr"), path("no/such/folder/u.wav")), 0);
        // For this direction 1 means failure, the opposite of the line above.
        QCOMPARE(VoiceConverter::wavToAmr(path("u.amr"), path("no/such/folder/u.amr")), 1);
    }

    // Encoding: what comes out for WAV inputs of several shapes.
    void encodesWavForms_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("frames");

        const QByteArray three = voiceSamples(3);
        QTest::newRow("plain 44-byte header") << wav44(three) << 3;
        QTest::newRow("own 48-byte form") << VoiceConverter::wavHeader(three.size()) + three << 3;
        // The first 36 bytes are the RIFF header and the format chunk, without the data chunk. The
        // RIFF size stays at its old value, so a row built on this passes only if the reader walks
        // the chunks instead of trusting that size.
        QByteArray withFiller = wav44(QByteArray()).left(36);
        withFiller += "LIST" + le32(10) + QByteArray(10, 'x');
        withFiller += "data" + le32(three.size()) + three;
        QTest::newRow("filler chunk before data") << withFiller << 3;
        // 319 extra bytes are one short of a fourth frame.
        QTest::newRow("remainder dropped") << wav44(three + QByteArray(319, '\1')) << 3;
        QTest::newRow("no samples") << wav44(QByteArray()) << 0;
        QTest::newRow("no data chunk")
            << wav44(QByteArray()).left(36) + "LIST" + le32(4) + "abcd" << 0;
        // Byte 40 falls just after the "data" name, before its size.
        QTest::newRow("ends inside chunk list") << wav44(QByteArray()).left(40) << 0;
        // Read as signed, the size is -8, which together with the 8-byte chunk header would lead
        // back to the same chunk forever. The valid data chunk behind it must not be reached
        // either.
        QTest::newRow("negative chunk size") << wav44(QByteArray()).left(36) + "junk"
                + le32(quint32(-8)) + "data" + le32(320)
                + voiceSamples(1) << 0;
        QTest::newRow("only riff") << QByteArray("RIFF") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
    }
    void encodesWavForms()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, frames);
        QVERIFY(writeFile(path("in.wav"), content));
        // An input without a single whole frame counts as failure, although the output still holds
        // the magic.
        QCOMPARE(VoiceConverter::wavToAmr(path("in.wav"), path("out.amr")), frames == 0 ? 1 : 0);
        const QByteArray amr = readFile(path("out.amr"));
        QCOMPARE(amr.size(), 6 + 32 * frames);
        QVERIFY(amr.startsWith("#!AMR\n"));
        for (int i = 0; i < frames; ++i)
            QCOMPARE(quint8(amr.at(6 + 32 * i)), quint8(0x3C));
    }

    void encodeMissingWavWritesNothing()
    {
        // Unlike an input that opens but has no frames, a missing one must not leave even the
        // magic behind.
        QCOMPARE(VoiceConverter::wavToAmr(path("none.wav"), path("none.amr")), 1);
        QVERIFY(!QFile::exists(path("none.amr")));
    }

    // The frame reader's sample forms, checked by encoding to the same bytes as the
    // equivalent 16-bit mono input.
    void sampleForms_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<QByteArray>("item"); // one sample frame of the input
        QTest::addColumn<int>("mono"); // the 16-bit mono sample it stands for

        QTest::newRow("stereo equal") << 2 << 16 << le16(20000) + le16(20000) << 20000;
        // (-3 + 0) / 2 is -1.5, and the expected -2 rules out rounding towards zero, which would
        // give -1.
        QTest::newRow("stereo rounds down") << 2 << 16 << le16(-3) + le16(0) << -2;
        // The sum is 65534, too large for 16 bits, so it has to be formed in a wider type before
        // halving.
        QTest::newRow("stereo extremes") << 2 << 16 << le16(32767) + le16(32767) << 32767;
        QTest::newRow("8-bit 0") << 1 << 8 << QByteArray(1, '\0') << 0;
        // An 8-bit value is multiplied by 128: 128 becomes 16384 and 255 becomes 32640.
        QTest::newRow("8-bit 128") << 1 << 8 << QByteArray(1, '\x80') << 16384;
        QTest::newRow("8-bit 255") << 1 << 8 << QByteArray(1, '\xff') << 32640;
        // The right byte, 0x10, would give 2048; it must have no influence.
        QTest::newRow("8-bit stereo takes left") << 2 << 8 << QByteArray("\x80\x10", 2) << 16384;
    }
    void sampleForms()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(QByteArray, item);
        QFETCH(int, mono);
        const int frames = 4;
        QVERIFY(writeFile(path("x.wav"), wav44(item.repeated(160 * frames), channels, bits)));
        QVERIFY(writeFile(path("m.wav"), wav44(le16(qint16(mono)).repeated(160 * frames))));
        QCOMPARE(
            VoiceConverter::encodeWaveFileToAmrFile(path("x.wav"), path("x.amr"), channels, bits),
            frames);
        QCOMPARE(VoiceConverter::encodeWaveFileToAmrFile(path("m.wav"), path("m.amr"), 1, 16),
                 frames);
        QCOMPARE(readFile(path("x.amr")), readFile(path("m.amr")));
    }

    void unsupportedLayoutEncodesNothing()
    {
        QVERIFY(writeFile(path("x.wav"), wav44(voiceSamples(3))));
        // The file itself is 16-bit mono, so it is the arguments, not the header, that make the
        // layout unsupported.
        QCOMPARE(VoiceConverter::encodeWaveFileToAmrFile(path("x.wav"), path("x.amr"), 3, 16), 0);
        QCOMPARE(VoiceConverter::encodeWaveFileToAmrFile(path("x.wav"), path("x.amr"), 1, 24), 0);
        QCOMPARE(readFile(path("x.amr")), QByteArray("#!AMR\n"));
    }

    // Through both real codecs and back: same length, and the voice survives.
    void roundTrip()
    {
        const int frames = 50;
        const QByteArray pcm = voiceSamples(frames);
        QVERIFY(writeFile(path("r.wav"), VoiceConverter::wavHeader(pcm.size()) + pcm));
        QCOMPARE(VoiceConverter::wavToAmr(path("r.wav"), path("r.amr")), 0);
        QCOMPARE(readFile(path("r.amr")).size(), 6 + 32 * frames);
        QCOMPARE(VoiceConverter::amrToWav(path("r.amr"), path("back.wav")), 1);
        const QByteArray back = readFile(path("back.wav"));
        QCOMPARE(back.size(), 48 + pcm.size());
        // The codec delays and colours the signal; its energy stays in the same range.
        double inEnergy = 0, outEnergy = 0;
        // Energy is summed over the whole second, so the codec's delay does not matter as it would
        // when comparing sample by sample.
        for (int i = 0; i < frames * 160; ++i) {
            const double a = qFromLittleEndian<qint16>(pcm.constData() + 2 * i);
            const double b = qFromLittleEndian<qint16>(back.constData() + 48 + 2 * i);
            inEnergy += a * a;
            outEnergy += b * b;
        }
        QVERIFY2(outEnergy > 0.3 * inEnergy && outEnergy < 3 * inEnergy,
                 qPrintable(QString::number(outEnergy / inEnergy)));
    }

    void nonAsciiPaths()
    {
        const QString dir = path("语音 clips/é");
        QVERIFY(writeFile(dir + "/录音.wav", wav44(voiceSamples(7))));
        QCOMPARE(VoiceConverter::wavToAmr(dir + "/录音.wav", dir + "/录音.amr"), 0);
        QCOMPARE(VoiceConverter::amrToWav(dir + "/录音.amr", dir + "/回放.wav"), 1);
        QCOMPARE(readFile(dir + "/回放.wav").size(), 48 + 7 * 320);
    }

    void changeStuTurnsOver()
    {
        // The flag outlives this test, so it is compared with its earlier value and turned back at
        // the end.
        const bool before = VoiceConverter::isFollowing();
        QCOMPARE(VoiceConverter::changeStu(), 0);
        QCOMPARE(VoiceConverter::isFollowing(), !before);
        VoiceConverter::changeStu();
        QCOMPARE(VoiceConverter::isFollowing(), before);
    }

    // A recorder writes the file in uneven pieces while follow mode encodes it; the result
    // must equal encoding the finished file in one go.
    // The recorder may not have created the file, or written its header, when the encoding
    // starts.
    void followModeEncodesGrowingFile_data()
    {
        QTest::addColumn<int>("start"); // bytes on disk when the encoding starts; -1: no file
        QTest::newRow("header written") << 44;
        QTest::newRow("half a header") << 20;
        QTest::newRow("empty file") << 0;
        QTest::newRow("no file yet") << -1;
    }
    void followModeEncodesGrowingFile()
    {
        QFETCH(int, start);
        // changeStu toggles and does not set, so starting with the flag on would turn following
        // off.
        QVERIFY(!VoiceConverter::isFollowing());
        const int frames = 40;
        const QByteArray pcm = voiceSamples(frames);
        const QByteArray whole = wav44(pcm);
        QVERIFY(writeFile(path("grow.wav"), whole.left(std::max(start, 0))));
        if (start < 0)
            QVERIFY(QFile::remove(path("grow.wav")));
        // Must come before the thread starts; otherwise the encoding could take the short file as
        // finished.
        VoiceConverter::changeStu();
        int encoded = -1;
        // How many times the encoding has found the file short and begun to wait.
        std::atomic<int> waitsSoFar {0};
        std::thread encoder([&] {
            encoded = VoiceConverter::encodeWaveFileToAmrFile(path("grow.wav"), path("grow.amr"), 1,
                                                              16, [&] { ++waitsSoFar; });
        });
        // A failed check below still ends follow mode and the encoding.
        auto ending = qScopeGuard([&] {
            // Following has to end before the join, or the encoder would keep waiting for more
            // data and the join would never return.
            if (VoiceConverter::isFollowing())
                VoiceConverter::changeStu();
            if (encoder.joinable())
                encoder.join();
        });
        // Each piece is added only once the encoding has found the file short and waits, so
        // every one of them meets a reader at the file's end.
        int waits = 0;
        // A failed QVERIFY2 returns only from this lambda, which is why each call is followed by a
        // look at currentTestFailed.
        const auto waited = [&] {
            const QDeadlineTimer deadline(testsupport::kWorkWaitMs);
            while (waitsSoFar == waits && !deadline.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            QVERIFY2(waitsSoFar > waits, "the encoding never waited");
            waits = waitsSoFar;
        };
        waited(); // the file short or missing first
        if (QTest::currentTestFailed())
            return;
        QFile out(path("grow.wav"));
        // Append keeps the bytes already there and creates the file in the row that starts without
        // one.
        QVERIFY(out.open(QIODevice::Append));
        // Pieces that end inside the header, inside frames and inside a sample.
        const int steps[] = {10, 100, 221, 319, 1, 640, 333, 1000, 77};
        qsizetype at = std::max(start, 0);
        for (int i = 0; at < whole.size(); ++i) {
            // The nine step sizes repeat until the 12844 bytes are written, the last piece being
            // trimmed to what is left.
            const qsizetype n = std::min<qsizetype>(steps[i % 9], whole.size() - at);
            out.write(whole.mid(at, n));
            // Without the flush the piece could stay in this QFile's buffer, and the encoder would
            // have nothing new to read.
            out.flush();
            at += n;
            waited();
            if (QTest::currentTestFailed())
                return;
        }
        out.close();
        // The wait after the last piece shows the encoder has reached the end, so switching
        // following off now loses no samples.
        VoiceConverter::changeStu();
        // encoded is a plain int written by the other thread; it may be read only after the join.
        encoder.join();
        QCOMPARE(encoded, frames);
        QVERIFY(writeFile(path("done.wav"), whole));
        QCOMPARE(VoiceConverter::wavToAmr(path("done.wav"), path("done.amr")), 0);
        QCOMPARE(readFile(path("grow.amr")), readFile(path("done.amr")));
    }

    // A recording screen still open when the application quits leaves follow mode on; the
    // encoding waiting on its file must end so the quit does not hang.
    void quittingEndsAFollowingEncoding()
    {
        QVERIFY(!VoiceConverter::isFollowing());
        // 30 bytes end inside the 44-byte header, so the encoder waits before it has reached any
        // sample.
        QVERIFY(writeFile(path("left.wav"), wav44(voiceSamples(3)).left(30)));
        VoiceConverter::changeStu();
        std::atomic<bool> ended {false};
        int encoded = -1;
        std::thread encoder([&] {
            encoded = VoiceConverter::encodeWaveFileToAmrFile(path("left.wav"), path("left.amr"), 1,
                                                              16);
            // Set after encoded, so once the test sees true the plain int is ready to read without
            // a join.
            ended = true;
        });
        // Whatever happens below, the thread is released and the flags are as they were.
        const auto restore = qScopeGuard([&] {
            // Turning following off lets the thread finish even if quitting did not stop it. The
            // stopping flag is cleared only after the join, so that later encodings start without
            // it.
            if (VoiceConverter::isFollowing())
                VoiceConverter::changeStu();
            encoder.join();
            VoiceConverter::setStopping(false);
        });
        // A quit before exec would have no effect; the zero timer fires once the event loop is
        // running.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        // Nothing in this test sets the flag, so it has to come from the application's quit.
        QVERIFY(VoiceConverter::isStopping());
        QTRY_VERIFY_WITH_TIMEOUT(ended, testsupport::kWorkWaitMs);
        QCOMPARE(encoded, 0);
        QVERIFY(VoiceConverter::isFollowing()); // the flag is the recorder's; only quitting stopped
    }
};

// No window is needed, but the quitting test relies on the QCoreApplication that this macro
// creates.
QTEST_GUILESS_MAIN(tst_VoiceConverter)
#include "tst_voiceconverter.moc"
