/*
 * Tests the wallet rules that need no screen: masking an account, typing a password, judging an
 * amount, reading the accounts reply and accepting a payee account. Apart from completeEntries,
 * each test is a pair: the _data function fills a table, and the function of the same name runs
 * once for each row. QFETCH finds a column by its name and type, so a change to a column has to be
 * made in both functions. The expected values are written out by hand, which makes the tables the
 * place to look up the edge cases.
 */
#include "tabbar/wallet/core/AccountListReply.h"
#include "tabbar/wallet/core/AccountMask.h"
#include "tabbar/wallet/core/PasswordEntry.h"
#include "tabbar/wallet/core/PayeeAccount.h"
#include "tabbar/wallet/core/WithdrawAmount.h"

#include <QtTest>
#include <limits>

class WalletCoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void masking_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("hint");
        QTest::newRow("mobile") << "13812345678"
                                << "138***5678"
                                << "138***5678";
        QTest::newRow("e-mail") << "hostname@example.cn"
                                << "hos***@example.cn"
                                << "hos***@example.cn";
        QTest::newRow("@ at index 3") << "abc@x.cn"
                                      << "abc***@x.cn"
                                      << "abc***@x.cn";
        // The head stops before the "@", here at index 2, so the sign is not shown twice.
        QTest::newRow("@ among the first three") << "ab@x.cn"
                                                 << "ab***@x.cn"
                                                 << "";
        // Nothing stands before the "@", so the head is empty, yet there is still a hint: the
        // account is twelve characters long.
        QTest::newRow("@ first, long") << "@example.com"
                                       << "***@example.com"
                                       << "***@example.com";
        QTest::newRow("seven, no @") << "1234567"
                                     << "123***4567"
                                     << "";
        // The tail takes its four characters first, which leaves one of the five for the head.
        QTest::newRow("five") << "12345"
                              << "1***2345"
                              << "";
        QTest::newRow("three") << "123"
                               << "***123"
                               << "";
        QTest::newRow("empty") << ""
                               << "***"
                               << "";
        // A surrogate pair stays whole when it lies beyond the cut.
        QTest::newRow("emoji tail") << QStringLiteral("abcdefg😀") << QStringLiteral("abc***fg😀")
                                    << QStringLiteral("abc***fg😀");
        // The emoji takes two UTF-16 units, so the text has eight, and a tail of four units would
        // start in the middle of the pair. The tail is widened to keep the emoji whole.
        QTest::newRow("cut inside a pair")
            << QStringLiteral("abc😀xyz") << QStringLiteral("abc***😀xyz")
            << QStringLiteral("abc***😀xyz");
    }
    void masking()
    {
        QFETCH(QString, account);
        QFETCH(QString, masked);
        QFETCH(QString, hint);
        QCOMPARE(AccountMask::mask(account), masked);
        QCOMPARE(AccountMask::hint(account), hint);
    }

    // An insertion is taken whole or refused whole. The "next" column counts only for accepted
    // rows; refused ones leave it empty, and the body checks that the output was not written.
    void typingRule_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("next");
        QTest::newRow("first digit") << ""
                                     << "1" << true << "1";
        QTest::newRow("sixth digit") << "12345"
                                     << "6" << true << "123456";
        QTest::newRow("seventh digit") << "123456"
                                       << "7" << false << "";
        QTest::newRow("paste six") << ""
                                   << "123456" << true << "123456";
        QTest::newRow("paste seven") << ""
                                     << "1234567" << false << "";
        // Four digits plus three make seven, so all three are refused; the entry is not filled up
        // to "123456".
        QTest::newRow("paste past six") << "1234"
                                        << "567" << false << "";
        QTest::newRow("paste with a letter") << ""
                                             << "12a456" << false << "";
        // QChar::isDigit holds for this character too, so a rule built on it would wrongly accept
        // the row.
        QTest::newRow("full-width digit") << "" << QStringLiteral("１") << false << "";
        QTest::newRow("blank") << "1"
                               << " " << false << "";
        // An empty insertion stands for the delete key and removes the last digit; with nothing to
        // remove, it is refused.
        QTest::newRow("delete") << "123"
                                << "" << true << "12";
        QTest::newRow("delete on empty") << ""
                                         << "" << false << "";
    }
    void typingRule()
    {
        QFETCH(QString, current);
        QFETCH(QString, inserted);
        QFETCH(bool, accepted);
        QFETCH(QString, next);
        // A marker that no row expects as a result, so any write to the output on a refusal shows
        // up.
        QString out = QStringLiteral("untouched");
        QCOMPARE(PasswordEntry::change(current, inserted, &out), accepted);
        QCOMPARE(out, accepted ? next : QStringLiteral("untouched"));
    }

    void completeEntries()
    {
        // Completeness is about six digits, not about the number they form, so zeros alone are
        // enough.
        QVERIFY(PasswordEntry::isComplete("000000"));
        QVERIFY(!PasswordEntry::isComplete("12345"));
        QVERIFY(!PasswordEntry::isComplete("12345a"));
        QVERIFY(!PasswordEntry::isComplete("1234567"));
    }

    // Both limits are inclusive: 1000 is accepted against a balance of 1000, and 5000 against
    // 5000. The verdict is carried as an int, so the enum needs no metatype of its own.
    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<int>("verdict");
        using V = WithdrawAmount::Verdict;
        // The fraction is dropped, not rounded: 12.9 becomes 12.
        QTest::newRow("decimal") << "12.9"
                                 << "5000" << qint64(12) << int(V::BelowMinimum);
        QTest::newRow("blank and letters") << " 1500abc"
                                           << "5000" << qint64(1500) << int(V::Accepted);
        QTest::newRow("empty") << ""
                               << "5000" << qint64(0) << int(V::BelowMinimum);
        QTest::newRow("negative") << "-5"
                                  << "5000" << qint64(-5) << int(V::BelowMinimum);
        // Twenty-five nines do not fit in a qint64. The amount stops at the largest value instead
        // of wrapping round, and so is judged over the balance of 5000.
        QTest::newRow("25 digits saturate")
            << QString(25, QLatin1Char('9')) << "5000" << std::numeric_limits<qint64>::max()
            << int(V::OverBalance);
        QTest::newRow("exactly the minimum") << "1000"
                                             << "1000" << qint64(1000) << int(V::Accepted);
        QTest::newRow("exactly the balance") << "5000"
                                             << "5000" << qint64(5000) << int(V::Accepted);
        QTest::newRow("over the balance") << "7000"
                                          << "5000" << qint64(7000) << int(V::OverBalance);
        // An empty stored balance covers nothing, so even the minimum amount is over it.
        QTest::newRow("no balance stored") << "1000"
                                           << "" << qint64(1000) << int(V::OverBalance);
    }
    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(qint64, amount);
        QFETCH(int, verdict);
        QCOMPARE(WithdrawAmount::normalise(typed), amount);
        QCOMPARE(int(WithdrawAmount::judge(amount, WithdrawAmount::balance(stored))), verdict);
    }

    // On success the result is a dictionary with the accounts and the password flag; on failure it
    // is the bare flag or an error text. Only "0" or the number 0 makes isSecond false, and isSet
    // is true only when such a zero comes with a failure.
    void accountListReplies_data()
    {
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("accounts");
        QTest::addColumn<bool>("isSecond");
        QTest::addColumn<bool>("isSet");
        const QVariantMap account {{"zhifubao", "13812345678"}, {"zhifubao_xingming", "王五"}};
        QTest::newRow("accounts, password") << QVariant(
            QVariantMap {{"info", QVariantList {account, account}}, {"is_zhifumima", "1"}})
                                            << true << 2 << true << false;
        QTest::newRow("accounts, no password")
            << QVariant(QVariantMap {{"info", QVariantList {account}}, {"is_zhifumima", "0"}})
            << true << 1 << false << false;
        QTest::newRow("accounts, the number 0")
            << QVariant(QVariantMap {{"info", QVariantList {account}}, {"is_zhifumima", 0}}) << true
            << 1 << false << false;
        // A null flag is not a zero, so it reads as if a password existed.
        QTest::newRow("accounts, null flag") << QVariant(QVariantMap {
            {"info", QVariantList {account}}, {"is_zhifumima", QVariant::fromValue(nullptr)}})
                                             << true << 1 << true << false;
        QTest::newRow("info not a list")
            << QVariant(QVariantMap {{"info", "none"}, {"is_zhifumima", "1"}}) << true << 0 << true
            << false;
        // Of three entries only the dictionary counts, giving one account. The flag is absent
        // here, which reads the same way as null.
        QTest::newRow("info with a non-dictionary row")
            << QVariant(QVariantMap {{"info", QVariantList {account, "x", 3}}}) << true << 1 << true
            << false;
        QTest::newRow("no accounts, no password") << QVariant("0") << false << 0 << false << true;
        QTest::newRow("no accounts, the number 0") << QVariant(0) << false << 0 << false << true;
        QTest::newRow("no accounts, null flag")
            << QVariant::fromValue(nullptr) << false << 0 << true << false;
        QTest::newRow("no accounts, password") << QVariant("1") << false << 0 << true << false;
        // The error text arrives where the flag would be; as it is not "0", isSet stays false.
        QTest::newRow("transport failure") << QVariant("连接超时") << false << 0 << true << false;
    }
    void accountListReplies()
    {
        QFETCH(QVariant, result);
        QFETCH(bool, success);
        QFETCH(int, accounts);
        QFETCH(bool, isSecond);
        QFETCH(bool, isSet);
        const AccountListReply reply = AccountListReply::read(result, success);
        QCOMPARE(reply.accounts.size(), accounts);
        QCOMPARE(reply.isSecond, isSecond);
        QCOMPARE(reply.isSet, isSet);
    }

    void payeeAccounts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("short e-mail") << "a@b.cn" << true;
        QTest::newRow("@ early e-mail") << "ab@x.cn" << true;
        QTest::newRow("long top level") << "a@b.abcde" << false;
        // The prefixes 13 and 158 are accepted, while the loop below refuses 154, so the third
        // digit matters after 15.
        QTest::newRow("13 and nine digits") << "13012345678" << true;
        QTest::newRow("158") << "15812345678" << true;
        for (const char *prefix : {"14", "17", "154", "181", "183", "184"}) {
            // Padding with fives to eleven characters, as in "14" to "14555555555", gives each
            // number the right length, so the refusal comes from the prefix alone.
            const QString number = QString::fromLatin1(prefix).leftJustified(11, QLatin1Char('5'));
            QTest::newRow(qPrintable(QStringLiteral("refused %1").arg(prefix))) << number << false;
        }
        QTest::newRow("five digits") << "12345" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("full-width digits") << QStringLiteral("１３８１２３４５６７８") << false;
        // The account is not trimmed: one trailing blank turns the number accepted as a mobile
        // into a refused one.
        QTest::newRow("trailing blank") << "13812345678 " << false;
    }
    void payeeAccounts()
    {
        QFETCH(QString, account);
        QFETCH(bool, accepted);
        QCOMPARE(PayeeAccount::isAccepted(account), accepted);
    }
};

// Runs on QCoreApplication, without a display, so code tested here must not create widgets.
QTEST_GUILESS_MAIN(WalletCoreTest)
#include "tst_walletcore.moc"
