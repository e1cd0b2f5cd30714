/*
 * Checks the inbox of received messages: adding, listing newest first, counting the unread and
 * marking as read. addMessage takes the sender's fields and an arrival second, and returns the
 * second it really used as text. That second is the localTime of the message, which orders the
 * list and is what markRead takes, while markAllRead goes by demand_id. The tests write through
 * V5MessInbox and look at the outcome through messages and unreadCount.
 */
#include "TestHome.h"

#include "common/DBModel.h"
#include "usercentre/core/V5MessInbox.h"

#include <QtTest>

class TestMessInbox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The rows below count messages exactly, so what an earlier row stored must be gone; the
        // reload comes after the change of home to work on the new one.
        testsupport::useFreshHome();
        DBModel::reload();
    }

    void messagesOfOneSecondAllSurvive()
    {
        const qint64 t = 1700000000;
        QCOMPARE(V5MessInbox::addMessage({{"demand_id", "1"}, {"title", "a"}}, t),
                 QString::number(t));
        // Second t is taken by "a", so the message moves on to t + 1 and does not replace it.
        QCOMPARE(V5MessInbox::addMessage({{"demand_id", "2"}, {"title", "b"}}, t),
                 QString::number(t + 1));
        QCOMPARE(V5MessInbox::addMessage({{"demand_id", "3"}, {"title", "c"}}, t),
                 QString::number(t + 2));
        // A message of the next second still goes after them.
        QCOMPARE(V5MessInbox::addMessage({{"demand_id", "4"}, {"title", "d"}}, t + 1),
                 QString::number(t + 3));
        const QList<V5TuisongModel> list = V5MessInbox::messages();
        QCOMPARE(list.size(), 4);
        QStringList titles;
        for (const V5TuisongModel &m : list)
            titles << m.title;
        // Newest first: the shifted seconds t + 3 down to t give d, c, b, a, so the order of
        // arrival survives the shift.
        QCOMPARE(titles, QStringList({"d", "c", "b", "a"}));
        QCOMPARE(V5MessInbox::unreadCount(), 4);
    }

    void fieldsAreStoredAsText_data()
    {
        QTest::addColumn<QVariantMap>("own");
        QTest::addColumn<QStringList>("expected"); // demand_id, title, image, time
        QTest::newRow("texts") << QVariantMap {{"demand_id", "12"},
                                               {"title", "新视频"},
                                               {"image", "http://127.0.0.1/a.png"},
                                               {"time", "2024-01-01 20:00"}}
                               << QStringList {"12", "新视频", "http://127.0.0.1/a.png",
                                               "2024-01-01 20:00"};
        // Numbers and booleans become their plain text: 3.5 gives "3.5" and true gives "true".
        QTest::newRow("numbers") << QVariantMap {{"demand_id", 12},
                                                 {"title", 3.5},
                                                 {"image", true},
                                                 {"time", qint64(1700000000)}}
                                 << QStringList {"12", "3.5", "true", "1700000000"};
        // A list, a map and a null have no text of their own and are stored as "". The time is
        // left out here, which has to give "" as well.
        QTest::newRow("nested and null") << QVariantMap {{"demand_id", QVariantList {1}},
                                                         {"title", QVariantMap {{"x", 1}}},
                                                         {"image", QVariant()}}
                                         << QStringList {"", "", "", ""};
        QTest::newRow("missing") << QVariantMap() << QStringList {"", "", "", ""};
    }
    void fieldsAreStoredAsText()
    {
        QFETCH(QVariantMap, own);
        QFETCH(QStringList, expected);
        // The arrival second differs from the "time" of the numbers row, 1700000000, so a mix-up
        // of time and localTime would show below.
        QVERIFY(!V5MessInbox::addMessage(own, 1700000100).isEmpty());
        const QList<V5TuisongModel> list = V5MessInbox::messages();
        QCOMPARE(list.size(), 1);
        const QVariantMap dic = list.first().getDic();
        QCOMPARE(dic.value("demand_id").toString(), expected[0]);
        QCOMPARE(dic.value("title").toString(), expected[1]);
        QCOMPARE(dic.value("image").toString(), expected[2]);
        QCOMPARE(dic.value("time").toString(), expected[3]);
        QCOMPARE(dic.value("isready").toString(), QString("0"));
        QCOMPARE(dic.value("localTime").toString(), QString("1700000100"));
    }

    void badgeAndListAreCapped()
    {
        // Each message has a second of its own, so none is shifted and localTime runs from
        // 1700000000 to 1700000209.
        for (int i = 0; i < 210; ++i)
            V5MessInbox::addMessage({{"demand_id", QString::number(i % 7)}}, 1700000000 + i);
        // All 210 are unread, but the badge count stops at 100 while the list goes on to 200.
        QCOMPARE(V5MessInbox::unreadCount(), 100);
        const QList<V5TuisongModel> list = V5MessInbox::messages();
        QCOMPARE(list.size(), 200);
        QCOMPARE(list.first().localTime, QString("1700000209"));
        // 210 messages less the 200 listed drops the ten oldest, ending in 000 to 009.
        QCOMPARE(list.last().localTime, QString("1700000010"));
    }

    void markingRead()
    {
        V5MessInbox::addMessage({{"demand_id", "5"}}, 1700000000);
        V5MessInbox::addMessage({{"demand_id", "6"}}, 1700000001);
        V5MessInbox::addMessage({{"demand_id", "5"}}, 1700000002);
        // The argument is a localTime, not a demand_id: it picks the message of video 6 and leaves
        // the two of video 5 unread.
        V5MessInbox::markRead("1700000001");
        QCOMPARE(V5MessInbox::unreadCount(), 2);
        // Every stored message of the video, not only one.
        V5MessInbox::markAllRead("5");
        // Both messages of video 5 are read now and that of video 6 was before, so nothing is left
        // to count.
        QCOMPARE(V5MessInbox::unreadCount(), 0);
    }

    void hostileIdsStayValues_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("quote") << "5' OR '1'='1";
        QTest::newRow("statement") << "5; DROP TABLE V5TuisongModel; --";
        QTest::newRow("placeholder") << "?";
        QTest::newRow("format") << "%@";
        // An empty id is a value like the others: it must match the message with the empty
        // demand_id and not act as "no filter".
        QTest::newRow("empty") << "";
    }
    void hostileIdsStayValues()
    {
        QFETCH(QString, id);
        V5MessInbox::addMessage({{"demand_id", id}}, 1700000000);
        V5MessInbox::addMessage({{"demand_id", "other"}}, 1700000001);
        V5MessInbox::markAllRead(id);
        const QList<V5TuisongModel> list = V5MessInbox::messages();
        // Two rows also show that the table is still there after the "statement" id.
        QCOMPARE(list.size(), 2);
        // The list is newest first, so the message stored first, with the id under test, is at
        // index 1.
        QCOMPARE(list[1].demand_id, id);
        QCOMPARE(list[1].isready, QString("1"));
        QCOMPARE(list[0].isready, QString("0"));
        QCOMPARE(V5MessInbox::unreadCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMessInbox)
#include "tst_messinbox.moc"
