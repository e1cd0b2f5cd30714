/*
 * Checks how the tab models are stored, using both the models' own calls and a separate SQLite
 * connection to the same file. The raw connection reads the table layout, plants damaged rows,
 * adds a trigger and holds a lock, which the model calls offer no way to do. A fresh home before a
 * test or data row means that no rows carry over, so a test that needs a table saves a model
 * first. The later tests cover replacing by key, reading back, falling back to defaults and the
 * single-row banner store.
 */
#include "TestHome.h"

#include "common/DBModel.h"
#include "common/ObjectStore.h"
#include "platform/core/Paths.h"
#include "tabbar/content/core/FenleiModel.h"
#include "tabbar/content/core/LunboModel.h"
#include "tabbar/content/core/PushMessage.h"
#include "tabbar/content/core/PushModel.h"
#include "tabbar/content/core/TuijianModel.h"
#include "tabbar/content/core/UserModel.h"
#include "tabbar/content/core/ZhuboModel.h"
#include "tabbar/content/core/tavijinxingshiModel.h"

#include <QtTest>
#include <sqlite3.h>

namespace {

// Worked out again on every call, as the documents folder may differ after init has set up a fresh
// home.
QString dbPath()
{
    return platform::Paths::documents() + "/velmora.db";
}

// The columns of a table as the file holds them, in order.
QStringList fileColumns(const QString &table)
{
    QStringList names;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open(dbPath().toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, QString("PRAGMA table_info(\"%1\")").arg(table).toUtf8(), -1,
                              &stmt, nullptr)
            == SQLITE_OK) {
        // Column 1 of table_info is the column's name. SQLite's text pointer is valid only until
        // the next step, so it is copied into a QString at once.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            names << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
    }
    // The statement has to be finalized before the close, which would otherwise report busy and
    // leave the connection open. Both calls accept null, so the failed paths need no branch of
    // their own.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return names;
}

QString primaryKeyOf(const QString &table)
{
    QString key;
    sqlite3 *db = nullptr;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_open(dbPath().toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_prepare_v2(db, QString("PRAGMA table_info(\"%1\")").arg(table).toUtf8(), -1,
                              &stmt, nullptr)
            == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Column 5 of table_info is 0 for a column outside the primary key and otherwise its
            // place in the key, counted from 1. A table without a key leaves the result empty,
            // which is what the rows with "" as their key expect.
            if (sqlite3_column_int(stmt, 5) > 0)
                key = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)));
        }
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return key;
}

// Takes several statements separated by semicolons. SQLite stops at the first that fails, and
// those before it stay done unless the SQL opened a transaction itself.
bool rawExec(const QString &sql)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(dbPath().toUtf8().constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// Counts the models that an unfiltered search builds, not the result of an SQL COUNT. keyReplaces
// expects 2 from it, so the zeros must not act as a limit of no rows.
template<class M> int rowCount()
{
    return int(M::searchWithWhere({}, {}, 0, 0).size());
}

} // namespace

class TestTabbarModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { testsupport::useFreshHome(); }

    void tablesAndColumns_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("columns");
        // A data table cannot carry a type, so this number picks the model in the switch of
        // tablesAndColumns. A new row needs a case with the same number.
        QTest::addColumn<int>("which");
        QTest::newRow("ZhuboModel") << "ZhuboModel"
                                    << "programid"
                                    << QStringList {"anchor",
                                                    "anchorname",
                                                    "anchorpic",
                                                    "typeName",
                                                    "type",
                                                    "name",
                                                    "The_blue",
                                                    "The_red",
                                                    "talk_count_blue",
                                                    "talk_count_red",
                                                    "talk_count",
                                                    "programid",
                                                    "pic",
                                                    "MP3",
                                                    "time",
                                                    "text",
                                                    "dateTime"}
                                    << 0;
        QTest::newRow("PushModel")
            << "PushModel"
            << "time" << QStringList {"userpic",    "nickname", "programid", "text",  "programname",
                                      "time",       "comid",    "userid",    "mp3",   "reid",
                                      "renickname", "type",     "usergroup", "isread"}
            << 1;
        // The table name need not be the class name: FenleiModel is kept in PlayKindProgram, and
        // UserModel in loginInfo.
        QTest::newRow("FenleiModel")
            << "PlayKindProgram"
            << "" << QStringList {"programkindArray", "programkindSelect"} << 2;
        QTest::newRow("tavijinxingshiModel") << "tavijinxingshiprogram"
                                             << "" << QStringList {"shouyeDic"} << 3;
        QTest::newRow("PushMessage")
            << "PushMessage"
            << "messageinfo" << QStringList {"messageinfo", "messagetime", "messagetitle"} << 4;
        QTest::newRow("UserModel")
            << "loginInfo"
            << "deviceId"
            << QStringList {"tel",          "pwd",      "otherName", "otherNickName", "otherId",
                            "isPhoneLogin", "deviceId", "uid",       "isHost"}
            << 5;
        QTest::newRow("TuijianModel")
            << "TuijianModel"
            << "userid" << QStringList {"userid",   "nickname", "catid",     "catname", "userpic",
                                        "is_voice", "voice",    "voicetime", "gzcount", "time"}
            << 6;
        QTest::newRow("LunboModel") << "LunboModel"
                                    << "" << QStringList {"luboArr"} << 7;
    }

    // A fresh model saved once makes its table with the declared columns, in order.
    void tablesAndColumns()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QStringList, columns);
        QFETCH(int, which);
        // Starts false, so a number without a case fails at the check after the switch instead of
        // passing unsaved.
        bool saved = false;
        switch (which) {
        case 0:
            saved = ZhuboModel().saveToDB();
            break;
        case 1:
            saved = PushModel().saveToDB();
            break;
        case 2:
            saved = FenleiModel().saveToDB();
            break;
        case 3:
            saved = tavijinxingshiModel().saveToDB();
            break;
        case 4:
            saved = PushMessage().saveToDB();
            break;
        case 5:
            saved = UserModel().saveToDB();
            break;
        case 6:
            saved = TuijianModel().saveToDB();
            break;
        case 7:
            saved = LunboModel().saveToDB();
            break;
        }
        QVERIFY(saved);
        // The lists are compared in order, so moving a column fails here just as a missing one
        // does.
        QCOMPARE(fileColumns(table), columns);
        QCOMPARE(primaryKeyOf(table), key);
    }

    void defaults()
    {
        const FenleiModel fenlei;
        QCOMPARE(fenlei.programkindSelect, -1);
        QVERIFY(fenlei.programkindArray.isEmpty());

        const UserModel user;
        QVERIFY(user.isPhoneLogin);
        for (const QString &text : {user.tel, user.pwd, user.otherName, user.otherNickName,
                                    user.otherId, user.deviceId, user.uid, user.isHost}) {
            // A null QString compares equal to an empty one, so only isNull shows that the fields
            // start as real empty strings.
            QVERIFY(!text.isNull());
            QVERIFY(text.isEmpty());
        }
        QVERIFY(tavijinxingshiModel().getDic().isEmpty());
        const ZhuboModel zhubo;
        QVERIFY(!zhubo.dateTime.isNull() && zhubo.dateTime.isEmpty());
        QVERIFY(!PushMessage().messagetitle.isNull());
    }

    void pushModelDictionary()
    {
        // Twelve of the table's fourteen columns: userid and mp3 are stored but left out of the
        // dictionary.
        const QStringList keys {"userpic",    "nickname", "programid", "programname",
                                "text",       "time",     "comid",     "reid",
                                "renickname", "type",     "usergroup", "isread"};
        PushModel fresh;
        const QVariantMap dic = fresh.getDic();
        // With the size fixed at 12 and the listed keys all found below, no further key can be
        // present.
        QCOMPARE(QStringList(dic.keys()).size(), 12);
        for (const QString &key : keys) {
            QVERIFY2(dic.contains(key), qPrintable(key));
            // A missing or invalid value would also turn into an empty string; the type check
            // shows that a string is really there.
            QCOMPARE(dic.value(key).typeId(), QMetaType::QString);
            QCOMPARE(dic.value(key).toString(), QString(""));
        }
        PushModel onlyUser;
        onlyUser.userid = "42";
        onlyUser.mp3 = "a.mp3";
        // Setting just the two left-out fields must give the same dictionary as an untouched
        // model.
        QCOMPARE(onlyUser.getDic(), dic);
        onlyUser.nickname = QString();
        onlyUser.reid = "7";
        QCOMPARE(onlyUser.getDic().value("nickname").toString(), QString(""));
        QCOMPARE(onlyUser.getDic().value("reid").toString(), QString("7"));
    }

    void tuijianDictionary()
    {
        TuijianModel model;
        model.nickname = QString();
        model.userid = "9";
        const QVariantMap dic = model.getDic();
        // One entry for each of the table's ten columns, userid included, unlike the dictionary of
        // PushModel.
        QCOMPARE(dic.size(), 10);
        QVERIFY(dic.value("nickname").isValid());
        QCOMPARE(dic.value("nickname").toString(), QString(""));
        // The comparison above would accept a null string too, so a null nickname is checked
        // separately to come out as empty but not null.
        QVERIFY(!dic.value("nickname").toString().isNull());
        QCOMPARE(dic.value("userid").toString(), QString("9"));
    }

    // Saving twice under one key keeps one row, the later one.
    void keyReplaces()
    {
        PushMessage first;
        first.messageinfo = "m1";
        first.messagetitle = "old";
        QVERIFY(first.saveToDB());
        // The copy keeps messageinfo, the primary key, so this save has to overwrite the row m1.
        // With m2 added the table holds two rows, not three.
        PushMessage second = first;
        second.messagetitle = "new";
        QVERIFY(second.saveToDB());
        PushMessage other;
        other.messageinfo = "m2";
        QVERIFY(other.saveToDB());
        QCOMPARE(rowCount<PushMessage>(), 2);
        const auto found = PushMessage::searchSingleWithWhere(
            ObjectStore::Clause("messageinfo = ?", {QString("m1")}));
        QVERIFY(found);
        QCOMPARE(found->messagetitle, QString("new"));
    }

    // Numbers, flags, lists and dictionaries come back as they went in.
    void roundTrips()
    {
        FenleiModel fenlei;
        // A map and a bare string side by side, to show that the list's elements may differ in
        // kind and that "3" stays text.
        fenlei.programkindArray = {QVariantMap {{"id", "3"}, {"name", "电影"}}, QString("x")};
        fenlei.programkindSelect = 2;
        QVERIFY(fenlei.saveToDB());
        const auto fenleiBack = FenleiModel::searchSingleWithWhere();
        QVERIFY(fenleiBack);
        QCOMPARE(fenleiBack->programkindArray, fenlei.programkindArray);
        QCOMPARE(fenleiBack->programkindSelect, 2);

        UserModel user;
        user.deviceId = "dev";
        // The default is true, so reading false back proves that the stored value was used. The
        // selection of 2 above does the same against its default of -1.
        user.isPhoneLogin = false;
        QVERIFY(user.saveToDB());
        const auto userBack = UserModel::searchSingleWithWhere();
        QVERIFY(userBack);
        QCOMPARE(userBack->isPhoneLogin, false);
        QCOMPARE(userBack->deviceId, QString("dev"));

        const tavijinxingshiModel home(QVariantMap {{"live", QVariantList {1, 2}}, {"t", "a"}});
        QCOMPARE(home.getDic().value("t").toString(), QString("a"));
        QVERIFY(home.saveToDB());
        // QVariant compares numbers by value, so the 1 and 2 in the list match whatever number
        // type they are read back as.
        QCOMPARE(tavijinxingshiModel::searchSingleWithWhere()->getDic(), home.getDic());
    }

    // Rows written by something else: corrupt JSON, the wrong container, no number.
    void corruptRowsGiveDefaults()
    {
        // These saves create the tables that the raw SQL then changes.
        QVERIFY(FenleiModel().saveToDB());
        QVERIFY(tavijinxingshiModel().saveToDB());
        QVERIFY(UserModel().saveToDB());
        QVERIFY(
            rawExec("DELETE FROM PlayKindProgram; INSERT INTO PlayKindProgram VALUES('{\"a\":1}', "
                    "'many'); DELETE FROM tavijinxingshiprogram; INSERT INTO "
                    "tavijinxingshiprogram VALUES('[1,2'); UPDATE loginInfo SET "
                    "isPhoneLogin='yes'"));
        const auto fenlei = FenleiModel::searchSingleWithWhere();
        QVERIFY(fenlei);
        // The values went in by column order: an object where the list belongs, and a word where
        // the number belongs. The row is still found, and its two fields fall back separately.
        QVERIFY(fenlei->programkindArray.isEmpty());
        QCOMPARE(fenlei->programkindSelect, -1);
        QVERIFY(tavijinxingshiModel::searchSingleWithWhere()->getDic().isEmpty());
        // True because that is the default, not because "yes" is read as a flag.
        QCOMPARE(UserModel::searchSingleWithWhere()->isPhoneLogin, true);
    }

    void lunboKeepsOneRow()
    {
        const QVariantList first {QVariantMap {{"image", "a"}, {"demand_id", "1"}}};
        const QVariantList second {QVariantMap {{"image", "b"}, {"demand_id", "2"}},
                                   QVariantMap {{"image", "c"}, {"demand_id", "3"}}};
        // Before the first save there is no list at all, which storedList keeps apart from a
        // stored empty list.
        QVERIFY(!LunboModel::storedList());
        QVERIFY(LunboModel::saveList(first));
        QVERIFY(LunboModel::saveList(second));
        // The second save holds two banners but still makes one row, as the whole list is kept in
        // the single column luboArr.
        QCOMPARE(rowCount<LunboModel>(), 1);
        QCOMPARE(LunboModel::storedList().value(), second);
        // Saving an empty list stores it as a value; it does not clear the table back to the state
        // before the first save.
        QVERIFY(LunboModel::saveList({}));
        QCOMPARE(LunboModel::storedList().value(), QVariantList());

        QVERIFY(rawExec("UPDATE LunboModel SET luboArr='{\"image\":\"a\"}'"));
        // Valid JSON of the wrong kind, an object where a list belongs, counts as nothing stored.
        // The cut-off text below has the same result.
        QVERIFY(!LunboModel::storedList());
        QVERIFY(rawExec("UPDATE LunboModel SET luboArr='[{\"image\"'"));
        QVERIFY(!LunboModel::storedList());
    }

    // The replacing save is one transaction: when the insert cannot be written the old row
    // stays, and a writer holding the file leaves everything as it was.
    void replaceAllIsAtomic()
    {
        const QVariantList kept {QVariantMap {{"image", "kept"}}};
        QVERIFY(LunboModel::saveList(kept));
        // A trigger that refuses every insert makes the second step fail after the delete.
        QVERIFY(rawExec("CREATE TRIGGER refuse BEFORE INSERT ON LunboModel BEGIN SELECT "
                        "RAISE(ABORT, 'no'); END"));
        // RAISE(ABORT) undoes only the failing insert and leaves the transaction open, so the old
        // row returns only if saveList rolls back its delete as well.
        QVERIFY(!LunboModel::saveList({QVariantMap {{"image", "lost"}}}));
        QCOMPARE(rowCount<LunboModel>(), 1);
        QCOMPARE(LunboModel::storedList().value(), kept);
        QVERIFY(rawExec("DROP TRIGGER refuse"));

        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(dbPath().toUtf8().constData(), &db), SQLITE_OK);
        // A second connection takes the exclusive lock, so the save cannot write and has to return
        // false rather than wait for ever.
        QCOMPARE(sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        QVERIFY(!LunboModel::saveList({QVariantMap {{"image", "blocked"}}}));
        // The lock has to be released before the store is read again, since an exclusive
        // transaction can shut out readers too.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(LunboModel::storedList().value(), kept);
        // A normal save has to work again, which shows that neither failure left a transaction
        // open. Even an empty list takes one row.
        QVERIFY(LunboModel::saveList({}));
        QCOMPARE(rowCount<LunboModel>(), 1);
    }
};

// The models need no window, so the test runs with a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestTabbarModels)
#include "tst_tabbarmodels.moc"
