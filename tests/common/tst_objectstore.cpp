/*
 * Exercises the SQLite-backed store through the push message and feed page models, and directly
 * through ObjectStore tables. Both models work on the one object DBModel::share() returns, so
 * every test begins with a fresh home followed by DBModel::reload(). Where the models' own answers
 * aren't enough, a separate raw SQLite connection inspects, prepares, damages or locks the same
 * file. The failure tests expect false, an empty list or no value from the store, and in the cases
 * where the obstacle goes away, normal work afterwards without a reload.
 */
#include "TestHome.h"
#include "WallTime.h"

#include "common/DBModel.h"
#include "common/IndexModel.h"
#include "common/ObjectStore.h"
#include "common/V5TuisongModel.h"
#include "platform/core/Paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Asked for on every call and not kept, because init() changes the home between tests.
QString dbPath()
{
    return platform::Paths::documents() + "/velmora.db";
}

// Builds a message that unread() counts unless isready is overridden. localTime identifies the
// row, so tests that want several rows must pass different values.
V5TuisongModel message(const QString &localTime, const QString &demandId,
                       const QString &isready = "0", const QString &title = "title")
{
    V5TuisongModel m;
    m.localTime = localTime;
    m.demand_id = demandId;
    m.isready = isready;
    m.title = title;
    m.image = "http://127.0.0.1:9/a.png";
    m.time = "2016-03-08";
    return m;
}

QStringList localTimes(const QList<V5TuisongModel> &models)
{
    QStringList out;
    for (const V5TuisongModel &m : models)
        out << m.localTime;
    return out;
}

// Counts rows whose isready is 0, up to 100. A failed search also gives an empty list, so 0 can
// mean either nothing unread or a store that can't be read.
int unread()
{
    return int(V5TuisongModel::searchWithWhere("isready=0", "localTime desc", 0, 100).size());
}

// Runs SQL on the file through a connection of the test's own.
bool rawExec(const QString &sql)
{
    sqlite3 *db = nullptr;
    // sqlite3_exec() accepts several statements separated by semicolons and stops at the first
    // error. If opening fails it isn't called at all.
    bool ok = sqlite3_open(dbPath().toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed on both outcomes, because SQLite usually hands out a handle even when opening fails,
    // and closing a null one does nothing.
    sqlite3_close(db);
    return ok;
}

} // namespace

class TestObjectStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        // Has to come after the new home is in place, so that the shared store's next use finds
        // the file there and not the one from the previous test.
        DBModel::reload();
    }
    // init() only runs ahead of a test, so the store used by the last one needs this extra reload.
    void cleanupTestCase() { DBModel::reload(); }

    void theStoreLivesInDocuments()
    {
        QCOMPARE(DBModel::share().path(), dbPath());
        // Addresses are compared, not paths: the models must share one store object, not merely
        // open the same file.
        QCOMPARE(&DBModel::share(), &V5TuisongModel::store());
        QCOMPARE(&DBModel::share(), &IndexModel::store());
        QVERIFY(message("1", "7").saveToDB());
        QVERIFY(QFileInfo(dbPath()).isFile());
    }

    void pushMessagesAreSavedCountedAndMarkedRead()
    {
        // Three messages with isready 0 and one with 1. Two of them share demand_id 7, which the
        // second update below relies on.
        QVERIFY(message("1457442301", "7").saveToDB());
        QVERIFY(message("1457442302", "8").saveToDB());
        QVERIFY(message("1457442303", "7").saveToDB());
        QVERIFY(message("1457442300", "9", "1").saveToDB());
        QCOMPARE(unread(), 3);

        const QList<V5TuisongModel> all
            = V5TuisongModel::searchWithWhere({}, "localTime desc", 0, 200);
        // localTime is sorted as text. That matches number order here because the values have the
        // same number of digits.
        QCOMPARE(localTimes(all),
                 QStringList({"1457442303", "1457442302", "1457442301", "1457442300"}));
        QCOMPARE(all.first().getDic().value("demand_id").toString(), QString("7"));

        // %@ is a placeholder filled from the value list, just as ? is elsewhere. One row matches,
        // so the count drops from 3 to 2.
        QVERIFY(V5TuisongModel::updateToDBWithSet("isready =1", {"localTime=%@", {"1457442302"}}));
        QCOMPARE(unread(), 2);
        // Matches both messages with demand_id 7. One of them was still unread along with no
        // others, except for its twin, so the count reaches 0.
        QVERIFY(V5TuisongModel::updateToDBWithSet("isready =1", {"demand_id =%@", {"7"}}));
        QCOMPARE(unread(), 0);
        // A count of 0 sets no limit: all four rows come back. Marking messages as read removed
        // none of them.
        QCOMPARE(V5TuisongModel::searchWithWhere({}, "", 0, 0).size(), 4);
    }

    void messagesOfOneSecondLeaveTheLaterOne()
    {
        // Both messages carry the same localTime, the table's key, so the second save replaces the
        // entire first row instead of adding one or failing.
        QVERIFY(message("1457442301", "7", "0", "first").saveToDB());
        QVERIFY(message("1457442301", "8", "0", "second").saveToDB());
        const QList<V5TuisongModel> all = V5TuisongModel::searchWithWhere({}, "", 0, 10);
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().title, QString("second"));
        QCOMPARE(all.first().demand_id, QString("8"));
    }

    void absentFieldsReadAsEmptyText()
    {
        V5TuisongModel m;
        m.localTime = "1457442301";
        m.isready = "0";
        // Null strings are saved on purpose. They have to come back as empty text, not as missing
        // entries.
        m.demand_id = QString();
        m.title = QString();
        QVERIFY(m.saveToDB());
        const auto found = V5TuisongModel::searchSingleWithWhere({"localTime=?", {"1457442301"}});
        QVERIFY(found.has_value());
        const QVariantMap dic = found->getDic();
        // QVariantMap keeps its keys sorted, so the list can be compared in alphabetical order
        // whatever order the columns have.
        QCOMPARE(dic.keys(),
                 QStringList({"demand_id", "image", "isready", "localTime", "time", "title"}));
        for (const char *key : {"demand_id", "title", "image", "time"}) {
            // The type is checked as well because an invalid QVariant also turns into "" with
            // toString().
            QCOMPARE(dic.value(key).typeId(), QMetaType::QString);
            QCOMPARE(dic.value(key).toString(), QString(""));
        }
        QCOMPARE(V5TuisongModel().getDic().value("localTime").toString(), QString(""));
    }

    void pagingAndOrder()
    {
        // Makes rows 1000 to 1009, with demand_id 0 to 9.
        for (int i = 0; i < 10; ++i)
            QVERIFY(message(QString::number(1000 + i), QString::number(i)).saveToDB());
        // The last two arguments are the offset and the count. Descending from 1009, three rows
        // are passed over and the next four are 1006 to 1003.
        QCOMPARE(localTimes(V5TuisongModel::searchWithWhere({}, "localTime desc", 3, 4)),
                 QStringList({"1006", "1005", "1004", "1003"}));
        // An offset of 8 leaves two of the ten rows, and asking for 100 is no error. An offset
        // past the end, as in the next check, gives an empty list.
        QCOMPARE(localTimes(V5TuisongModel::searchWithWhere({}, "localTime ASC", 8, 100)),
                 QStringList({"1008", "1009"}));
        QCOMPARE(V5TuisongModel::searchWithWhere({}, "localTime desc", 20, 5).size(), 0);
        QCOMPARE(V5TuisongModel::searchSingleWithWhere({}, "localTime desc")->localTime,
                 QString("1009"));
        // The pairs are joined with AND. All ten rows have isready 0, so an OR would find ten
        // instead of one.
        QCOMPARE(V5TuisongModel::searchWithWhere(
                     ObjectStore::Clause::equals({{"demand_id", "4"}, {"isready", "0"}}), "", 0, 10)
                     .size(),
                 1);
    }

    void theFeedPageRoundTrips()
    {
        // The page mixes numbers, both kinds of quotes, non-ASCII text and maps with different
        // keys, all of which must survive storage.
        const QVariantList rows {QVariantMap {{"video", "http://127.0.0.1:9/v.mp4"},
                                              {"title", QString::fromUtf8("标题 \"引号\" '单'")},
                                              {"demand_id", "12"},
                                              {"collection_num", 3},
                                              {"duration", 12.5}},
                                 QVariantMap {{"title", "second"}, {"is_like", "0"}}};
        // The whole list is stored as a single row, so two maps count as one saved page. That is
        // why the next save brings the row count to 2, not 3.
        QVERIFY(IndexModel(rows).saveToDB());
        auto found = IndexModel::searchSingleWithWhere({}, {});
        QVERIFY(found.has_value());
        QVariantList back = found->getArr();
        QCOMPARE(back.size(), 2);
        QCOMPARE(back, rows);
        // The caller may change what it reads back.
        QVariantMap first = back.first().toMap();
        first.insert("is_like", "1");
        back[0] = first;
        QCOMPARE(back.first().toMap().value("is_like").toString(), QString("1"));

        // Two saves without deleting leave two rows; deleting with no condition clears all.
        QVERIFY(IndexModel(QVariantList {QVariantMap {{"title", "other"}}}).saveToDB());
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 2);
        QVERIFY(IndexModel::searchSingleWithWhere().has_value());
        QVERIFY(IndexModel::deleteWithWhere());
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 0);
        QVERIFY(!IndexModel::searchSingleWithWhere().has_value());
        QVERIFY(IndexModel().getArr().isEmpty());
    }

    void valuesNeverBecomeQueryText_data()
    {
        QTest::addColumn<QString>("demandId");
        QTest::newRow("quote") << "1' OR '1'='1";
        QTest::newRow("statement") << "1; DROP TABLE V5TuisongModel; --";
        QTest::newRow("double quote") << "x\"y";
        // This value and the question mark look like placeholders themselves. They must be bound
        // as plain text and not be expanded a second time.
        QTest::newRow("percent") << "%@";
        QTest::newRow("question mark") << "?";
        QTest::newRow("chinese") << QString::fromUtf8("视频");
        QTest::newRow("empty") << "";
    }
    void valuesNeverBecomeQueryText()
    {
        QFETCH(QString, demandId);
        // The rows on either side differ in demand_id, so a condition that matches too much or too
        // little shows in the counts.
        QVERIFY(message("1", "plain").saveToDB());
        QVERIFY(message("2", demandId).saveToDB());
        QVERIFY(message("3", "other").saveToDB());
        QVERIFY(V5TuisongModel::updateToDBWithSet("isready =1", {"demand_id =%@", {demandId}}));
        // Three rows were unread and just the middle one may change, which leaves two.
        QCOMPARE(unread(), 2);
        const auto found = V5TuisongModel::searchSingleWithWhere({"demand_id=?", {demandId}});
        QVERIFY(found.has_value());
        QCOMPARE(found->demand_id, demandId);
        QCOMPARE(found->isready, QString("1"));
        // Here the placeholder stands inside quotes. If the value were pasted in, the first data
        // row would read demand_id='1' OR '1'='1' and delete everything. Bound as a value, it
        // removes one row.
        QVERIFY(V5TuisongModel::deleteWithWhere({"demand_id='%@'", {demandId}}));
        QCOMPARE(localTimes(V5TuisongModel::searchWithWhere({}, "localTime", 0, 10)),
                 QStringList({"1", "3"}));
    }

    void columnsAreText()
    {
        // The save makes sure the table exists before a second connection asks for its columns.
        QVERIFY(message("1", "7").saveToDB());
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "PRAGMA table_info(V5TuisongModel)", -1, &stmt, nullptr),
                 SQLITE_OK);
        int columns = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ++columns;
            // Field 2 of each table_info row is the declared type, after the column's position and
            // name.
            QCOMPARE(
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 2))),
                QString("TEXT"));
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        QCOMPARE(columns, 6);
        // A number in a condition compares with the stored text.
        QCOMPARE(V5TuisongModel::searchWithWhere("isready=0", "", 0, 10).size(), 1);
        QCOMPARE(V5TuisongModel::searchWithWhere({"localTime=?", {1}}, "", 0, 10).size(), 1);
    }

    // Bytes are stored as the text they read as: UTF-8 as it stands, anything else as the
    // text with its bad bytes replaced, no bytes at all as NULL.
    void bytesAreStoredAsTheirText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QByteArray("[{\"a\":1}]");
        QTest::newRow("chinese") << QString::fromUtf8("猫🐱").toUtf8();
        // 0xff and 0xfe can't occur in UTF-8, and the final 0xc3 starts a two-byte character that
        // never gets its second byte.
        QTest::newRow("bad bytes") << QByteArray("a\xff\xfe b \xc3");
        // These three bytes would encode U+D800, half of a surrogate pair, which UTF-8 doesn't
        // allow.
        QTest::newRow("lone surrogate encoded") << QByteArray("x\xed\xa0\x80y");
        // Empty and null differ in storage: the first becomes text of length zero, the second
        // NULL.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("null") << QByteArray();
    }
    void bytesAreStoredAsTheirText()
    {
        QFETCH(QByteArray, bytes);
        ObjectStore &store = DBModel::share();
        // No model uses this table, so replaceAll() has to create it in the fresh file before it
        // can write the row.
        const ObjectStore::Table table {"BytesProbe", {}, {"t"}};
        QVERIFY(store.replaceAll(table, {{"t", bytes}}));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *stmt = nullptr;
        QCOMPARE(sqlite3_prepare_v2(db, "SELECT t FROM BytesProbe", -1, &stmt, nullptr), SQLITE_OK);
        QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
        // The type is read ahead of the value because SQLite leaves it undefined once a value has
        // been converted.
        const int type = sqlite3_column_type(stmt, 0);
        // Copies the raw bytes at once, since SQLite's pointer is no longer valid after the next
        // step or finalize.
        const QByteArray stored(static_cast<const char *>(sqlite3_column_blob(stmt, 0)),
                                sqlite3_column_bytes(stmt, 0));
        QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        if (bytes.isNull()) {
            QCOMPARE(type, SQLITE_NULL);
            return;
        }
        QCOMPARE(type, SQLITE_TEXT);
        // Decoding and encoding again gives the expected text: valid UTF-8 is unchanged, while bad
        // input such as 0xff turns into the replacement character, EF BF BD.
        QCOMPARE(stored, QString::fromUtf8(bytes).toUtf8());
    }

    // Each table replaced in turn keeps its own single row.
    void replacingTablesInTurnKeepsEachItsOwn()
    {
        // The two tables differ in name and number of columns and are written alternately, so
        // anything carried over from the previous call would end up in the wrong table.
        ObjectStore &store = DBModel::share();
        const ObjectStore::Table one {"ReplaceOne", {}, {"a"}};
        const ObjectStore::Table two {"ReplaceTwo", {}, {"b", "c"}};
        QVERIFY(store.replaceAll(one, {{"a", "1"}}));
        QVERIFY(store.replaceAll(two, {{"b", "2"}, {"c", "3"}}));
        QVERIFY(store.replaceAll(one, {{"a", "4"}}));
        // c is left out this time. It must read back as null, not as the 3 stored earlier, because
        // the old row is gone and not updated.
        QVERIFY(store.replaceAll(two, {{"b", "5"}}));
        QCOMPARE(store.selectRows(one, {}, {}, 0, 10),
                 QList<QVariantMap>({QVariantMap {{"a", "4"}}}));
        QCOMPARE(store.selectRows(two, {}, {}, 0, 10),
                 QList<QVariantMap>({QVariantMap {{"b", "5"}, {"c", QVariant()}}}));
    }

    void anOlderTableGetsItsMissingColumns()
    {
        // The table is made before the store has opened the file in this test, with just two of
        // the six columns.
        QVERIFY(rawExec("CREATE TABLE V5TuisongModel(localTime TEXT, title TEXT,"
                        " PRIMARY KEY(localTime));"
                        "INSERT INTO V5TuisongModel VALUES('100', 'kept');"));
        // A search alone must cope with the old layout, with no save needed first. The columns the
        // table lacked read as empty text.
        const QList<V5TuisongModel> old = V5TuisongModel::searchWithWhere({}, "", 0, 10);
        QCOMPARE(old.size(), 1);
        QCOMPARE(old.first().title, QString("kept"));
        QCOMPARE(old.first().getDic().value("demand_id").toString(), QString(""));
        QVERIFY(message("200", "7").saveToDB());
        QCOMPARE(localTimes(V5TuisongModel::searchWithWhere({}, "localTime", 0, 10)),
                 QStringList({"100", "200"}));
        // The old row has NULL in isready, and NULL is never equal to 0, so the new message is the
        // only one counted.
        QCOMPARE(unread(), 1);
    }

    void badQueriesFindNothing()
    {
        QVERIFY(message("1", "7").saveToDB());
        // An order that is not a list of columns is refused rather than run.
        QCOMPARE(V5TuisongModel::searchWithWhere({}, "localTime; DROP TABLE V5TuisongModel", 0, 10)
                     .size(),
                 0);
        // A direction and several columns are still accepted, so the refusal above isn't simply a
        // ban on commas or spaces.
        QCOMPARE(V5TuisongModel::searchWithWhere({}, "localTime desc, title", 0, 10).size(), 1);
        // Every placeholder needs its value, and no value may be left over.
        QCOMPARE(V5TuisongModel::searchWithWhere("isready=?", "", 0, 10).size(), 0);
        QCOMPARE(V5TuisongModel::searchWithWhere({"isready='0'", {"x"}}, "", 0, 10).size(), 0);
        // The placeholder rule also holds for the part that sets values, and an update that sets
        // nothing is refused too.
        QVERIFY(!V5TuisongModel::updateToDBWithSet("isready =?", {}));
        QVERIFY(!V5TuisongModel::updateToDBWithSet({}, {}));
        QCOMPARE(V5TuisongModel::searchWithWhere("no_such_column=1", "", 0, 10).size(), 0);
        // The one message is still there and still unread, so none of the refused calls changed
        // the table.
        QCOMPARE(unread(), 1);
    }

    void aCorruptFileFailsQuietly()
    {
        // 10500 bytes without the header SQLite looks for at the start, so the file is recognised
        // as no database at all.
        const QByteArray garbage = QByteArray("this is no database; ").repeated(500);
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
        file.close();

        // Each kind of operation is tried, since any of them may be the first to open the file in
        // a running program.
        QVERIFY(!message("1", "7").saveToDB());
        QCOMPARE(unread(), 0);
        QVERIFY(!V5TuisongModel::searchSingleWithWhere().has_value());
        QVERIFY(!V5TuisongModel::updateToDBWithSet("isready =1", {"localTime=?", {"1"}}));
        QVERIFY(!IndexModel::deleteWithWhere());
        QVERIFY(!IndexModel(QVariantList {1}).saveToDB());
        // The file is left for someone to look at, not overwritten.
        QFile again(dbPath());
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), garbage);
    }

    void aTruncatedFileFailsQuietly()
    {
        // The titles alone take 40,000 bytes, so a third of the file still reaches beyond the
        // bytes overwritten below.
        for (int i = 0; i < 200; ++i)
            QVERIFY(message(QString::number(i), "7", "0", QString(200, 'x')).saveToDB());
        // The store lets go of the file first, so the changes that follow aren't made beneath its
        // open connection.
        DBModel::reload();
        // Moves everything from the write-ahead log into the main file. Without this, deleting the
        // log could take the saved rows with it, and the size check would measure the wrong thing.
        QVERIFY(rawExec("PRAGMA wal_checkpoint(TRUNCATE)"));
        QFile::remove(dbPath() + "-wal");
        QFile::remove(dbPath() + "-shm");
        QFile file(dbPath());
        QVERIFY(file.size() > 8192);
        QVERIFY(file.resize(file.size() / 3));
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        // Besides losing its end, the file gets 4096 bytes of 0xff from offset 4096, so the damage
        // also lies inside the part that remains.
        file.write(QByteArray(4096, '\xff'));
        file.close();
        // Whatever can still be read is read; nothing crashes.
        const int found = int(V5TuisongModel::searchWithWhere({}, "localTime", 0, 500).size());
        QVERIFY(found < 200);
        // The results are ignored because either outcome is acceptable on a damaged file. The
        // calls only have to return.
        message("999", "7").saveToDB();
        unread();
    }

    void aLockedFileFailsQuietlyAndRecovers()
    {
        // Creates the table, which the other connection's INSERT needs.
        QVERIFY(message("1", "7").saveToDB());
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &other), SQLITE_OK);
        // The transaction is left open, so this connection keeps the write lock until the COMMIT
        // below.
        QCOMPARE(sqlite3_exec(other,
                              "BEGIN EXCLUSIVE; INSERT INTO V5TuisongModel(localTime)"
                              " VALUES('9');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!message("2", "7").saveToDB());
        // The save must give up within two seconds and not wait for the lock. The limit is checked
        // only where timings can be relied on.
        if (testsupport::wallTimesHold)
            QVERIFY(timer.elapsed() < 2000);
        unread(); // may read or find nothing, but returns
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
        QVERIFY(message("2", "7").saveToDB());
        // Messages 1 and 2 are unread. The row '9' from the other connection has no isready value
        // and isn't counted.
        QCOMPARE(unread(), 2);
    }

    void anUnusableDocumentsFolderFailsQuietly()
    {
        const QString docs = platform::Paths::home() + "/Documents";
        // A plain file takes the folder's name, so the database can't be opened there and the
        // folder can't be created either.
        QVERIFY(QDir(docs).removeRecursively());
        QFile blocker(docs);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        DBModel::reload();

        QVERIFY(!message("1", "7").saveToDB());
        QCOMPARE(unread(), 0);
        QVERIFY(!IndexModel::searchSingleWithWhere().has_value());

        // Once the folder is back, the next operation opens the store.
        QVERIFY(QFile::remove(docs));
        QVERIFY(QDir().mkpath(docs));
        // No reload comes before this save: the store has to try again by itself after its earlier
        // failures.
        QVERIFY(message("1", "7").saveToDB());
        QCOMPARE(unread(), 1);
    }

    void rowsSurviveARestart()
    {
        QVERIFY(message("1", "7").saveToDB());
        QVERIFY(IndexModel(QVariantList {QVariantMap {{"title", "t"}}}).saveToDB());
        // Stands in for a restart: what is read afterwards must come from the file and not from
        // memory.
        DBModel::reload();
        QCOMPARE(unread(), 1);
        QCOMPARE(IndexModel::searchSingleWithWhere()->getArr().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestObjectStore)
#include "tst_objectstore.moc"
