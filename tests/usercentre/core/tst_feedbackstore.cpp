/*
 * Checks that feedback messages are stored, kept apart by user and read back in order. The tests
 * write through V5MessModel::saveToDB or FeedbackStore::add and then read with a model search or
 * FeedbackStore::conversation. The time of a message is also its storage key, so add has to move a
 * message to another second when its own is taken. Times are passed in as numbers, so no result
 * depends on the real clock.
 */
#include "TestHome.h"

#include "common/DBModel.h"
#include "common/ObjectStore.h"
#include "common/V5MessModel.h"
#include "usercentre/core/FeedbackStore.h"

#include <QtTest>

namespace {

QStringList contents(const QList<V5MessModel> &list)
{
    QStringList out;
    for (const V5MessModel &m : list)
        out << m.content;
    return out;
}

} // namespace

class TestFeedbackStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // QtTest runs init before each test function and each data row. The home is changed first,
        // so that the reload finds the new one.
        testsupport::useFreshHome();
        DBModel::reload();
    }

    void aNewModelIsEmptyAndReadsBackWhole()
    {
        const V5MessModel blank;
        QCOMPARE(blank.getDic(), QVariantMap({{"userid", ""}, {"time", ""}, {"content", ""}}));
        // QCOMPARE takes a null QString and "" as equal, so the map above can't tell them apart.
        QVERIFY(!blank.userid.isNull());

        V5MessModel m;
        m.userid = "42";
        m.content = "第一行\n第二行 \t😀";
        m.time = "1700000000";
        QVERIFY(m.saveToDB());
        const auto back = V5MessModel::searchSingleWithWhere({"time = ?", {"1700000000"}});
        QVERIFY(back.has_value());
        QCOMPARE(back->getDic(), m.getDic());
        // Replace semantics on the key.
        m.content = "换了";
        QVERIFY(m.saveToDB());
        // Both saves carry time 1700000000, so one row is left where a plain insert would give
        // two.
        QCOMPARE(V5MessModel::searchWithWhere({}, "time desc", 0, 10).size(), 1);
    }

    void theConversationIsTheNewestHundredOfTheUserOldestFirst()
    {
        const qint64 t = 1'700'000'000;
        for (int i = 0; i < 105; ++i)
            QVERIFY(FeedbackStore::add("7", QString("m%1").arg(i), t + i).has_value());
        // Newer than everything of user 7: a limit applied before the user filter would return 99
        // messages instead of 100.
        QVERIFY(FeedbackStore::add("8", "other user", t + 200).has_value());

        const QList<V5MessModel> list = FeedbackStore::conversation("7");
        QCOMPARE(list.size(), 100);
        // 105 messages, m0 to m104, less the five oldest leaves m5 to m104.
        QCOMPARE(list.first().content, QString("m5"));
        QCOMPARE(list.last().content, QString("m104"));
        QCOMPARE(contents(FeedbackStore::conversation("8")), QStringList {"other user"});
        QVERIFY(FeedbackStore::conversation("9").isEmpty());
    }

    void theUserIdIsAValueNeverQueryText_data()
    {
        QTest::addColumn<QString>("userId");
        // Pasted into the query text, this id would match the rows of user 7 and everybody else.
        QTest::newRow("quote") << "7' OR '1'='1";
        QTest::newRow("comment") << "7'--";
        QTest::newRow("placeholder") << "%@";
        QTest::newRow("question mark") << "?";
    }
    void theUserIdIsAValueNeverQueryText()
    {
        QFETCH(QString, userId);
        QVERIFY(FeedbackStore::add("7", "seven's", 1'700'000'000).has_value());
        QVERIFY(FeedbackStore::add(userId, "odd", 1'700'000'001).has_value());
        QCOMPARE(contents(FeedbackStore::conversation(userId)), QStringList {"odd"});
        QCOMPARE(contents(FeedbackStore::conversation("7")), QStringList {"seven's"});
    }

    void messagesOfOneSecondAreAllKeptInOrder()
    {
        const qint64 t = 1'700'000'000;
        QCOMPARE(FeedbackStore::add("7", "a", t)->time, QString::number(t));
        QCOMPARE(FeedbackStore::add("7", "b", t)->time, QString::number(t + 1));
        // Seconds are shared between users: t and t + 1 belong to user 7, so user 8 gets t + 2.
        QCOMPARE(FeedbackStore::add("8", "c", t)->time, QString::number(t + 2));
        // The next real second is taken by now: it still goes after the others.
        QCOMPARE(FeedbackStore::add("7", "d", t + 1)->time, QString::number(t + 3));
        // A free second later on is used as it is.
        QCOMPARE(FeedbackStore::add("7", "e", t + 10)->time, QString::number(t + 10));
        QCOMPARE(contents(FeedbackStore::conversation("7")), QStringList({"a", "b", "d", "e"}));
    }

    void aStoreThatCannotBeWrittenReportsNothingStored()
    {
        const QString db = DBModel::share().path();
        DBModel::share().close();
        QFile::remove(db);
        // With a folder at that path the database can't be created anew when the store opens it
        // again.
        QVERIFY(QDir().mkpath(db)); // a folder where the file should be
        QVERIFY(!FeedbackStore::add("7", "lost", 1'700'000'000).has_value());
        QVERIFY(FeedbackStore::conversation("7").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFeedbackStore)
#include "tst_feedbackstore.moc"
