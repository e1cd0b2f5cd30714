/*
 * Checks the paging rules of a video's comment list without any screen or network. A ticket names
 * the page to load, apply() takes in the reply for that ticket, and footer() gives the ticket for
 * the next page or nothing. The Server helper runs this loop over prepared pages, and the tests
 * compare the pages asked, the comment ids kept and the page the list ends on. The cases cover
 * full chains, re-polls, sent comments, overlapping replies, failures and duplicate rows.
 */
#include "feed/core/VideoCommentPages.h"
#include "network/ReplyRule.h"

#include <QtTest>

namespace {

QVariantMap comment(int id)
{
    return {{"comment_id", QString::number(id)}, {"content", QStringLiteral("第%1条").arg(id)}};
}

QVariantList comments(int first, int count)
{
    QVariantList rows;
    for (int i = 0; i < count; ++i)
        rows.append(comment(first + i));
    return rows;
}

// The rows go under "info" beside the code, while the message stays empty.
QVariantMap reply(int code, const QVariantList &rows)
{
    return {{"code", code}, {"message", QString()}, {"info", rows}};
}

// Reads the ids in list order, so comparing with idsOf() checks order, gaps and duplicates at
// once. A row without an id would show up as an empty string.
QStringList ids(const VideoCommentPages &pages)
{
    QStringList out;
    for (const QVariant &row : pages.detailArray())
        out << row.toMap().value("comment_id").toString();
    return out;
}

QStringList idsOf(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

// A server's comment pages: a code and rows per page; any other page fails with 1201.
struct Server
{
    // Keys are page numbers counted from 1. A test may replace an entry between two chains to make
    // a page grow.
    QMap<qint64, QPair<int, QVariantList>> pages;
    QStringList asked;

    // Runs a chain from `ticket` the way the table does: every page that adds rows is
    // followed by the next, until a load fails.
    void chain(VideoCommentPages &list, VideoCommentPages::Ticket ticket)
    {
        // The loop ends because pages missing from the map answer 1201, which counts as a failure.
        // With two good pages the third request is the one that stops it.
        for (;;) {
            asked << QString::number(ticket.page);
            const auto [code, rows] = pages.value(ticket.page, {1201, {}});
            // Only 1202 and 1203 count as success here; a failing reply is passed on with its code
            // but without rows.
            const bool ok = code == 1202 || code == 1203;
            if (list.apply(ticket, ok, ok ? reply(code, rows) : reply(code, {}))
                != VideoCommentPages::Change::Added)
                return;
            // The footer is asked only after apply() has taken the page in, since the next ticket
            // depends on the list's state by then.
            const std::optional<VideoCommentPages::Ticket> next = list.footer();
            if (!next)
                return;
            ticket = *next;
        }
    }
};

} // namespace

class TestVideoCommentPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The page after the last good one is asked too, but its failure leaves the list on the last
    // good page: 1203 then 1202 asks 1, 2 and 3 and ends on 2. The temporary rows expected at the
    // end are the three of a last good page that answered 1202, and none after 1203.
    void theChainOfPages_data()
    {
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("finalPage");
        QTest::addColumn<int>("tempRows");

        QTest::newRow("no comments") << QList<int> {} << QStringList {"1"} << 0 << 1 << 0;
        QTest::newRow("1203 then 1202")
            << QList<int> {1203, 1202} << QStringList {"1", "2", "3"} << 6 << 2 << 3;
        QTest::newRow("three full pages")
            << QList<int> {1203, 1203, 1203} << QStringList {"1", "2", "3", "4"} << 9 << 3 << 0;
        QTest::newRow("a refused page ends the chain")
            << QList<int> {1202, 1700} << QStringList {"1", "2"} << 3 << 1 << 3;
    }
    void theChainOfPages()
    {
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, asked);
        QFETCH(int, rows);
        QFETCH(int, finalPage);
        QFETCH(int, tempRows);
        Server server;
        // Each page holds three comments with ids running on: page 1 has 1 to 3, page 2 has 4 to
        // 6.
        for (int i = 0; i < codes.size(); ++i)
            server.pages[i + 1] = {codes[i], comments(i * 3 + 1, 3)};
        VideoCommentPages list;
        server.chain(list, list.current());
        QCOMPARE(server.asked, asked);
        QCOMPARE(ids(list), idsOf(1, rows));
        QCOMPARE(list.page(), finalPage);
        // After the failed load the list may move again, yet the footer offers no ticket, so the
        // chain can't restart by itself.
        QVERIFY(list.canMove());
        QVERIFY(!list.footer());
        QCOMPARE(list.tempArray().size(), tempRows);
    }

    // The last page is varied by its code and by how many comments it gains, because a page asked
    // again must add its new rows and not repeat the old ones.
    void repollsAndSendsAddEachCommentOnce_data()
    {
        QTest::addColumn<int>("lastCode");
        QTest::addColumn<int>("grownBy");
        QTest::newRow("1202 page grows") << 1202 << 2;
        QTest::newRow("1202 page unchanged") << 1202 << 0;
        QTest::newRow("1203 page asked again") << 1203 << 0;
        QTest::newRow("1203 page grows") << 1203 << 1;
    }
    void repollsAndSendsAddEachCommentOnce()
    {
        QFETCH(int, lastCode);
        QFETCH(int, grownBy);
        Server server;
        // The first two pages hold ids 1 to 6 and the third starts at 7 with two rows, so the list
        // begins with 8 comments.
        server.pages[1] = {1203, comments(1, 3)};
        server.pages[2] = {1203, comments(4, 3)};
        server.pages[3] = {lastCode, comments(7, 2)};
        VideoCommentPages list;
        server.chain(list, list.current());
        QCOMPARE(list.page(), 3);

        // The re-poll asks the last page that answered, then the one after it.
        server.asked.clear();
        // With grownBy 2 the third page now holds 7 to 10, and the list must grow from 8 to 10
        // rows although 7 and 8 arrive a second time.
        server.pages[3] = {lastCode, comments(7, 2 + grownBy)};
        server.chain(list, list.again());
        QCOMPARE(server.asked, QStringList({"3", "4"}));
        QCOMPARE(ids(list), idsOf(1, 8 + grownBy));
        QCOMPARE(list.page(), 3);

        // A sent comment: one page back, and the chain from there.
        server.asked.clear();
        // One more row stands for the sent comment. Page 2 comes back unchanged, and the chain
        // must still go on to page 3, where the new row is.
        server.pages[3] = {lastCode, comments(7, 3 + grownBy)};
        server.chain(list, list.afterSend());
        QCOMPARE(server.asked, QStringList({"2", "3", "4"}));
        QCOMPARE(ids(list), idsOf(1, 9 + grownBy));
        QCOMPARE(list.page(), 3);
    }

    void overlappingRepliesAddEachRowOnce()
    {
        // The re-poll asks page 1 again while the first answer is still on its way.
        VideoCommentPages list;
        // Both tickets are taken before either reply is applied, which is what makes the two loads
        // overlap.
        const auto first = list.current();
        const auto repoll = list.again();
        QCOMPARE(list.apply(first, true, reply(1203, comments(1, 3))),
                 VideoCommentPages::Change::Added);
        QCOMPARE(list.appendedFrom(), 0);
        // The second reply brings no new ids but still counts as Added. Its rows would start at
        // index 3, the end of the list, and the list stays at three.
        QCOMPARE(list.apply(repoll, true, reply(1202, comments(1, 3))),
                 VideoCommentPages::Change::Added);
        QCOMPARE(list.appendedFrom(), 3);
        QCOMPARE(ids(list), idsOf(1, 3));
        // The 1202 reply's rows are all kept as temporary rows, even though the list already had
        // them.
        QCOMPARE(list.tempArray(), comments(1, 3));
    }

    void failedLoads_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("finalPage");
        QTest::addColumn<bool>("stopped");
        // No answer came: the chain halts on the page it asked, which the re-poll asks again.
        QTest::newRow("lost connection") << QVariant(ReplyRule::timeoutText())
                                         << int(VideoCommentPages::Change::Lost) << 2 << false;
        QTest::newRow("error page") << QVariant(QStringLiteral("<div>Server Error</div>"))
                                    << int(VideoCommentPages::Change::Failed) << 1 << true;
        QTest::newRow("failing code")
            << QVariant(reply(1201, {})) << int(VideoCommentPages::Change::Failed) << 1 << true;
    }
    void failedLoads()
    {
        QFETCH(QVariant, result);
        QFETCH(int, change);
        QFETCH(int, finalPage);
        QFETCH(bool, stopped);
        VideoCommentPages list;
        list.apply(list.current(), true, reply(1203, comments(1, 2)));
        // Dereferencing is valid because the 1203 page just applied leaves a next page to ask for.
        const auto second = *list.footer();
        QCOMPARE(second.page, 2);
        QCOMPARE(int(list.apply(second, false, result)), change);
        // A lost connection stays on page 2 with movement blocked, whereas an answer that is an
        // error goes back to page 1 and frees it. The two rows already loaded survive in each
        // case.
        QCOMPARE(list.page(), finalPage);
        QCOMPARE(list.canMove(), stopped);
        QCOMPARE(ids(list), idsOf(1, 2));

        // A failed first page stays on page 1.
        VideoCommentPages empty;
        empty.apply(empty.current(), false, reply(1201, {}));
        QCOMPARE(empty.page(), 1);
        // Going one page back after a send stops at page 1, so page 0 is never asked for here.
        QCOMPARE(empty.afterSend().page, 1);
    }

    // A comment's id decides when there is one, so a changed text under the same id is still a
    // duplicate. Without ids, equal rows count as one and differing rows are both kept. Entries
    // that aren't maps, such as a string or a number, are dropped.
    void rowsAreToldApartByTheirId_data()
    {
        QTest::addColumn<QVariantList>("rows");
        QTest::addColumn<int>("kept");
        const QVariantMap a {{"comment_id", "5"}, {"content", "a"}};
        const QVariantMap edited {{"comment_id", "5"}, {"content", "b"}};
        const QVariantMap noId {{"content", "a"}};
        QTest::newRow("same id, other text") << QVariantList {a, edited} << 1;
        QTest::newRow("no id, same text") << QVariantList {noId, noId} << 1;
        QTest::newRow("no id, other text")
            << QVariantList {noId, QVariantMap {{"content", "b"}}} << 2;
        QTest::newRow("not a comment") << QVariantList {a, QString("x"), 7} << 1;
    }
    void rowsAreToldApartByTheirId()
    {
        QFETCH(QVariantList, rows);
        QFETCH(int, kept);
        VideoCommentPages list;
        list.apply(list.current(), true, reply(1203, rows));
        QCOMPARE(list.count(), kept);
        // The first arrival wins: for two rows with id 5, the text "a" stays and "b" is ignored.
        QCOMPARE(list.detailArray().first(), rows.first());
    }
};

// The guiless main creates a QCoreApplication, which is enough because these tests use no widgets
// or windows. The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestVideoCommentPages)
#include "tst_videocommentpages.moc"
