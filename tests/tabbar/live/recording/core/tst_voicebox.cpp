/*
 * Checks the voice box's fixed clip list and the table that stores voice packages. One test walks
 * the list and follows each entry's picture and voice names through VoiceBox to an image and a WAV
 * that must decode. The other saves a model twice under one key and reads the table back. Each
 * test first asks for a fresh home, so the row count does not rest on earlier saves.
 */
#include "StoreInspect.h"
#include "TestHome.h"

#include "platform/core/Wav.h"
#include "tabbar/live/recording/core/VoiceBox.h"
#include "tabbar/live/recording/core/VoicePackageModel.h"

#include <QFile>
#include <QImage>
#include <QtTest>

class TestVoiceBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    // Ten entries in their fixed order, each with its picture and a real clip compiled in.
    void tenClipsInOrder()
    {
        const QVariantList list = VoiceBox::VoiceAdd();
        const QStringList voices {"shushu",     "aiyouwei",    "najiuzhouyi", "doubibureng",
                                  "huangshang", "ganjueziji",  "meiziyue",    "meiqian",
                                  "youqian",    "zhemerenxing"};
        const QStringList texts {
            "叔叔不约 我不约", "真是醉了", "那就周一见", "逗比不忍直视", "皇上 臣妾吓尿了",
            "感觉自己萌萌哒",  "妹子约吗", "没钱认命",   "有钱任性",     "这么任性也是蛮拼的"};
        // A failed QCOMPARE leaves the test here, so at(i) below stays in range.
        QCOMPARE(list.size(), 10);
        QSet<QByteArray> distinct;
        for (int i = 0; i < 10; ++i) {
            const QVariantMap entry = list.at(i).toMap();
            // QVariantMap sorts its keys, so this order is alphabetical; an extra key fails too.
            QCOMPARE(entry.keys(), (QStringList {"pic", "text", "voice"}));
            QCOMPARE(entry.value("pic").toString(), QString("Voice_%1@2x.png").arg(i + 1));
            QCOMPARE(entry.value("voice").toString(), voices.at(i));
            QCOMPARE(entry.value("text").toString(), texts.at(i));

            const QImage picture(VoiceBox::picturePath(entry.value("pic").toString()));
            QVERIFY2(!picture.isNull(), qPrintable(entry.value("pic").toString()));
            QCOMPARE(picture.size(), QSize(120, 120));

            QFile clip(VoiceBox::voicePath(entry.value("voice").toString()));
            QVERIFY2(clip.open(QIODevice::ReadOnly), qPrintable(clip.fileName()));
            const QByteArray bytes = clip.readAll();
            quint32 rate = 0;
            const QList<qint16> samples = platform::Wav::monoSamples(bytes, &rate);
            QCOMPARE(rate, quint32(8000));
            QVERIFY(samples.size() > 4000); // at least half a second
            // A silent clip fails here; the size check above keeps max_element from returning the
            // end iterator.
            QVERIFY(*std::max_element(samples.cbegin(), samples.cend()) > 3000);
            // Whole files are compared, so two names leading to the same clip leave fewer than
            // ten.
            distinct.insert(bytes);
        }
        QCOMPARE(distinct.size(), 10);
        // A new list each time: a caller's changes stay its own.
        QVariantList mine = VoiceBox::VoiceAdd();
        mine.removeFirst();
        QCOMPARE(VoiceBox::VoiceAdd().size(), 10);
    }

    void voicePackageTable()
    {
        const VoicePackageModel fresh;
        QCOMPARE(fresh.voiceId, QString(""));
        // A null QString also equals "", so only this line tells empty from null.
        QVERIFY(!fresh.voiceId.isNull());
        QVERIFY(fresh.voiceTitle.isEmpty());

        VoicePackageModel package;
        package.voiceId = "v1";
        package.voiceTitle = {"叔叔不约", QVariantMap {{"n", 2}}};
        QVERIFY(package.saveToDB());
        package.voiceTitle = {"真是醉了"};
        QVERIFY(package.saveToDB()); // the same key replaces the row
        const storeinspect::TableInfo info = storeinspect::tableInfo("VoicePackage");
        QCOMPARE(info.columns, (QStringList {"voiceId", "voiceTitle"}));
        QCOMPARE(info.primaryKey, QString("voiceId"));
        const QList<VoicePackageModel> rows = VoicePackageModel::searchWithWhere({}, {}, 0, 0);
        QCOMPARE(rows.size(), 1);
        // The second list replaces the first whole, rather than being appended to it.
        QCOMPARE(rows.first().voiceTitle, QVariantList {"真是醉了"});
    }
};

// QImage loads without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestVoiceBox)
#include "tst_voicebox.moc"
