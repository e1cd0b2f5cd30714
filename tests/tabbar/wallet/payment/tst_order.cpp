/*
 * Tests the payment order's text, its RSA signature and the merchant configuration that supplies
 * the key. The order tests compare the text built from chosen fields, the signing tests compare
 * against the openssl command line program, which must be installed, and the configuration tests
 * write a merchant file with chosen permissions. The tests share a message handler that collects
 * log lines in captured, and many of them use one RSA key made at the start of the run. Before
 * each test and each data row, init gives a fresh home, an empty captured list and no VELMORA_PAY
 * variables.
 */
#include "TestHome.h"
#include "WallTime.h"

#include "common/QDVLog.h"
#include "platform/core/Paths.h"
#include "tabbar/wallet/payment/Order.h"
#include "tabbar/wallet/payment/OrderSigner.h"
#include "tabbar/wallet/payment/PaymentConfig.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

// Log messages since the last clear. Tests search it for expected lines and count its entries, so
// anything logged between the clear and the check matters.
QStringList captured;
// The handler that was active before capture. Messages are passed on to it, so they still reach
// the output they went to before.
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    captured.append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// A PKCS#8 DER key made for this run only, as the one-line Base64 the configuration holds.
QByteArray pkcs8Der(EVP_PKEY *key)
{
    // The key stays with the caller. Only the PKCS#8 wrapper made here is freed here.
    PKCS8_PRIV_KEY_INFO *info = EVP_PKEY2PKCS8(key);
    // A null pointer tells OpenSSL to allocate the output buffer itself, which then has to be
    // released with OPENSSL_free.
    unsigned char *out = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
    // This constructor copies the bytes, so the buffer can be freed before the array is returned.
    QByteArray der(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    PKCS8_PRIV_KEY_INFO_free(info);
    return der;
}

QByteArray rsaKeyDer(int bits)
{
    EVP_PKEY *key = EVP_RSA_gen(unsigned(bits));
    const QByteArray der = pkcs8Der(key);
    EVP_PKEY_free(key);
    return der;
}

QByteArray ecKeyDer()
{
    // A well-formed PKCS#8 key of the wrong kind. It shows that the signer refuses a key that is
    // not RSA, and not merely text it cannot decode.
    EVP_PKEY *key = EVP_EC_gen("P-256");
    const QByteArray der = pkcs8Der(key);
    EVP_PKEY_free(key);
    return der;
}

// Runs the openssl program with input on its standard input and returns what it writes to standard
// output. exitCode receives the program's own code, or -1 when it crashed, so a caller that
// compares with 0 catches both kinds of failure.
QByteArray runOpenssl(const QStringList &arguments, const QByteArray &input, int *exitCode)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), arguments);
    process.write(input);
    // Marks the end of the input. Without it a dgst command that reads standard input would keep
    // waiting for more.
    process.closeWriteChannel();
    process.waitForFinished(testsupport::kWorkWaitMs);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Joins the contents of the files below root, including hidden ones, into one text to search. A
// file that cannot be opened is skipped. Bytes that are not UTF-8 get replaced, which does not
// matter when looking for plain ASCII such as Base64.
QString allFilesUnder(const QString &root)
{
    QString text;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

} // namespace

class TstOrder : public QObject
{
    Q_OBJECT

private:
    // PKCS#8 DER of a 1024-bit key, made once because generating RSA keys is slow. Tests turn it
    // into Base64 when they need the configuration's form.
    QByteArray m_der1024;

private slots:
    void initTestCase()
    {
        previousHandler = qInstallMessageHandler(capture);
        m_der1024 = rsaKeyDer(1024);
    }

    void init()
    {
        testsupport::useFreshHome();
        // Cleared after the home is prepared, so messages from that step are not counted against
        // the test.
        captured.clear();
        // The environment wins over the merchant file, so a variable left by the shell or by an
        // earlier row would hide what the file says.
        for (const char *name : {"VELMORA_PAY_PARTNER", "VELMORA_PAY_SELLER", "VELMORA_PAY_NOTIFY",
                                 "VELMORA_PAY_SHOW", "VELMORA_PAY_KEY"})
            qunsetenv(name);
    }

