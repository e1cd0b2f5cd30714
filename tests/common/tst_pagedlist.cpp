#include "TestHome.h"

#include "common/PagedList.h"

#include <QtTest>

namespace {

QVariantMap video(const QString &id)
{
    return {{"demand_id", id}, {"title", "t" + id}, {"is_like", 0}, {"click_like_num", 3}};
}

QVariantList pageOf(int first, int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list.append(video(QString::number(first + i)));
    return list;
}

QStringList ids(const PagedList &pager)
{
    QStringList out;
    for (const PagedList::Row &row : pager.rows())
        out.append(row->value("demand_id").toString());
    return out;
}

// A pager whose first-page store is a plain variable the test can look at.
struct Fixture
{
    PagedList pager;
    std::optional<QVariantList> stored;
    int saves = 0;

    Fixture()
    {
        pager.saveFirstPage = [this](const QVariantList &list) {
            stored = list;
            ++saves;
        };
        pager.loadFirstPage = [this] {
            return stored;
        };
    }
};

} // namespace

class TestPagedList : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::useFreshHome(); }

    void firstPageReplacesTheListAndIsStored()
    {
        Fixture f;
        const auto t = f.pager.reload();
        QCOMPARE(t.page, 1);
        QCOMPARE(f.pager.apply(t, true, pageOf(1, 3)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"1", "2", "3"}));
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->size(), 3);
        QVERIFY(!f.pager.canMove());

        // A pull-down that succeeds replaces the rows, never appends to them.
        const auto again = f.pager.reload();
        QCOMPARE(f.pager.apply(again, true, pageOf(7, 2)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"7", "8"}));
        QCOMPARE(f.saves, 2);
    }

    void pullUpAppendsPagesUntilAFailure()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        auto t2 = f.pager.nextPage();
        QVERIFY(t2);
        QCOMPARE(t2->page, 2);
        QCOMPARE(f.pager.apply(*t2, true, pageOf(3, 2)), PagedList::Outcome::Appended);
        QCOMPARE(ids(f.pager), QStringList({"1", "2", "3", "4"}));

        // An empty page appends nothing; the next pull-up still asks for the page after it.
        auto t3 = f.pager.nextPage();
        QCOMPARE(f.pager.apply(*t3, true, QVariantList {}), PagedList::Outcome::Appended);
        QCOMPARE(f.pager.count(), 4);
        auto t4 = f.pager.nextPage();
        QCOMPARE(t4->page, 4);

        // A failed page stops paging and keeps its increment; nothing is stored anew.
        QCOMPARE(f.pager.apply(*t4, false, QVariantMap {{"code", 9001}}),
                 PagedList::Outcome::Stopped);
        QVERIFY(f.pager.canMove());
        QVERIFY(!f.pager.nextPage());
        QVERIFY(!f.pager.nextPage());
        QCOMPARE(f.pager.page(), 4);
        QCOMPARE(f.pager.count(), 4);
        QCOMPARE(f.saves, 1);

        // Only a pull-down that succeeds lets paging go on.
        auto t = f.pager.reload();
        QVERIFY(f.pager.canMove());
        f.pager.apply(t, true, pageOf(1, 1));
        QVERIFY(!f.pager.canMove());
        QCOMPARE(f.pager.nextPage()->page, 2);
    }

    void failedFirstPageShowsTheStoredRows_data()
    {
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<bool>("rowsOnScreen");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("outcome");

        const int shown = int(PagedList::Outcome::ShowedStored);
        const int stopped = int(PagedList::Outcome::Stopped);
        QTest::newRow("first load, stored") << true << false << QStringList {"1", "2"} << shown;
        QTest::newRow("first load, nothing stored") << false << false << QStringList {} << stopped;
        // The stored rows take the place of the rows on screen: never the first page twice.
        QTest::newRow("pull-down, stored") << true << true << QStringList {"1", "2"} << shown;
        QTest::newRow("pull-down, nothing stored")
            << false << true << QStringList {"5", "6", "7"} << stopped;
    }

    void failedFirstPageShowsTheStoredRows()
    {
        QFETCH(bool, hasStored);
        QFETCH(bool, rowsOnScreen);
        QFETCH(QStringList, expected);
        QFETCH(int, outcome);

        Fixture f;
        if (rowsOnScreen) {
            f.pager.apply(f.pager.reload(), true, pageOf(5, 3));
            f.stored.reset();
        }
        if (hasStored)
            f.stored = pageOf(1, 2);

        const auto t = f.pager.reload();
        QCOMPARE(int(f.pager.apply(t, false, QString("连接超时"))), outcome);
        QCOMPARE(ids(f.pager), expected);
        QVERIFY(f.pager.canMove());
        QVERIFY(!f.pager.nextPage());
    }

    void repliesAreJudgedByTheirOwnTicket()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        const auto late2 = *f.pager.nextPage();
        const auto pulled = f.pager.reload();

        // The page-2 reply of a load started before the pull-down is dropped: it neither
        // replaces the cached first page nor lands in the new list.
        QCOMPARE(f.pager.apply(late2, true, pageOf(30, 2)), PagedList::Outcome::Dropped);
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->first().toMap().value("demand_id").toString(), QString("1"));
        QCOMPARE(f.pager.apply(late2, false, {}), PagedList::Outcome::Dropped);
        QVERIFY(!f.pager.canMove());

        QCOMPARE(f.pager.apply(pulled, true, pageOf(10, 2)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"10", "11"}));

        // A page-2 reply that comes after page 3 was asked for is still page 2: appended.
        const auto t2 = *f.pager.nextPage();
        const auto t3 = *f.pager.nextPage();
        QCOMPARE(f.pager.apply(t3, true, pageOf(14, 1)), PagedList::Outcome::Appended);
        QCOMPARE(f.pager.apply(t2, true, pageOf(12, 1)), PagedList::Outcome::Appended);
        QCOMPARE(ids(f.pager), QStringList({"10", "11", "14", "12"}));
        QCOMPARE(f.saves, 2);
    }

    // Page 1 of a reload held back while the page after it answers: that page is not put
    // on the rows page 1 is about to replace, and the next pull-up asks it again.
    void laterPageAheadOfItsFirstPage_data()
    {
        QTest::addColumn<bool>("pulledDown");
        QTest::addColumn<bool>("laterOk");
        QTest::newRow("pull-down, page 2 answers") << true << true;
        QTest::newRow("pull-down, page 2 fails") << true << false;
        // The first load of a list asks page 1 without a pull-down.
        QTest::newRow("first load, page 2 answers") << false << true;
    }
    void laterPageAheadOfItsFirstPage()
    {
        QFETCH(bool, pulledDown);
        QFETCH(bool, laterOk);
        Fixture f;
        if (pulledDown)
            f.pager.apply(f.pager.reload(), true, pageOf(1, 3));
        const auto first = pulledDown ? f.pager.reload() : f.pager.current();
        const auto early = *f.pager.nextPage();
        QCOMPARE(early.page, 2);
        QVERIFY(!f.pager.accepts(early));

        QCOMPARE(f.pager.apply(early, laterOk, laterOk ? QVariant(pageOf(40, 2)) : QVariant()),
                 PagedList::Outcome::Dropped);
        QCOMPARE(f.pager.page(), 1);
        QVERIFY(!f.pager.canMove());
        QCOMPARE(f.pager.apply(first, true, pageOf(10, 3)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"10", "11", "12"}));

        const auto again = *f.pager.nextPage();
        QCOMPARE(again.page, 2);
        QVERIFY(f.pager.accepts(again));
        QCOMPARE(f.pager.apply(again, true, pageOf(40, 2)), PagedList::Outcome::Appended);
        QCOMPARE(ids(f.pager), QStringList({"10", "11", "12", "40", "41"}));
        QCOMPARE(f.pager.nextPage()->page, 3);
    }

    // A failed page 1 lets no later page of its reload in; where page 1 appends like any
    // page, pages are taken as they come.
    void laterPagesWaitOnlyForAFirstPageThatReplaces()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        const auto first = f.pager.reload();
        const auto early = *f.pager.nextPage();
        QCOMPARE(f.pager.apply(first, false, {}), PagedList::Outcome::ShowedStored);
        QCOMPARE(f.pager.apply(early, true, pageOf(40, 2)), PagedList::Outcome::Dropped);
        QCOMPARE(ids(f.pager), QStringList({"1", "2"}));

        PagedList appends;
        appends.firstPage = PagedList::FirstPage::Appends;
        const auto one = appends.again();
        const auto two = *appends.nextPage();
        QVERIFY(appends.accepts(two));
        QCOMPARE(appends.apply(two, true, pageOf(5, 1)), PagedList::Outcome::Appended);
        QCOMPARE(appends.apply(one, true, pageOf(1, 1)), PagedList::Outcome::Appended);
        QCOMPARE(ids(appends), QStringList({"5", "1"}));
    }

    // A list whose screen asks its current page on every appearance: the page asked again
    // takes the place of the rows it brought, wherever they are, and a row is listed once.
    void aPageAskedAgainReplacesItsOwnRows()
    {
        PagedList list;
        list.repeatedPage = PagedList::RepeatedPage::ReplacesItsRows;
        list.rowKey = [](const QVariantMap &row) {
            return row.value("demand_id").toString();
        };
        QCOMPARE(list.apply(list.current(), true, pageOf(1, 3)), PagedList::Outcome::Replaced);
        QCOMPARE(list.apply(*list.nextPage(), true, pageOf(4, 2)), PagedList::Outcome::Appended);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "4", "5"}));

        // The same page again: nothing doubles.
        QCOMPARE(list.apply(list.current(), true, pageOf(4, 2)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "4", "5"}));
        // The page changed on the server: one row went, one came; a row another page lists
        // stays there once.
        QCOMPARE(
            list.apply(list.current(), true, QVariantList {video("5"), video("2"), video("6")}),
            PagedList::Outcome::Replaced);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "5", "6"}));
        // Page 2 asked while page 3 is listed: its new rows go where its old ones were.
        QCOMPARE(list.apply(*list.nextPage(), true, pageOf(7, 1)), PagedList::Outcome::Appended);
        QCOMPARE(list.apply({2, list.current().generation}, true, pageOf(20, 1)),
                 PagedList::Outcome::Replaced);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "20", "7"}));
        QCOMPARE(list.appendedFrom(), list.count());

        // After a deletion the rows left keep their pages.
        QVERIFY(list.remove(list.row(3)));
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "7"}));
        QCOMPARE(list.apply(list.current(), true, pageOf(8, 2)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "8", "9"}));
        // A page not listed yet (a failed one asked again) is appended.
        QCOMPARE(list.apply(*list.nextPage(), false, {}), PagedList::Outcome::Stopped);
        QCOMPARE(list.apply(list.again(), true, pageOf(30, 1)), PagedList::Outcome::Appended);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "8", "9", "30"}));
    }

    void firstPageThatIsNoListKeepsTheStoredPage_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::newRow("null") << QVariant();
        QTest::newRow("text") << QVariant(QString("none"));
        QTest::newRow("object") << QVariant(QVariantMap {{"demand_id", "1"}});
    }
    void firstPageThatIsNoListKeepsTheStoredPage()
    {
        QFETCH(QVariant, payload);
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.pager.apply(f.pager.reload(), true, payload), PagedList::Outcome::ShowedStored);
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->size(), 2);
        QCOMPARE(ids(f.pager), QStringList({"1", "2"}));
        // A failure of page 1: paging stops until a pull-down succeeds.
        QVERIFY(f.pager.canMove());
        QVERIFY(!f.pager.nextPage());

        // An empty list is a page: it replaces the stored one.
        QCOMPARE(f.pager.apply(f.pager.reload(), true, QVariantList {}),
                 PagedList::Outcome::Replaced);
        QCOMPARE(f.saves, 2);
        QVERIFY(f.stored->isEmpty());
    }

    void oddPayloadsAddNoRows()
    {
        Fixture f;
        const auto t = f.pager.reload();
        QCOMPARE(f.pager.apply(t, true, QVariantList {}), PagedList::Outcome::Replaced);
        QCOMPARE(f.pager.count(), 0);
        const auto t2 = *f.pager.nextPage();
        f.pager.apply(t2, true, QVariantList {video("1"), QString("x"), 5, video("2")});
        QCOMPARE(ids(f.pager), QStringList({"1", "2"}));
        QVERIFY(!f.pager.row(2));
        QVERIFY(!f.pager.row(-1));
    }

    void resultBlockCopiesTheFourKeys_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<QVariantMap>("expected");

        const QVariantMap base {{"demand_id", "9"},
                                {"is_like", 0},
                                {"click_like_num", 12},
                                {"is_collection", 1},
                                {"comment_num", "4"}};
        QTest::newRow("all four") << QVariantMap {{"is_collection", "0"},
                                                  {"comment_num", "5"},
                                                  {"is_like", "1"},
                                                  {"click_like_num", "13"}}
                                  << QVariantMap {{"demand_id", "9"},
                                                  {"is_like", "1"},
                                                  {"click_like_num", "13"},
                                                  {"is_collection", "0"},
                                                  {"comment_num", "5"}};
        QTest::newRow("missing keys are removed")
            << QVariantMap {{"is_like", "1"}} << QVariantMap {{"demand_id", "9"}, {"is_like", "1"}};
        QTest::newRow("other keys are not copied") << QVariantMap {{"is_collection", "1"},
                                                                   {"comment_num", "4"},
                                                                   {"is_like", "0"},
                                                                   {"click_like_num", "12"},
                                                                   {"title", "new"}}
                                                   << QVariantMap {{"demand_id", "9"},
                                                                   {"is_like", "0"},
                                                                   {"click_like_num", "12"},
                                                                   {"is_collection", "1"},
                                                                   {"comment_num", "4"}};
        QTest::newRow("empty result") << QVariantMap {} << QVariantMap {{"demand_id", "9"}};
    }

    void resultBlockCopiesTheFourKeys()
    {
        QFETCH(QVariantMap, result);
        QFETCH(QVariantMap, expected);
        Fixture f;
        f.pager.apply(f.pager.reload(), true,
                      QVariantList {QVariantMap {{"demand_id", "9"},
                                                 {"is_like", 0},
                                                 {"click_like_num", 12},
                                                 {"is_collection", 1},
                                                 {"comment_num", "4"}}});
        // The row handed to the video page is the row in the list.
        const PagedList::Row opened = f.pager.row(0);
        PagedList::applyResult(*opened, result);
        QCOMPARE(*f.pager.rows().first(), expected);
    }

    void aListThatStepsBackAndKeepsEachRowOnce()
    {
        // The rules of a list that re-polls its last page: page 1 appends, rows are told
        // apart by their id, and a failed page steps back to the last page that answered.
        PagedList list;
        list.firstPage = PagedList::FirstPage::Appends;
        list.failedPage = PagedList::FailedPage::SteppedBack;
        list.rowKey = [](const QVariantMap &row) {
            return row.value("demand_id").toString();
        };
        int loads = 0;
        list.loadFirstPage = [&loads] {
            ++loads;
            return std::optional<QVariantList>(pageOf(90, 1));
        };

        const auto t1 = list.again();
        QCOMPARE(t1.page, 1);
        QCOMPARE(list.apply(t1, true, pageOf(1, 3)), PagedList::Outcome::Appended);
        QCOMPARE(list.appendedFrom(), 0);
        const auto t2 = *list.nextPage();
        QCOMPARE(list.apply(t2, true, pageOf(3, 3)), PagedList::Outcome::Appended);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(list.appendedFrom(), 3);

        const auto t3 = *list.nextPage();
        QCOMPARE(list.apply(t3, false, QVariantMap {{"code", 1201}}), PagedList::Outcome::Stopped);
        QCOMPARE(list.page(), 2);
        QVERIFY(list.canMove());
        QVERIFY(!list.nextPage());

        // Asking the last page again lets paging go on; rows already listed stay once.
        const auto repoll = list.again();
        QCOMPARE(repoll.page, 2);
        QVERIFY(!list.canMove());
        QCOMPARE(list.apply(repoll, true, pageOf(4, 3)), PagedList::Outcome::Appended);
        QCOMPARE(ids(list), QStringList({"1", "2", "3", "4", "5", "6"}));
        QCOMPARE(list.appendedFrom(), 5);
        list.apply(*list.nextPage(), true, pageOf(1, 6));
        QCOMPARE(list.appendedFrom(), list.count());

        // A failed first page never steps below 1 and shows nothing stored.
        list.stepBack();
        list.stepBack();
        list.stepBack();
        QCOMPARE(list.page(), 1);
        QCOMPARE(list.apply(list.again(), false, {}), PagedList::Outcome::Stopped);
        QCOMPARE(list.page(), 1);
        QCOMPARE(loads, 0);
        QCOMPARE(list.count(), 6);

        // A row taken out by identity may come back with a later reply.
        const PagedList::Row second = list.row(1);
        QVERIFY(list.remove(second));
        QVERIFY(!list.remove(second));
        QCOMPARE(ids(list), QStringList({"1", "3", "4", "5", "6"}));
        list.apply(list.again(), true, pageOf(2, 1));
        QCOMPARE(ids(list), QStringList({"1", "3", "4", "5", "6", "2"}));
    }

    void aLostReplyIsAskedAgain()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        const auto t2 = *f.pager.nextPage();
        f.pager.lost(t2);
        QCOMPARE(f.pager.page(), 1);
        QVERIFY(!f.pager.canMove());
        const auto again2 = *f.pager.nextPage();
        QCOMPARE(again2.page, 2);

        // A page lost while a later one was asked takes the list back to the lost page.
        const auto t3 = *f.pager.nextPage();
        f.pager.lost(again2);
        QCOMPARE(f.pager.page(), 1);
        QCOMPARE(f.pager.apply(t3, true, pageOf(5, 1)), PagedList::Outcome::Appended);

        // A lost first load asks page 1 again, and its answer still replaces the list.
        const auto first = f.pager.reload();
        f.pager.lost(first);
        QCOMPARE(f.pager.page(), 0);
        const auto retry = *f.pager.nextPage();
        QCOMPARE(retry.page, 1);
        QCOMPARE(f.pager.apply(retry, true, pageOf(7, 1)), PagedList::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"7"}));

        // The loss of a load older than the latest reload changes nothing.
        const auto old = *f.pager.nextPage();
        f.pager.reload();
        f.pager.lost(old);
        QCOMPARE(f.pager.page(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPagedList)
#include "tst_pagedlist.moc"
