/*
 * Feeds a pager hand-made replies and checks what each does to the rows, the page number and the
 * stored first page. No request is sent: a test takes a ticket from reload() or nextPage() and
 * hands it to apply() with a success flag and a payload. Because the ticket says which load a
 * reply belongs to, replies can be played late or out of order. Storage is two callbacks into the
 * fixture, so a test can see what was saved and how often. After a failed load canMove() is true
 * and nextPage() gives no ticket until a reload succeeds.
 */
#include "TestHome.h"

#include "feed/FeedPager.h"

#include <QtTest>

namespace {

// Only the id and the title made from it differ between rows, so the id is enough to tell rows
// apart.
QVariantMap video(const QString &id)
{
    return {{"demand_id", id}, {"title", "t" + id}, {"is_like", 0}, {"click_like_num", 3}};
}

// Ids run upward from first: pageOf(7, 2) holds "7" and "8". Giving each page its own range shows
// which reply a row came from.
QVariantList pageOf(int first, int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list.append(video(QString::number(first + i)));
    return list;
}

// Keeps the order of the rows, so comparing the result checks their order as well as their
// presence.
QStringList ids(const FeedPager &pager)
{
    QStringList out;
    for (const FeedPager::Row &row : pager.rows())
        out.append(row->value("demand_id").toString());
    return out;
}

// A pager whose first-page store is a plain variable the test can look at.
struct Fixture
{
    FeedPager pager;
    // No value means nothing was ever stored, which differs from a stored page that is empty.
    std::optional<QVariantList> stored;
    // Counts the calls, so that saving the same rows a second time is noticed too.
    int saves = 0;

    Fixture()
    {
        // Both callbacks capture this, so a fixture has to stay where it was built; in a copy they
        // would still reach the first one's variables.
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

class TestFeedPager : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { testsupport::useFreshHome(); }

    void firstPageReplacesTheListAndIsStored()
    {
        Fixture f;
        const auto t = f.pager.reload();
        QCOMPARE(t.page, 1);
        QCOMPARE(f.pager.apply(t, true, pageOf(1, 3)), FeedPager::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"1", "2", "3"}));
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->size(), 3);
        // False is the state in which paging can go on; a failure turns it true.
        QVERIFY(!f.pager.canMove());