    void description_data()
    {
        // A case number that description() turns into a set of assigned fields. The number here
        // and the switch there must be kept in step.
        QTest::addColumn<int>("fill");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing") << 0 << QString();
        QTest::newRow("only partner") << 1 << QStringLiteral("partner=\"P\"");
        // Only partner is written without a leading ampersand. When it was never set, the text
        // therefore begins with one.
        QTest::newRow("null partner, seller") << 2 << QStringLiteral("&seller_id=\"S\"");
        // A field that was assigned is written even when its value is empty or a null QString. A
        // field that was never assigned leaves no pair at all.
        QTest::newRow("empty values") << 3 << QStringLiteral("partner=\"\"&total_fee=\"\"");
        // Extra pairs follow the fixed ones in the order they were appended: zeta stays before
        // alpha, with no sorting.
        QTest::newRow("extra pairs in their order")
            << 4 << QStringLiteral("partner=\"P\"&app_id=\"A\"&zeta=\"1\"&alpha=\"2\"");
        // The order of the pairs is fixed and is part of what gets signed, so moving one changes
        // the signature.
        QTest::newRow("twelve pairs")
            << 5
            << QStringLiteral("partner=\"P\"&seller_id=\"S\"&out_trade_no=\"T\"&subject=\"标题\""
                              "&body=\"标题\"&total_fee=\"29\"&notify_url=\"N\""
                              "&service=\"mobile.securitypay.pay\"&payment_type=\"1\""
                              "&_input_charset=\"utf-8\"&it_b_pay=\"30m\"&show_url=\"U\"");
        // Values are written without any escaping. The separate check for unsafe values, tested
        // below, is what tells that such a quote is present.
        QTest::newRow("verbatim quote and ampersand") << 6 << QStringLiteral("&subject=\"a\"b&c\"");
    }

    void description()
    {
        QFETCH(int, fill);
        QFETCH(QString, expected);
        Order order = Order::order();
        QVERIFY(!order.extraParams().has_value());
        switch (fill) {
        case 1:
            order.partner = QStringLiteral("P");
            break;
        case 2:
            order.seller = QStringLiteral("S");
            break;
        case 3:
            order.partner = QString();
            order.amount = QStringLiteral("");
            break;
        case 4:
            order.partner = QStringLiteral("P");
            order.appID = QStringLiteral("A");
            // The extra pairs start out absent, as checked above, so the list has to be created
            // before anything can be appended.
            order.extraParams().emplace();
            order.extraParams()->append({QStringLiteral("zeta"), QStringLiteral("1")});
            order.extraParams()->append({QStringLiteral("alpha"), QStringLiteral("2")});
            break;
        case 5:
            order.partner = QStringLiteral("P");
            order.seller = QStringLiteral("S");
            order.tradeNO = QStringLiteral("T");
            order.productName = QStringLiteral("标题");
            order.productDescription = QStringLiteral("标题");
            order.amount = QStringLiteral("29");
            order.notifyURL = QStringLiteral("N");
            order.service = QStringLiteral("mobile.securitypay.pay");
            order.paymentType = QStringLiteral("1");
            order.inputCharset = QStringLiteral("utf-8");
            order.itBPay = QStringLiteral("30m");
            order.showUrl = QStringLiteral("U");
            break;
        case 6:
            order.productName = QStringLiteral("a\"b&c");
            break;
        }
        QCOMPARE(order.description(), expected);
    }

