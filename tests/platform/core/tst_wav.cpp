/*
 * Checks the WAV writer and reader against files put together by hand. le16(), le32(), format()
 * and riff() build the bytes field by field without the code under test, so headers can be
 * compared byte for byte and the reader can be given reordered, cut or wrong files. Each function
 * ending in _data fills a table, and QtTest runs the test of the same name once for each row,
 * where QFETCH takes the columns by name.
 */
#include "platform/core/Wav.h"

#include <QBuffer>
#include <QtEndian>
#include <QtTest>

using namespace platform;

namespace {

// Gives the four bytes of v, lowest first, whatever the byte order of the machine: le32(16) is 10
// 00 00 00.
QByteArray le32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Builds a whole format chunk of 24 bytes, 8 of head and 16 of body, for uncompressed PCM. The two
// derived fields follow from the arguments: 1 channel at 8000 Hz and 16 bits gives 16000 bytes a
// second and 2 bytes a frame.
QByteArray format(quint16 channels, quint32 rate, quint16 bits)
{
    return "fmt " + le32(16) + le16(1) + le16(channels) + le32(rate)
        + le32(rate * channels * bits / 8) + le16(quint16(channels * bits / 8)) + le16(bits);
}

// The stated size leaves out the first 8 bytes of the file, so it is 4 for "WAVE" plus the chunks:
// 40 bytes of chunks state 44 in a file of 52.
QByteArray riff(const QByteArray &chunks)
{
    return "RIFF" + le32(quint32(4 + chunks.size())) + "WAVE" + chunks;
}

// Eight bytes of data. The cast keeps the two's complement bits, so -3 is stored as FD FF and must
// be read back as signed.
const QByteArray fourSamples = le16(1) + le16(2) + le16(quint16(-3)) + le16(4);

} // namespace

