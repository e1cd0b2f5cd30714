/*
 * Checks how FirstPageStore keeps the first page of a list in the database as JSON text and gives
 * it back. One group of tests compares its own JSON writer with Qt's; the others save pages, load
 * them and count the rows left in the table. load() returns an optional, and the tests tell no
 * page at all apart from a stored page that is empty. The last test covers two lists that share
 * one stored row, where a key name decides which entries belong to the caller.
 */
#include "TestHome.h"

#include "common/DBModel.h"
#include "common/FirstPageStore.h"
#include "common/IndexModel.h"

#include <QJsonDocument>
#include <QtTest>

class TestFirstPageStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        // Has to follow useFreshHome(), so that the shared database is loaded from the new home
        // and not left with the rows of the test before.
        DBModel::reload();
    }

    void jsonTextReadsBackEqual_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::newRow("video rows") << QVariantList {
            QVariantMap {{"title", "夜里的猫"}, {"duration", 185}, {"is_like", 1}},
            QVariantMap {
                {"title", "第二个"}, {"click_like_num", "12"}, {"image", "http://a/b.jpg"}}};
        // Covers the characters that JSON has to escape. The nul is added as a QChar because
        // inside the literal it would end the text.
        QTest::newRow("escapes") << QVariantList {
            QVariantMap {{"t",
                          QString("quote \" back \\ slash / nl \n cr \r tab \t bell \x07 nul ")
                              + QChar(0) + QString(" end")}}};
        // 1 << 52 is 4503599627370496, which a double still holds exactly, so reading it back as a
        // JSON number loses nothing.
        QTest::newRow("numbers") << QVariantList {
            QVariantMap {{"i", -42}, {"big", qlonglong(1) << 52}, {"d", 0.1}, {"e", 1.5e-7}}};
        QTest::newRow("nested and empty")
            << QVariantList {QVariantMap {{"list", QVariantList {1, "a", QVariantMap {}}},
                                          {"map", QVariantMap {{"k", QVariantList {}}}},
                                          {"none", QVariant()},
                                          {"yes", true},
                                          {"no", false}}};
        // The second character lies beyond 16 bits and takes a surrogate pair in a QString, so the
        // writer has to join two units into one character.
        QTest::newRow("emoji and wide") << QVariantList {QVariantMap {{"t", "猫🐱\u2028x"}}};
        QTest::newRow("empty") << QVariantList {};
        // Texts that begin plain and turn wide, escaped or broken part way.
        QTest::newRow("plain then other")
            << QVariantList {QVariantMap {{"http://a/b?c=1", "http://a/猫"},
                                          {"k", QString("abc\"def")},
                                          {"n", QString("abc\ndef")},
                                          {"long", QString(300, 'x') + "夜" + QString(300, 'y')}}};
    }

    // A lone surrogate is no character: it is written as the replacement character.
    void jsonTextReplacesALoneSurrogate()
    {
        // 0xd800 is the first half of a pair, but "c" follows where the second half should be.
        const QVariantList list {QVariantMap {{"t", QString("ab") + QChar(0xd800) + "c"}}};
        // Compares the exact bytes, so this also fixes the compact form without blanks. The "c"
        // must survive and not be swallowed as part of the broken pair.
        QCOMPARE(FirstPageStore::jsonText(list), QString("[{\"t\":\"ab\ufffdc\"}]").toUtf8());
    }

    void jsonTextReadsBackEqual()
    {
        QFETCH(QVariantList, list);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(FirstPageStore::jsonText(list), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        // The same as Qt's own writer would give back.
        QCOMPARE(doc.array().toVariantList(),
                 QJsonDocument::fromVariant(list).array().toVariantList());
    }

    void savedPageComesBackAndReplacesTheLast()
    {
        // Before the first save there is no value at all. After the empty save at the end of this
        // test there is one, an empty list.
        QVERIFY(!FirstPageStore::indexModel().load());
        const QVariantList first {QVariantMap {{"demand_id", "1"}},
                                  QVariantMap {{"demand_id", "2"}}};
        FirstPageStore::indexModel().save(first);
        QCOMPARE(*FirstPageStore::indexModel().load(), first);

        const QVariantList second {QVariantMap {{"demand_id", "3"}, {"is_like", 1}}};
        FirstPageStore::indexModel().save(second);
        QCOMPARE(*FirstPageStore::indexModel().load(), second);
        // One row although two pages were saved: save() replaces the stored row instead of adding
        // another.
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);

        // What the model itself reads is the same list.
        QCOMPARE(IndexModel::searchSingleWithWhere()->getArr(), second);

        FirstPageStore::indexModel().save({});
        QCOMPARE(*FirstPageStore::indexModel().load(), QVariantList());
    }

    void aTableOfSeveralRowsEndsWithOne()
    {
        // Another writer that saved twice without deleting leaves two rows.
        IndexModel(QVariantList {QVariantMap {{"demand_id", "a"}}}).saveToDB();
        // saveToDB() just adds a row, which is how the table comes to hold two.
        IndexModel(QVariantList {QVariantMap {{"demand_id", "b"}}}).saveToDB();
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 2);
        const QVariantList page {QVariantMap {{"demand_id", "7"}}};
        // One save has to clear both old rows, not just the first, or load() could find an old
        // page.
        FirstPageStore::indexModel().save(page);
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);
        QCOMPARE(*FirstPageStore::indexModel().load(), page);

        // What another screen stores in the same table is replaced the same way.
        IndexModel::deleteWithWhere();
        IndexModel(QVariantList {QVariantMap {{"demand_id", "pick"}}}).saveToDB();
        FirstPageStore::indexModel().save(page);
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);
        QCOMPARE(*FirstPageStore::indexModel().load(), page);
    }

    void eachListKeepsItsOwnPage()
    {
        // A list with a table of its own: its page and the home feed's never mix.
        const FirstPageStore other(&DBModel::share,
                                   {QStringLiteral("OtherListPage"), QString(), {"rows"}},
                                   QStringLiteral("rows"));
        // The new table has no row yet, so this must give no page rather than fail.
        QVERIFY(!other.load());
        const QVariantList feed {QVariantMap {{"demand_id", "1"}}};
        const QVariantList list {QVariantMap {{"live_id", "9"}}, QVariantMap {{"live_id", "8"}}};
        FirstPageStore::indexModel().save(feed);
        other.save(list);
        // The second save of the same page must not add a row; the count below expects 1.
        other.save(list);
        QCOMPARE(*other.load(), list);
        QCOMPARE(*FirstPageStore::indexModel().load(), feed);
        QCOMPARE(DBModel::share()
                     .selectRows({"OtherListPage", QString(), {"rows"}}, {}, {}, 0, 5)
                     .size(),
                 1);

        // Text that is not a list is no stored page.
        DBModel::share().updateRows({"OtherListPage", QString(), {"rows"}},
                                    ObjectStore::Clause("rows = ?", {"{not json"}), {});
        // Text that does not parse gives no value, the same answer as for a list that was never
        // saved.
        QVERIFY(!other.load());
    }

    // The feed and the home tab's picks share one stored row; each list takes only rows of
    // its own kind, and one odd row costs only itself.
    void rowsOfAnotherKindAreLeftOut_data()
    {
        QTest::addColumn<QVariantList>("saved");
        QTest::addColumn<bool>("writtenDirectly");
        // An invalid QVariant stands for no page at all, while a valid one with an empty list
        // stands for a page without entries.
        QTest::addColumn<QVariant>("expected");

        const QVariantMap pick1 {{"style_id", "1"}, {"title", "a"}};
        // The id is a number here and a text in pick1; both kinds count as an id.
        const QVariantMap pick2 {{"style_id", 2}, {"title", "b"}};
        const QVariantMap noId {{"title", "no id"}};
        const QVariantMap video {{"video", "http://v/1.mp4"}, {"demand_id", "9"}};
        QTest::newRow("one pick without id")
            << QVariantList {pick1, noId, pick2} << false << QVariant(QVariantList {pick1, pick2});
        // Stored that way before: read back without it.
        QTest::newRow("stored with a pick without id")
            << QVariantList {noId, pick1, pick2} << true << QVariant(QVariantList {pick1, pick2});
        // No entry has a style_id, so the row belongs to the feed, and the picks get no page
        // instead of an empty one.
        QTest::newRow("the feed's videos") << QVariantList {video} << true << QVariant();
        QTest::newRow("empty page") << QVariantList {} << false << QVariant(QVariantList {});
        // Here the page is saved through the picks' own store, so it counts as theirs and comes
        // back empty. The plain text "x" is no map and is dropped as well.
        QTest::newRow("no pick has an id")
            << QVariantList {noId, QString("x")} << false << QVariant(QVariantList {});
    }
    void rowsOfAnotherKindAreLeftOut()
    {
        QFETCH(QVariantList, saved);
        QFETCH(bool, writtenDirectly);
        QFETCH(QVariant, expected);
        // The key makes this store take just the entries that have a style_id. The store without a
        // key, used below, writes to the same row and keeps everything.
        const FirstPageStore picks = FirstPageStore::indexModel(QStringLiteral("style_id"));
        // Writing without the key leaves the odd entries in the row, so load() has to drop them.
        // Otherwise the picks save the page themselves, and save() must report success even when
        // entries are left out.
        if (writtenDirectly)
            FirstPageStore::indexModel().save(saved);
        else
            QVERIFY(picks.save(saved));
        const std::optional<QVariantList> loaded = picks.load();
        // Asks first whether there is a page at all, since reading an empty optional is not
        // allowed.
        QCOMPARE(loaded.has_value(), expected.isValid());
        if (loaded)
            QCOMPARE(*loaded, expected.toList());
    }
};

QTEST_GUILESS_MAIN(TestFirstPageStore)
#include "tst_firstpagestore.moc"
