/*
 * Checks the chime that TishiSound keeps as a WAV file, both its bytes and its repair. Each test
 * starts in a fresh home, asks TishiSound::path() for the file and then reads or damages it on
 * disk. The offsets used are those of the plain 44-byte WAV header, followed by 16-bit samples on
 * one channel.
 */
#include "TestHome.h"

#include "app/main/TishiSound.h"

#include <QFile>
#include <QtEndian>
#include <QtTest>

class TestTishiSound : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void writesAPlayableChime()
    {
        const QString path = TishiSound::path();
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.left(4), QByteArray("RIFF"));
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 4), quint32(bytes.size() - 8));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24),
                 quint32(TishiSound::sampleRate));
        QCOMPARE(bytes.mid(36, 4), QByteArray("data"));
        const quint32 dataSize = qFromLittleEndian<quint32>(bytes.constData() + 40);
        QCOMPARE(dataSize, quint32(bytes.size() - 44));
        // Two bytes per sample on one channel, so dataSize / 2 is the number of samples.
        const double seconds = dataSize / 2.0 / TishiSound::sampleRate;
        QVERIFY2(seconds > 0.2 && seconds < 1.0, qPrintable(QString::number(seconds)));

        // Audible, not clipped, and silent at both ends so it starts and stops without clicks.
        int peak = 0;
        const auto *pcm = reinterpret_cast<const uchar *>(bytes.constData() + 44);
        const int count = int(dataSize / 2);
        for (int i = 0; i < count; ++i)
            peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(pcm + 2 * i))));
        QVERIFY(peak > 8000 && peak < 32767);
        QVERIFY(qAbs(qFromLittleEndian<qint16>(pcm)) < 200);
        QVERIFY(qAbs(qFromLittleEndian<qint16>(pcm + 2 * (count - 1))) < 200);
    }

    void damagedFileIsWrittenAgain()
    {
        const QString path = TishiSound::path();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The tag alone is right but the rest is gone, so path() has to look past the mere
        // existence of the file. Closing it flushes the four bytes to disk before the next call.
        file.write("RIFF");
        file.close();
        QCOMPARE(TishiSound::path(), path);
        QCOMPARE(QFileInfo(path).size(), qint64(TishiSound::wav().size()));
    }
};

QTEST_GUILESS_MAIN(TestTishiSound)
#include "tst_tishisound.moc"