class TestWav : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void headersOfBothForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("size");
        QTest::newRow("application") << int(Wav::Form::Application) << 48;
        QTest::newRow("standard") << int(Wav::Form::Standard) << 44;
    }
    void headersOfBothForms()
    {
        QFETCH(int, form);
        QFETCH(int, size);
        // Five samples make 10 bytes of data. They include both ends of the 16-bit range, where a
        // lost sign or a clipped value would show.
        const QList<qint16> samples {1, -2, 32767, -32768, 0};
        const QByteArray bytes = Wav::file(samples, 22050, Wav::Form(form));
        QCOMPARE(bytes.size(), size + 10);
        // The size field at byte 4 does not count itself or the tag before it: the standard form
        // is 54 bytes here and states 46.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
        Wav::Layout layout;
        QVERIFY(Wav::readHeader(bytes, layout));
        QCOMPARE(layout.dataOffset, qint64(size));
        QCOMPARE(layout.dataSize, quint32(10));
        QCOMPARE(layout.channels, quint16(1));
        QCOMPARE(layout.sampleRate, quint32(22050));
        QCOMPARE(layout.byteRate, quint32(44100));
        QCOMPARE(layout.bitsPerSample, quint16(16));
        quint32 rate = 0;
        QCOMPARE(Wav::monoSamples(bytes, &rate), samples);
        QCOMPARE(rate, quint32(22050));
    }

    // The voice effects' header for any width: each field at its offset, sizes as stated.
    void standardHeaderFields_data()
    {
        QTest::addColumn<qint32>("dataSize");
        QTest::addColumn<quint16>("channels");
        QTest::addColumn<quint32>("rate");
        QTest::addColumn<quint16>("bits");
        QTest::addColumn<quint32>("byteRate");
        QTest::addColumn<quint16>("blockAlign");
        QTest::newRow("empty 8 kHz mono")
            << 0 << quint16(1) << 8000u << quint16(16) << 16000u << quint16(2);
        // An odd data size is stated as it is, not rounded up to even: 1001 in the data chunk and
        // 1037 in the RIFF head.
        QTest::newRow("odd size 44.1 kHz stereo")
            << 1001 << quint16(2) << 44100u << quint16(16) << 176400u << quint16(4);
        QTest::newRow("8-bit 11025 Hz mono")
            << 480000 << quint16(1) << 11025u << quint16(8) << 11025u << quint16(1);
        // The size is 2147483600, and with the 36 header bytes it comes to 2147483636, just within
        // a signed 32-bit number. The byte rate is 48000 * 6 * 24 / 8 = 864000.
        QTest::newRow("24-bit 48 kHz six channels")
            << 0x7fffffd0 << quint16(6) << 48000u << quint16(24) << 864000u << quint16(18);
    }
    void standardHeaderFields()
    {
        QFETCH(qint32, dataSize);
        QFETCH(quint16, channels);
        QFETCH(quint32, rate);
        QFETCH(quint16, bits);
        QFETCH(quint32, byteRate);
        QFETCH(quint16, blockAlign);
        // The 36 is what follows the RIFF size field before the samples: 4 for "WAVE", 24 for the
        // format chunk and 8 for the head of the data chunk.
        const QByteArray expected = "RIFF" + le32(quint32(dataSize) + 36) + "WAVE" + "fmt "
            + le32(16) + le16(1) + le16(channels) + le32(rate) + le32(byteRate) + le16(blockAlign)
            + le16(bits) + "data" + le32(quint32(dataSize));
        const QByteArray header = Wav::makeWavHeader(dataSize, channels, rate, bits);
        QCOMPARE(header.size(), 44);
        // Compared as spaced hex so that a failure prints readable bytes.
        QCOMPARE(header.toHex(' '), expected.toHex(' '));
        // The 16-bit standard form is this header.
        if (bits == 16)
            QCOMPARE(Wav::header(quint32(dataSize), rate, channels, Wav::Form::Standard), header);
    }

    void readsTheChunkWalk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("dataOffset"); // -1: no head
        const QByteArray fmt = format(1, 8000, 16);
        const QByteArray data = "data" + le32(8) + fourSamples;
        // The samples start after 12 bytes of RIFF head, 24 of format chunk and 8 of data head:
        // 44.
        QTest::newRow("plain") << riff(fmt + data) << qint64(44);
        QTest::newRow("filler before data")
            << riff(fmt + "LIST" + le32(4) + "abcd" + data) << qint64(56);
        // The stated size of 3 leaves out the padding byte, so the chunk takes 8 + 3 + 1 = 12
        // bytes and the samples move from 44 to 56. A reader that did not skip the padding would
        // look for the next head one byte early.
        QTest::newRow("odd filler is padded")
            << riff(fmt + "junk" + le32(3) + "abc" + QByteArray(1, '\0') + data) << qint64(56);
        // mid(8) drops the old chunk head and keeps its 16 bytes of body; two more bytes make the
        // stated 18, which moves the samples to 46.
        QTest::newRow("longer format chunk")
            << riff("fmt " + le32(18) + fmt.mid(8) + le16(0) + data) << qint64(46);
        // The samples start at 12 + 8 = 20. The reader has to go on past them to find the format
        // and still report where they were.
        QTest::newRow("data before format") << riff(data + fmt) << qint64(20);
        QTest::newRow("no data chunk") << riff(fmt) << qint64(-1);
        QTest::newRow("ends inside a chunk head") << riff(fmt + "da") << qint64(-1);
        // The stated size is 4294967288. Added to the chunk's body at 44 in 32 bits it would wrap
        // round to 36, the chunk's own head, and the walk would never end.
        QTest::newRow("chunk past the end")
            << riff(fmt + "junk" + le32(quint32(-8)) + data) << qint64(-1);
        QTest::newRow("not riff") << QByteArray("RIFX") + riff(fmt + data).mid(4) << qint64(-1);
        QTest::newRow("not wave") << riff(fmt + data).replace("WAVE", "AVI ") << qint64(-1);
        QTest::newRow("only riff") << QByteArray("RIFF") << qint64(-1);
        QTest::newRow("empty") << QByteArray() << qint64(-1);
    }
    void readsTheChunkWalk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, dataOffset);
        Wav::Layout layout;
        QCOMPARE(Wav::readHeader(bytes, layout), dataOffset >= 0);
        // Where no head is expected, only the refusal is checked; the contents of layout are left
        // open.
        if (dataOffset < 0)
            return;
        QCOMPARE(layout.dataOffset, dataOffset);
        QCOMPARE(layout.dataSize, quint32(8));
        // A device is left on the first sample.
        QBuffer device(&bytes);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QVERIFY(Wav::readHeader(&device, layout));
        QCOMPARE(device.pos(), dataOffset);
        QCOMPARE(device.read(8), fourSamples);
    }

    void samplesOfAStreamedFile()
    {
        // A tool writing to a pipe states no size; a cut recording states too much.
        const QByteArray head = riff(format(1, 8000, 16)).left(36);
        // Only 8 bytes follow the head, so both stated sizes are wrong. Both must give the same
        // four samples: the bytes present decide.
        for (const quint32 stated : {0u, 1000u}) {
            const QByteArray bytes = head + "data" + le32(stated) + fourSamples;
            // The extra parentheses keep the macro from splitting its argument at the commas of
            // the braced list.
            QCOMPARE(Wav::monoSamples(bytes), (QList<qint16> {1, 2, -3, 4}));
        }
        // Less than one whole sample after the head is no sample at all.
        for (const QByteArray &tail : {QByteArray(), QByteArray("\x01", 1)})
            QVERIFY(Wav::monoSamples(head + "data" + le32(2) + tail).isEmpty());
    }

    // Each row is put into a well-formed file with 8 bytes of data, so only the format can be the
    // reason for an empty result.
    void onlySixteenBitMonoGivesSamples_data()
    {
        QTest::addColumn<QByteArray>("fmt");
        QTest::newRow("stereo") << format(2, 8000, 16);
        QTest::newRow("8-bit") << format(1, 8000, 8);
        QTest::newRow("no rate") << format(1, 0, 16);
    }
    void onlySixteenBitMonoGivesSamples()
    {
        QFETCH(QByteArray, fmt);
        QVERIFY(Wav::monoSamples(riff(fmt + "data" + le32(8) + fourSamples)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWav)
#include "tst_wav.moc"
