#include "TestHome.h"

#include "common/DBModel.h"
#include "common/IndexModel.h"
#include "feed/FeedPageStore.h"

#include <QJsonDocument>
#include <QtTest>

class TestFeedPageStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        DBModel::reload();
    }

    void jsonTextReadsBackEqual_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::newRow("video rows") << QVariantList {
            QVariantMap {{"title", "夜里的猫"}, {"duration", 185}, {"is_like", 1}},
            QVariantMap {
                {"title", "第二个"}, {"click_like_num", "12"}, {"image", "http://a/b.jpg"}}};
        QTest::newRow("escapes") << QVariantList {
            QVariantMap {{"t",
                          QString("quote \" back \\ slash / nl \n cr \r tab \t bell \x07 nul ")
                              + QChar(0) + QString(" end")}}};
        QTest::newRow("numbers") << QVariantList {
            QVariantMap {{"i", -42}, {"big", qlonglong(1) << 52}, {"d", 0.1}, {"e", 1.5e-7}}};
        QTest::newRow("nested and empty")
            << QVariantList {QVariantMap {{"list", QVariantList {1, "a", QVariantMap {}}},
                                          {"map", QVariantMap {{"k", QVariantList {}}}},
                                          {"none", QVariant()},
                                          {"yes", true},
                                          {"no", false}}};
        QTest::newRow("emoji and wide") << QVariantList {QVariantMap {{"t", "猫🐱\u2028x"}}};
        QTest::newRow("empty") << QVariantList {};
    }

    void jsonTextReadsBackEqual()
    {
        QFETCH(QVariantList, list);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(FeedPageStore::jsonText(list), &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QVERIFY(doc.isArray());
        // The same as Qt's own writer would give back.
        QCOMPARE(doc.array().toVariantList(),
                 QJsonDocument::fromVariant(list).array().toVariantList());
    }

    void savedPageComesBackAndReplacesTheLast()
    {
        QVERIFY(!FeedPageStore::load());
        const QVariantList first {QVariantMap {{"demand_id", "1"}},
                                  QVariantMap {{"demand_id", "2"}}};
        FeedPageStore::save(first);
        QCOMPARE(*FeedPageStore::load(), first);

        const QVariantList second {QVariantMap {{"demand_id", "3"}, {"is_like", 1}}};
        FeedPageStore::save(second);
        QCOMPARE(*FeedPageStore::load(), second);
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);

        // What the model itself reads is the same list.
        QCOMPARE(IndexModel::searchSingleWithWhere()->getArr(), second);

        FeedPageStore::save({});
        QCOMPARE(*FeedPageStore::load(), QVariantList());
    }

    void aTableOfSeveralRowsEndsWithOne()
    {
        // Another writer that saved twice without deleting leaves two rows.
        IndexModel(QVariantList {QVariantMap {{"demand_id", "a"}}}).saveToDB();
        IndexModel(QVariantList {QVariantMap {{"demand_id", "b"}}}).saveToDB();
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 2);
        const QVariantList page {QVariantMap {{"demand_id", "7"}}};
        FeedPageStore::save(page);
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);
        QCOMPARE(*FeedPageStore::load(), page);

        // What another screen stores in the same table is replaced the same way.
        IndexModel::deleteWithWhere();
        IndexModel(QVariantList {QVariantMap {{"demand_id", "pick"}}}).saveToDB();
        FeedPageStore::save(page);
        QCOMPARE(IndexModel::searchWithWhere({}, {}, 0, 10).size(), 1);
        QCOMPARE(*FeedPageStore::load(), page);
    }
};

QTEST_GUILESS_MAIN(TestFeedPageStore)
#include "tst_feedpagestore.moc"