        // A pull-down that succeeds replaces the rows, never appends to them.
        const auto again = f.pager.reload();
        // Two rows after three: had the reply been appended, the list would hold five.
        QCOMPARE(f.pager.apply(again, true, pageOf(7, 2)), FeedPager::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"7", "8"}));
        QCOMPARE(f.saves, 2);
    }

    // Walks one pager through pages 1 to 4. The page number rises when a ticket is handed out, not
    // when rows arrive.
    void pullUpAppendsPagesUntilAFailure()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        auto t2 = f.pager.nextPage();
        QVERIFY(t2);
        QCOMPARE(t2->page, 2);
        QCOMPARE(f.pager.apply(*t2, true, pageOf(3, 2)), FeedPager::Outcome::Appended);
        QCOMPARE(ids(f.pager), QStringList({"1", "2", "3", "4"}));

        // An empty page appends nothing; the next pull-up still asks for the page after it.
        auto t3 = f.pager.nextPage();
        // Page 3 brings no rows, yet this is no failure and does not end paging, so the next
        // ticket is for page 4.
        QCOMPARE(f.pager.apply(*t3, true, QVariantList {}), FeedPager::Outcome::Appended);
        QCOMPARE(f.pager.count(), 4);
        auto t4 = f.pager.nextPage();
        QCOMPARE(t4->page, 4);

        // A failed page stops paging and keeps its increment; nothing is stored anew.
        QCOMPARE(f.pager.apply(*t4, false, QVariantMap {{"code", 9001}}),
                 FeedPager::Outcome::Stopped);
        QVERIFY(f.pager.canMove());
        QVERIFY(!f.pager.nextPage());
        // Asked twice on purpose: a refused call must not raise the page number, which stays at 4
        // below.
        QVERIFY(!f.pager.nextPage());
        QCOMPARE(f.pager.page(), 4);
        QCOMPARE(f.pager.count(), 4);
        QCOMPARE(f.saves, 1);

        // Only a pull-down that succeeds lets paging go on.
        auto t = f.pager.reload();
        // Asking for page 1 does not reopen paging by itself; the flag falls only when the reply
        // is applied as a success.
        QVERIFY(f.pager.canMove());
        f.pager.apply(t, true, pageOf(1, 1));
        QVERIFY(!f.pager.canMove());
        // The reload also set the count back, so the next page is 2 and not 5.
        QCOMPARE(f.pager.nextPage()->page, 2);
    }

    // The four cases cross two questions: is a first page stored, and are there rows on screen
    // already. Rows 1 and 2 stand for the stored page, rows 5 to 7 for those on screen.
    void failedFirstPageShowsTheStoredRows_data()
    {
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<bool>("rowsOnScreen");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("outcome");

        const int shown = int(FeedPager::Outcome::ShowedStored);
        const int stopped = int(FeedPager::Outcome::Stopped);
        QTest::newRow("first load, stored") << true << false << QStringList {"1", "2"} << shown;
        QTest::newRow("first load, nothing stored") << false << false << QStringList {} << stopped;
        // The stored rows take the place of the rows on screen: never the first page twice.
        QTest::newRow("pull-down, stored") << true << true << QStringList {"1", "2"} << shown;
        // With nothing to put in their place, the rows on screen stay.
        QTest::newRow("pull-down, nothing stored")
            << false << true << QStringList {"5", "6", "7"} << stopped;
    }

    // Page 1 fails in each case, and paging must stop whether or not stored rows could be shown.
    void failedFirstPageShowsTheStoredRows()
    {
        QFETCH(bool, hasStored);
        QFETCH(bool, rowsOnScreen);
        QFETCH(QStringList, expected);
        QFETCH(int, outcome);

        Fixture f;
        if (rowsOnScreen) {
            f.pager.apply(f.pager.reload(), true, pageOf(5, 3));
            // The successful load just above also saved rows 5 to 7. They are cleared here, or the
            // case with nothing stored would find them.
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

    // Covers two kinds of lateness: a reply from before a reload is dropped, while replies of the
    // current load are taken in whatever order they come.
    void repliesAreJudgedByTheirOwnTicket()
    {
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        // This ticket is taken before the reload below, and that alone makes it out of date.
        const auto late2 = *f.pager.nextPage();
        const auto pulled = f.pager.reload();

        // The page-2 reply of a load started before the pull-down is dropped: it neither
        // replaces the cached first page nor lands in the new list.
        QCOMPARE(f.pager.apply(late2, true, pageOf(30, 2)), FeedPager::Outcome::Dropped);
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->first().toMap().value("demand_id").toString(), QString("1"));
        // A late failure is ignored like a late success. Otherwise it would stop paging for a list
        // it has nothing to do with.
        QCOMPARE(f.pager.apply(late2, false, {}), FeedPager::Outcome::Dropped);
        QVERIFY(!f.pager.canMove());

        QCOMPARE(f.pager.apply(pulled, true, pageOf(10, 2)), FeedPager::Outcome::Replaced);
        QCOMPARE(ids(f.pager), QStringList({"10", "11"}));

        // A page-2 reply that comes after page 3 was asked for is still page 2: appended.
        const auto t2 = *f.pager.nextPage();
        const auto t3 = *f.pager.nextPage();
        QCOMPARE(f.pager.apply(t3, true, pageOf(14, 1)), FeedPager::Outcome::Appended);
        QCOMPARE(f.pager.apply(t2, true, pageOf(12, 1)), FeedPager::Outcome::Appended);
        // Rows stand in order of arrival, not of page number: page 3's row 14 came first, so page
        // 2's row 12 follows it.
        QCOMPARE(ids(f.pager), QStringList({"10", "11", "14", "12"}));
        // One save for each first page applied, rows 1 and 2 and then 10 and 11; pages 2 and 3 are
        // not stored.
        QCOMPARE(f.saves, 2);
    }

    void firstPageThatIsNoListKeepsTheStoredPage_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::newRow("null") << QVariant();
        QTest::newRow("text") << QVariant(QString("none"));
        // A single video's fields without a list around them still count as no list.
        QTest::newRow("object") << QVariant(QVariantMap {{"demand_id", "1"}});
    }
    // The success flag is true here, but a first page that is not a list is handled like a failed
    // one: the stored rows are shown and nothing is saved.
    void firstPageThatIsNoListKeepsTheStoredPage()
    {
        QFETCH(QVariant, payload);
        Fixture f;
        f.pager.apply(f.pager.reload(), true, pageOf(1, 2));
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.pager.apply(f.pager.reload(), true, payload), FeedPager::Outcome::ShowedStored);
        // Showing the stored rows does not write them back, so the count stays at 1.
        QCOMPARE(f.saves, 1);
        QCOMPARE(f.stored->size(), 2);
        QCOMPARE(ids(f.pager), QStringList({"1", "2"}));
        // A failure of page 1: paging stops until a pull-down succeeds.
        QVERIFY(f.pager.canMove());
        QVERIFY(!f.pager.nextPage());

        // An empty list is a page: it replaces the stored one.
        QCOMPARE(f.pager.apply(f.pager.reload(), true, QVariantList {}),
                 FeedPager::Outcome::Replaced);
        QCOMPARE(f.saves, 2);
        // The store now holds an empty list, which is not the same as holding nothing.
        QVERIFY(f.stored->isEmpty());
    }

    // Entries that are not objects are skipped one by one, and the good rows around them are kept
    // in order.
    void oddPayloadsAddNoRows()
    {
        Fixture f;
        const auto t = f.pager.reload();
        // An empty first page is a success, so the request for page 2 below still gets a ticket.
        QCOMPARE(f.pager.apply(t, true, QVariantList {}), FeedPager::Outcome::Replaced);
        QCOMPARE(f.pager.count(), 0);
        const auto t2 = *f.pager.nextPage();
        f.pager.apply(t2, true, QVariantList {video("1"), QString("x"), 5, video("2")});
        QCOMPARE(ids(f.pager), QStringList({"1", "2"}));
        // Two rows make 0 and 1 the valid indexes. One past the end and a negative index both give
        // an empty handle, which callers have to test before using it.
        QVERIFY(!f.pager.row(2));
        QVERIFY(!f.pager.row(-1));
    }

    // Each case starts from the same row 9 and lists the whole row expected afterwards, so a key
    // wrongly kept shows up as well as one wrongly changed.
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
        // A key the result lacks is taken out of the row instead of keeping its old value: with
        // only is_like given, the like count 12, the collection mark and the comment count all go.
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
        // Even an empty result acts on the row: the four keys are removed and only demand_id is
        // left.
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
        const FeedPager::Row opened = f.pager.row(0);
        // Changes the row through the handle alone, without the pager. The list shows the change
        // because both handles point to the same row.
        FeedPager::applyResult(*opened, result);
        QCOMPARE(*f.pager.rows().first(), expected);
    }
};

// These tests need no window, so the application object is made without a GUI.
QTEST_GUILESS_MAIN(TestFeedPager)
#include "tst_feedpager.moc"