    void unsafeValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("unsafe");
        QTest::newRow("plain") << QStringLiteral("支付宝支付29元") << false;
        // An ampersand is allowed because the value stands between quotes. A quote would end the
        // value early, so it counts as unsafe, as do line breaks and U+0000.
        QTest::newRow("ampersand") << QStringLiteral("a&b") << false;
        QTest::newRow("quote") << QStringLiteral("a\"b") << true;
        QTest::newRow("CR") << QStringLiteral("a\rb") << true;
        QTest::newRow("LF") << QStringLiteral("a\nb") << true;
        // Starts from "ab" and inserts the U+0000 at index 1, so that text stands on both sides of
        // it.
        QTest::newRow("U+0000") << QString(QStringLiteral("ab")).insert(1, QChar(0)) << true;
    }

    void unsafeValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, unsafe);
        Order order = Order::order();
        order.productName = value;
        QCOMPARE(order.holdsUnsafeValue(), unsafe);
        // The same value is tried as an extra pair, since the check has to cover those as well as
        // the fixed fields.
        Order extra = Order::order();
        extra.extraParams().emplace();
        extra.extraParams()->append({QStringLiteral("k"), value});
        QCOMPARE(extra.holdsUnsafeValue(), unsafe);
    }

    // The signature is what the standard tool makes with the same key, verifies, and is stable.
    void signatureMatchesOpenssl()
    {
        QTemporaryDir dir;
        const QString keyPath = dir.filePath(QStringLiteral("key.der"));
        QFile keyFile(keyPath);
        QVERIFY(keyFile.open(QIODevice::WriteOnly));
        keyFile.write(m_der1024);
        // Closing writes out the buffered bytes, so the openssl program finds the whole key in the
        // file.
        keyFile.close();

        // The Chinese characters make the encoding matter: the signature must cover the UTF-8
        // bytes, which is also what the tool receives.
        const QString text = QStringLiteral("partner=\"P\"&subject=\"活动 29元\"");
        OrderSigner signer(QString::fromLatin1(m_der1024.toBase64()));
        const QByteArray ours = signer.signatureBytes(text);
        // An RSA signature is as long as the modulus: 1024 bits / 8 = 128 bytes.
        QCOMPARE(ours.size(), 128);

        int code = -1;
        const QByteArray theirs
            = runOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-sign"),
                          keyPath, QStringLiteral("-keyform"), QStringLiteral("DER")},
                         text.toUtf8(), &code);
        QCOMPARE(code, 0);
        // Equality byte for byte can be expected because this signature scheme (PKCS#1 v1.5
        // padding with SHA-1) uses no random data.
        QCOMPARE(ours, theirs);

        const QString sigPath = dir.filePath(QStringLiteral("sig"));
        QFile sigFile(sigPath);
        QVERIFY(sigFile.open(QIODevice::WriteOnly));
        sigFile.write(ours);
        sigFile.close();
        const QString pubPath = dir.filePath(QStringLiteral("pub.pem"));
        // Extracts the public half, so the check that follows works without the private key, as a
        // receiver's would.
        runOpenssl({QStringLiteral("pkey"), QStringLiteral("-inform"), QStringLiteral("DER"),
                    QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                    QStringLiteral("-out"), pubPath},
                   {}, &code);
        QCOMPARE(code, 0);
        // With -verify the program exits with 0 only when the signature fits the text, so the exit
        // code is the verdict.
        runOpenssl({QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-verify"),
                    pubPath, QStringLiteral("-signature"), sigPath},
                   text.toUtf8(), &code);
        QCOMPARE(code, 0);

        const QString escaped = signer.signString(text);
        // Signing twice with one signer and once with a new one must agree, so no state may carry
        // over from one call to the next.
        QCOMPARE(escaped, signer.signString(text));
        QCOMPARE(escaped, OrderSigner(QString::fromLatin1(m_der1024.toBase64())).signString(text));
        // Plus, slash and equals sign are Base64 characters with a meaning of their own in a URL.
        // They must arrive percent-escaped, and undoing the escapes and then the Base64 must give
        // the raw signature again.
        QVERIFY(!escaped.contains(QLatin1Char('+')));
        QVERIFY(!escaped.contains(QLatin1Char('/')));
        QVERIFY(!escaped.contains(QLatin1Char('=')));
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromPercentEncoding(escaped.toLatin1())), ours);
        QCOMPARE(OrderSigner::algorithmName(), QStringLiteral("RSA"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("signs");
        QTest::addColumn<bool>("readError");
        const QString good = QString::fromLatin1(rsaKeyDer(1024).toBase64());
        QString wrapped;
        // Cuts the key into pieces of 64 characters, each followed by CRLF. The last piece may be
        // shorter, as mid() stops at the end of the text.
        for (qsizetype i = 0; i < good.size(); i += 64)
            wrapped += good.mid(i, 64) + QStringLiteral("\r\n");
        QTest::newRow("one line") << good << true << false;
        QTest::newRow("CRLF every 64") << wrapped << true << false;
        QTest::newRow("2048 bits")
            << QString::fromLatin1(rsaKeyDer(2048).toBase64()) << true << false;
        QTest::newRow("4096 bits")
            << QString::fromLatin1(rsaKeyDer(4096).toBase64()) << true << false;
        QTest::newRow("empty") << QString() << false << true;
        QTest::newRow("abc") << QStringLiteral("abc") << false << true;
        // The first half alone: the DER header announces more bytes than follow, so the key cannot
        // be read.
        QTest::newRow("truncated") << good.left(good.size() / 2) << false << true;
        QTest::newRow("EC") << QString::fromLatin1(ecKeyDer().toBase64()) << false << true;
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(bool, signs);
        QFETCH(bool, readError);
        // OpenSSL's error queue belongs to the thread and outlives a call. Emptying it first means
        // the check at the end judges only this signing.
        ERR_clear_error();
        const QString signature = OrderSigner(key).signString(QStringLiteral("partner=\"P\""));
        // A null text, not just an empty one, is how the signer reports failure.
        QCOMPARE(!signature.isNull(), signs);
        QCOMPARE(captured.contains(QStringLiteral("rsa_private read error")), readError);
        // Even a failed key read must leave the queue empty, or later OpenSSL code on this thread
        // could take the old error for its own.
        QCOMPARE(ERR_peek_error(), 0ul);
    }

    void lineBreaksSignAlike()
    {
        const QString good = QString::fromLatin1(m_der1024.toBase64());
        QString wrapped;
        for (qsizetype i = 0; i < good.size(); i += 64)
            wrapped += good.mid(i, 64) + QStringLiteral("\r\n");
        QCOMPARE(OrderSigner(wrapped).signString(QStringLiteral("x")),
                 OrderSigner(good).signString(QStringLiteral("x")));
    }

    // Signing up to a U+0000 would sign a different order than the one handed over.
    void nulInTextGivesNull()
    {
        OrderSigner signer(QString::fromLatin1(m_der1024.toBase64()));
        QString text = QStringLiteral("partner=\"P\"&x=\"1\"");
        // The unchanged text is signed first, so the null result below can only come from the
        // inserted character and not from the key.
        QVERIFY(!signer.signString(text).isNull());
        text.insert(5, QChar(0));
        QVERIFY(signer.signString(text).isNull());
    }

    void configuration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("environment");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<bool>("warned");
        QTest::newRow("0600 read") << 0600 << false << QStringLiteral("file-partner") << false;
        // A file that others may read is refused as a whole: the partner stays empty and one
        // warning is logged. Read access for the group alone, as in 0640, is enough for that.
        QTest::newRow("0644 refused") << 0644 << false << QString() << true;
        QTest::newRow("0640 refused") << 0640 << false << QString() << true;
        QTest::newRow("environment first")
            << 0600 << true << QStringLiteral("env-partner") << false;
    }

    void configuration()
    {
        QFETCH(int, mode);
        QFETCH(bool, environment);
        QFETCH(QString, partner);
        QFETCH(bool, warned);
        const QString keyText = QString::fromLatin1(m_der1024.toBase64());
        // Opening a file for writing does not create its directory, so that has to exist first.
        QDir().mkpath(platform::Paths::preferences());
        QFile file(PaymentConfig::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray content = QJsonDocument(QJsonObject {{"partner", "file-partner"},
                                                              {"seller", "file-seller"},
                                                              {"notify", "http://n.test/"},
                                                              {"show", "m.test"},
                                                              {"key", keyText}})
                                       .toJson();
        file.write(content);
        file.close();
        QFileDevice::Permissions permissions;
        // Translates the octal mode bit by bit. 0640, for example, contains 0400, 0200 and 0040,
        // which gives the owner reading and writing and the group reading.
        if (mode & 0400)
            permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
        if (mode & 0200)
            permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
        if (mode & 0040)
            permissions |= QFileDevice::ReadGroup;
        if (mode & 0004)
            permissions |= QFileDevice::ReadOther;
        QVERIFY(file.setPermissions(permissions));
        if (environment)
            qputenv("VELMORA_PAY_PARTNER", "env-partner");

        // From here on only messages from load() are collected, which makes the exact count below
        // meaningful.
        captured.clear();
        const PaymentConfig config = PaymentConfig::load();
        QCOMPARE(config.partner, partner);
        // The remaining fields are compared only where the file was accepted and nothing overrides
        // it. The environment row checks the partner alone.
        if (!partner.isEmpty() && !environment) {
            QCOMPARE(config.seller, QStringLiteral("file-seller"));
            // The path is joined directly to the configured base, which brings its own trailing
            // slash.
            QCOMPARE(config.notifyURL(), QStringLiteral("http://n.test/ZhiFuBao/notify_url"));
            QCOMPARE(config.privateKey, keyText);
            QVERIFY(config.hasMerchant());
        }
        QCOMPARE(captured.size(), warned ? 1 : 0);
        if (warned) {
            // The warning has to name the file so that the user can find it, but must repeat
            // neither the partner nor the start of the key.
            QVERIFY(captured.first().contains(QStringLiteral("merchant.json")));
            QVERIFY(!captured.first().contains(QStringLiteral("file-partner")));
            QVERIFY(!captured.first().contains(keyText.left(20)));
        }
        // Reading never rewrites the merchant's file.
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // Signing leaves no key anywhere under the home, and no secret reaches the error log.
    void noSecretLeftBehind()
    {
        const QString keyText = QString::fromLatin1(m_der1024.toBase64());
        // Makes sure there is a log in the home, so that the search below also covers a log that
        // was really written.
        QDV::writefile(QStringLiteral("a record so the log exists"));
        OrderSigner(keyText).signString(QStringLiteral("partner=\"P\""));
        // A key that cannot be read takes the error path, which must not leave anything secret
        // behind either.
        OrderSigner(QStringLiteral("abc")).signString(QStringLiteral("partner=\"P\""));
        const QString everything = allFilesUnder(platform::Paths::home());
        // Forty characters from inside the key are enough to recognise it, even in a copy that
        // lacks the beginning.
        QVERIFY(!everything.contains(keyText.mid(40, 40)));
        QVERIFY(!everything.contains(QStringLiteral("PRIVATE KEY")));
        QVERIFY(!QFile::exists(platform::Paths::documents()
                               + QStringLiteral("/AlixPay-RSAPrivateKey")));
        // as_const keeps the loop from detaching, and so copying, the shared list.
        for (const QString &line : std::as_const(captured))
            QVERIFY(!line.contains(keyText.mid(40, 40)));
    }
};

QTEST_GUILESS_MAIN(TstOrder)
#include "tst_order.moc"
