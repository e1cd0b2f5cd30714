/*
 * Saves two kinds of record through the store and reads them back: one whose rows are replaced by
 * key, and one whose rows pile up. Each test writes through the model, compares the table's
 * columns and key as literal names, then checks the rows that searchWithWhere returns. Renaming a
 * stored field therefore fails here. The exact row counts rely on init() giving each test a fresh
 * home.
 */
#include "StoreInspect.h"
#include "TestHome.h"

#include "common/DBModel.h"
#include "common/ObjectStore.h"
#include "tabbar/live/players/core/HistoryModel.h"
#include "tabbar/live/players/core/PlayProgramModel.h"

#include <QtTest>

class TestPlayRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void historyIsKeyedByAddress()
    {
        const HistoryModel fresh;
        QCOMPARE(fresh.programUrl, QString(""));
        QCOMPARE(fresh.playTime, QString(""));
        // QString's == treats null and empty as equal, so the comparisons above cannot tell them
        // apart.
        QVERIFY(!fresh.programUrl.isNull() && !fresh.playTime.isNull());

        HistoryModel a;
        a.programUrl = "http://127.0.0.1:1/a.mp3";
        a.playTime = "12.5";
        QVERIFY(a.saveToDB());
        a.playTime = "30";
        // Same programUrl as the save before, so it replaces that row: three saves leave two rows.
        QVERIFY(a.saveToDB());
        HistoryModel b;
        b.programUrl = "http://127.0.0.1:1/b.mp3";
        QVERIFY(b.saveToDB());

        const storeinspect::TableInfo info = storeinspect::tableInfo("proHistory");
        QCOMPARE(info.columns, (QStringList {"programUrl", "playTime"}));
        QCOMPARE(info.primaryKey, QString("programUrl"));
        const QList<HistoryModel> rows = HistoryModel::searchWithWhere({}, "programUrl", 0, 0);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).playTime, QString("30"));
        QCOMPARE(rows.at(1).playTime, QString(""));
    }

    // No key: every save adds a row. Nothing selected is -1, and a stored value that is not
    // a whole number reads as nothing selected.
    void playListsAddRows()
    {
        const PlayProgramModel fresh;
        QCOMPARE(fresh.programSelect, -1);
        QVERIFY(fresh.programArray.isEmpty());

        PlayProgramModel list;
        // A plain string beside a map, so the round trip has to keep mixed element types.
        list.programArray = {"a", QVariantMap {{"url", "b"}}};
        list.programSelect = 1;
        QVERIFY(list.saveToDB());
        QVERIFY(list.saveToDB());
        QVERIFY(PlayProgramModel().saveToDB());

        const storeinspect::TableInfo info = storeinspect::tableInfo("PlayProgram");
        QCOMPARE(info.columns, (QStringList {"programArray", "programSelect"}));
        QCOMPARE(info.primaryKey, QString());
        QList<PlayProgramModel> rows = PlayProgramModel::searchWithWhere({}, {}, 0, 0);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).programArray, list.programArray);
        QCOMPARE(rows.at(0).programSelect, 1);
        QCOMPARE(rows.at(2).programSelect, -1);

        // The clause writes text into a column the model reads as an integer. Row 0 held 1 until
        // now, so the -1 below comes from the failed conversion and not from an old value.
        QVERIFY(
            PlayProgramModel::updateToDBWithSet(ObjectStore::Clause("programSelect = ?", {"x"})));
        rows = PlayProgramModel::searchWithWhere({}, {}, 0, 0);
        QCOMPARE(rows.at(0).programSelect, -1);
    }
};

QTEST_GUILESS_MAIN(TestPlayRecords)
#include "tst_playrecords.moc"
