/*
 * Checks how loosely typed server maps become the texts of the wallet home and the histories: a
 * balance reply, one history row and a total withdrawn. Each _data method fills a table of inputs
 * and expected texts, and Qt Test runs the method of the same name once per row, which fetches the
 * columns by name. The maps are built by hand, so no server is needed. Many rows differ only in
 * the type of a value (text, number, null or no key at all), because the expected text often
 * depends on that type.
 */
#include "tabbar/wallet/core/WoolBalanceReply.h"
#include "tabbar/wallet/core/WoolHistoryText.h"

#include <QtTest>

namespace {
// A valid QVariant that holds nullptr, which is how Qt turns a JSON null into a variant. It stays
// in a map as a present key, unlike QVariant(), which the helpers below take to mean that the key
// is left out.
QVariant null()
{
    return QVariant::fromValue(nullptr);
}
} // namespace

// What the wallet home and the histories read of the server's replies.
class WoolHistoryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void balance_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<QString>("wool");
        QTest::addColumn<QString>("ketixian");
        QTest::addColumn<bool>("isV");
        const auto reply = [](const QVariantMap &info, const QVariant &isWool) {
            QVariantMap whole {{"code", 3302}, {"message", ""}, {"info", info}};
            // An invalid variant adds no is_wool key, so "missing" and "null" remain two separate
            // cases.
            if (isWool.isValid())
                whole.insert("is_wool", isWool);
            return whole;
        };
        QTest::newRow("host") << reply({{"wool", "8000"}, {"is_v", "1"}}, "80") << "8000"
                              << "80元" << true;
        QTest::newRow("not a host") << reply({{"wool", "8000"}, {"is_v", "0"}}, "80") << "8000"
                                    << "80元" << false;
        // Only the text "1" marks a host. The number 1 gives false, and so does " 1" further down,
        // because the text is not trimmed first.
        QTest::newRow("is_v the number 1") << reply({{"wool", "1"}, {"is_v", 1}}, "0.01") << "1"
                                           << "0.01元" << false;
        QTest::newRow("is_v null") << reply({{"wool", "5"}, {"is_v", null()}}, "0") << "5"
                                   << "0元" << false;
        QTest::newRow("is_v padded") << reply({{"wool", "5"}, {"is_v", " 1"}}, "0") << "5"
                                     << "0元" << false;
        // Numbers are accepted for the amounts: 8000.0 becomes "8000" without a decimal point,
        // while 80.5 keeps its fraction.
        QTest::newRow("numbers in text form")
            << reply({{"wool", 8000.0}, {"is_v", "1"}}, 80.5) << "8000"
            << "80.5元" << true;
        // The unit is appended even when there is no amount, so the expected text is the bare unit
        // and not an empty string.
        QTest::newRow("is_wool missing")
            << reply({{"wool", "8000"}, {"is_v", "1"}}, QVariant()) << "8000"
            << "元" << true;
        QTest::newRow("is_wool null") << reply({{"wool", "7"}}, null()) << "7"
                                      << "元" << false;
        // is_wool counts only beside info, at the top level of the reply. The "80" inside info is
        // ignored.
        QTest::newRow("is_wool only inside info")
            << reply({{"wool", "8000"}, {"is_wool", "80"}}, QVariant()) << "8000"
            << "元" << false;
        QTest::newRow("wool missing") << reply({{"is_v", "1"}}, "80") << ""
                                      << "80元" << true;
        // With info not a map, the two values read from it fall back to empty and false, while
        // is_wool is still read because it lies outside info.
        QTest::newRow("info a text")
            << QVariantMap {{"code", 3302}, {"info", "8000"}, {"is_wool", "80"}} << ""
            << "80元" << false;
    }
    void balance()
    {
        QFETCH(QVariantMap, reply);
        const WoolBalanceReply read = WoolBalanceReply::read(reply);
        QTEST(read.wool, "wool");
        QTEST(read.ketixian, "ketixian");
        QTEST(read.isV, "isV");
    }

    void rows_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("riqi");
        QTest::addColumn<QString>("jia");
        const QVariantMap base {{"title", "提现"},
                                {"time_start", "2026-12-01 10:00"},
                                {"time", "2026-12-02 11:00"},
                                {"rmb", "30"}};
        // Gives a copy of base with one key replaced, or removed when the value is invalid.
        // Working on a copy keeps the rows independent of each other.
        auto with = [&base](const char *key, const QVariant &value) {
            QVariantMap row = base;
            if (value.isValid())
                row.insert(QLatin1String(key), value);
            else
                row.remove(QLatin1String(key));
            return row;
        };
        QTest::newRow("spending") << with("type", "1") << true << "提现"
                                  << "2026-12-01 10:00"
                                  << "-¥30";
        QTest::newRow("income") << with("type", "0") << true << "提现"
                                << "2026-12-01 10:00"
                                << "+¥30";
        QTest::newRow("type missing") << base << true << "提现"
                                      << "2026-12-01 10:00"
                                      << "+¥30";
        // The minus sign needs type as the text "1". The number 1 is treated like a missing type
        // and gives a plus.
        QTest::newRow("type the number 1") << with("type", 1) << true << "提现"
                                           << "2026-12-01 10:00"
                                           << "+¥30";
        QTest::newRow("amount a number") << with("rmb", 12.5) << true << "提现"
                                         << "2026-12-01 10:00"
                                         << "+¥12.5";
        // The sign and the currency mark are written even without an amount.
        QTest::newRow("amount missing") << with("rmb", QVariant()) << true << "提现"
                                        << "2026-12-01 10:00"
                                        << "+¥";
        QTest::newRow("title null") << with("title", null()) << true << ""
                                    << "2026-12-01 10:00"
                                    << "+¥30";
        // A withdrawal shows time, an income row shows time_start. The two differ in base (12-02
        // 11:00 against 12-01 10:00) so that a mix-up fails the test.
        QTest::newRow("withdrawal") << base << false << "提现"
                                    << "2026-12-02 11:00"
                                    << "+¥30";
        // A withdrawal ignores type: "1", which gives "-¥30" in the income history, still gives
        // "+¥30" here.
        QTest::newRow("withdrawal typed as spending") << with("type", "1") << false << "提现"
                                                      << "2026-12-02 11:00"
                                                      << "+¥30";
    }
    void rows()
    {
        QFETCH(QVariantMap, row);
        QFETCH(bool, income);
        const WoolHistoryText::Row texts
            = income ? WoolHistoryText::income(row) : WoolHistoryText::withdrawal(row);
        QTEST(texts.content, "content");
        QTEST(texts.riqi, "riqi");
        QTEST(texts.jia, "jia");
    }

    void total_data()
    {
        // The column holds a QVariant and not a text, so the type of his_rmb reaches the code
        // under test unchanged.
        QTest::addColumn<QVariant>("hisRmb");
        QTest::addColumn<QString>("total");
        QTest::newRow("missing") << QVariant() << "0.0";
        QTest::newRow("null") << null() << "0.0";
        QTest::newRow("abc") << QVariant("abc") << "0.0";
        QTest::newRow("empty") << QVariant("") << "0.0";
        QTest::newRow("text") << QVariant("12.34") << "12.3";
        // Leading spaces are skipped and reading stops at the first character that cannot belong
        // to the number, so "  7.5元" counts as 7.5.
        QTest::newRow("text with a unit") << QVariant("  7.5元") << "7.5";
        QTest::newRow("negative") << QVariant("-3") << "-3.0";
        // 0.25 is exact in binary, so it is a true tie between 0.2 and 0.3 and goes to the even
        // digit.
        QTest::newRow("leading point") << QVariant(".25") << "0.2";
        QTest::newRow("exponent") << QVariant("1e3") << "1000.0";
        // C's rounding of the binary value: 0.05 is a little more than it looks, 12.25 is a
        // tie that goes to even.
        QTest::newRow("tie to even") << QVariant("12.25") << "12.2";
        QTest::newRow("just above a half") << QVariant(0.05) << "0.1";
        QTest::newRow("number") << QVariant(1234.56) << "1234.6";
        QTest::newRow("whole number") << QVariant(qint64(30)) << "30.0";
        QTest::newRow("large") << QVariant(1e20) << "100000000000000000000.0";
        // A value too large for a double counts as no number and does not show as infinity. The
        // words inf and nan and the hexadecimal form below are refused too, though C's strtod
        // would accept them.
        QTest::newRow("past the double range") << QVariant("1e999") << "0.0";
        QTest::newRow("inf") << QVariant("inf") << "0.0";
        QTest::newRow("nan") << QVariant("nan") << "0.0";
        QTest::newRow("hexadecimal") << QVariant("0x1A") << "0.0";
        // A flag is not converted to 1, so the result is "0.0" and not "1.0".
        QTest::newRow("a flag") << QVariant(true) << "0.0";
        QTest::newRow("a list") << QVariant(QVariantList {1}) << "0.0";
    }
    void total()
    {
        QFETCH(QVariant, hisRmb);
        QVariantMap reply {{"code", 3503}, {"info", QVariantList()}};
        if (hisRmb.isValid())
            reply.insert("his_rmb", hisRmb);
        const QString total = WoolHistoryText::total(reply);
        QTEST(total, "total");
        // The caption takes the finished text as it is: "12.3" becomes "总提现：12.3元".
        QCOMPARE(WoolHistoryText::totalCaption(total), QStringLiteral("总提现：%1元").arg(total));
    }
};

QTEST_GUILESS_MAIN(WoolHistoryTest)
#include "tst_woolhistory.moc"
