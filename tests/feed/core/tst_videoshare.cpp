/*
 * Checks how VideoShare builds a share link, which share targets it offers and what each target
 * posts. Most checks are table driven: a function ending in _data fills rows, and Qt runs the
 * function of the same stem once per row, fetching columns by name and type. The numeric tags 4001
 * to 4004 tie the tables together, because the visible list, the post, the toast and the log are
 * all looked up by tag.
 */
#include "TestHome.h"

#include "feed/core/VideoShare.h"

#include <QtTest>

class TestVideoShare : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::useFreshHome(); }

    void shareLink_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("demand");
        QTest::addColumn<QString>("query");
        QTest::newRow("user 5, video 9") << "5"
                                         << "9"
                                         << "user_id=5&demand_id=9&type=2";
        QTest::newRow("guest") << "0"
                               << "31"
                               << "user_id=0&demand_id=31&type=2";
        // Placeholders inside values are kept as they are, never filled twice.
        QTest::newRow("odd values") << "%2"
                                    << "a&b"
                                    << "user_id=%2&demand_id=a&b&type=2";
    }

    void shareLink()
    {
        QFETCH(QString, user);
        QFETCH(QString, demand);
        QFETCH(QString, query);
        const QString link = VideoShare::shareLink("http://site.example/", user, demand);
        const QString prefix = "http://site.example/Share/index/?data=";
        QVERIFY(link.startsWith(prefix));
        // Decoding first makes a wrong query readable in the failure message. The comparison with
        // the encoded form below then fixes the exact base64 text, including its alphabet and
        // padding.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(link.mid(prefix.size()).toLatin1())),
                 query);
        QCOMPARE(link.mid(prefix.size()), QString::fromLatin1(query.toUtf8().toBase64()));
    }

    void visibleTargets_data()
    {
        QTest::addColumn<bool>("chat");
        QTest::addColumn<bool>("messenger");
        QTest::addColumn<QList<int>>("tags");
        // Tag 4003 is in every row, 4001 and 4002 need chat, and 4004 needs messenger. The list
        // comparison also fixes the ascending order.
        QTest::newRow("both") << true << true << QList<int> {4001, 4002, 4003, 4004};
        QTest::newRow("chat only") << true << false << QList<int> {4001, 4002, 4003};
        QTest::newRow("messenger only") << false << true << QList<int> {4003, 4004};
        QTest::newRow("neither") << false << false << QList<int> {4003};
    }

    void visibleTargets()
    {
        QFETCH(bool, chat);
        QFETCH(bool, messenger);
        QFETCH(QList<int>, tags);
        QCOMPARE(VideoShare::visibleTags(chat, messenger), tags);
    }

    void posts_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("setsTitle");
        QTest::addColumn<bool>("toast");
        QTest::addColumn<bool>("log");
        // The chat and messenger rows share this text, which holds neither the title nor the link.
        // The moments row expects the title alone, and the microblog row expects both inside one
        // sentence.
        const QString invite = "我在【Velmora】发现了一个有趣的视频，一起来看～";
        QTest::newRow("chat") << 4001 << "wxsession" << invite << true << true << false;
        QTest::newRow("moments") << 4002 << "wxtimeline"
                                 << "猫的一天" << false << true << false;
        QTest::newRow("microblog") << 4003 << "sina"
                                   << "我在【Velmora】发现了一个有趣的视频:猫的一天 L @Velmora公社"
                                   << false << true << true;
        QTest::newRow("messenger") << 4004 << "qq" << invite << true << false << true;
    }

    void posts()
    {
        QFETCH(int, tag);
        QFETCH(QString, platform);
        QFETCH(QString, text);
        QFETCH(bool, setsTitle);
        QFETCH(bool, toast);
        QFETCH(bool, log);
        const auto post = VideoShare::postFor(tag, "猫的一天", "L");
        // Stops the row here when no post comes back, since the lines below dereference it.
        QVERIFY(post);
        QCOMPARE(post->platform, platform);
        QCOMPARE(post->text, text);
        QCOMPARE(post->setsTitle, setsTitle);
        QCOMPARE(VideoShare::toastsOnSuccess(tag), toast);
        QCOMPARE(VideoShare::logsOnSuccess(tag), log);
        QCOMPARE(VideoShare::target(tag)->platform, platform);
    }

    void otherTagsPostNothing()
    {
        // 4005 is one past the last known tag, so a range check that is off by one shows up here.
        QVERIFY(!VideoShare::postFor(4005, "t", "l"));
        QVERIFY(!VideoShare::postFor(101, "t", "l"));
        QVERIFY(!VideoShare::target(0));
        QVERIFY(!VideoShare::toastsOnSuccess(4005));
    }
};

QTEST_GUILESS_MAIN(TestVideoShare)
#include "tst_videoshare.moc"
