/*
 * Times the signing of a payment order through Order and OrderSigner against direct libcrypto
 * calls on the same text and key, with whole runs of the openssl command as a further reference.
 * The RSA keys are generated once per process and shared by all three ways. The benchmark leaves
 * its paired times in a global map under the key size, and main() turns them into summary rows, so
 * the benchmarks have to run first. The command line runs are started from main() itself, after
 * the benchmarks.
 */
#include "PairedTimes.h"
#include "RatioReporter.h"

#include "tabbar/wallet/payment/Order.h"
#include "tabbar/wallet/payment/OrderSigner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <vector>

namespace {

// Keys made for this run only.
QByteArray keyDer(int bits)
{
    EVP_PKEY *key = EVP_RSA_gen(unsigned(bits));
    PKCS8_PRIV_KEY_INFO *info = EVP_PKEY2PKCS8(key);
    // A null pointer makes the i2d call allocate the buffer, which then belongs to this function.
    // The QByteArray takes its own copy before the buffer is freed.
    unsigned char *out = nullptr;
    const int length = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
    QByteArray der(reinterpret_cast<const char *>(out), length);
    OPENSSL_free(out);
    PKCS8_PRIV_KEY_INFO_free(info);
    EVP_PKEY_free(key);
    return der;
}

const QByteArray &der(int bits)
{
    // Both keys are made on the first call, whichever size is asked, and any size other than 1024
    // gets the 2048-bit one. The benchmark makes that first call before its timing loop, so key
    // generation is not in the times.
    static const QByteArray k1024 = keyDer(1024);
    static const QByteArray k2048 = keyDer(2048);
    return bits == 1024 ? k1024 : k2048;
}

Order sampleOrder()
{
    Order order = Order::order();
    order.partner = QStringLiteral("demo-partner");
    order.seller = QStringLiteral("demo-seller@velmora.example");
    order.tradeNO = QStringLiteral("17655552001230");
    order.productName = QStringLiteral("支付宝支付29元");
    order.productDescription = QStringLiteral("支付宝支付29元");
    order.amount = QStringLiteral("29");
    order.notifyURL = QStringLiteral("http://127.0.0.1:8848/ZhiFuBao/notify_url");
    order.service = QStringLiteral("mobile.securitypay.pay");
    order.paymentType = QStringLiteral("1");
    order.inputCharset = QStringLiteral("utf-8");
    order.itBPay = QStringLiteral("30m");
    order.showUrl = QStringLiteral("m.velmora.example");
    return order;
}

// Ours: the order string, the in-memory signer from the key text, the signed order string.
bool signedOrder(const QString &key, const Order &order)
{
    const QString spec = order.description();
    // The signer is built anew from the key text on each call, so its construction counts in the
    // time. An empty signature means failure.
    const QString sign = OrderSigner(key).signString(spec);
    // The three values go in by a single arg() call, so a percent sign inside the order text is
    // not taken for a placeholder.
    const QString full = QStringLiteral("%1&sign=\"%2\"&sign_type=\"%3\"")
                             .arg(spec, sign, OrderSigner::algorithmName());
    benchmark::DoNotOptimize(full);
    return !sign.isEmpty();
}

// Bare: the same bytes signed from the same DER key with the three libcrypto calls.
void bareSign(const QByteArray &key, const QByteArray &text)
{
    // d2i moves the pointer it is given past the key, hence a separate variable.
    const unsigned char *p = reinterpret_cast<const unsigned char *>(key.constData());
    EVP_PKEY *pkey = d2i_AutoPrivateKey(nullptr, &p, long(key.size()));
    // The key check is part of the bare time; its result is only kept from being optimized away.
    EVP_PKEY_CTX *check = EVP_PKEY_CTX_new_from_pkey(nullptr, pkey, nullptr);
    const int ok = EVP_PKEY_check(check);
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    // An RSA signature is as long as the key: 128 bytes for 1024 bits, 256 for 2048. The length
    // goes in as the buffer's capacity and comes back as the size used.
    unsigned char sig[512];
    size_t length = sizeof sig;
    EVP_DigestSignInit(md, nullptr, EVP_sha1(), nullptr, pkey);
    EVP_DigestSign(md, sig, &length, reinterpret_cast<const unsigned char *>(text.constData()),
                   size_t(text.size()));
    benchmark::DoNotOptimize(sig);
    benchmark::DoNotOptimize(ok);
    EVP_MD_CTX_free(md);
    EVP_PKEY_CTX_free(check);
    EVP_PKEY_free(pkey);
}

// The signings of each key size, ours and bare in pairs.
std::map<int, benchsupport::Pairs> g_signings;

void BM_SignedOrderAgainstBare(benchmark::State &state)
{
    const int bits = int(state.range(0));
    const QString key = QString::fromLatin1(der(bits).toBase64());
    const Order order = sampleOrder();
    const QByteArray text = order.description().toUtf8();
    benchsupport::Pairs &pairs = g_signings[bits];
    pairs.oneCpu = true;
    bool failed = false;
    int i = 0;
    for (auto _ : state) {
        pairs.run(
            i++, [&] { return benchsupport::timed([&] { failed |= !signedOrder(key, order); }); },
            [&] { return benchsupport::timed([&] { bareSign(der(bits), text); }); });
    }
    if (failed) {
        // One failure in any iteration discards all times of this size. The erase leaves the pairs
        // reference dangling, so the function must return without touching it.
        g_signings.erase(bits);
        state.SkipWithError("signing failed");
        return;
    }
    pairs.count(state);
}
BENCHMARK(BM_SignedOrderAgainstBare)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::runs(15));

// The standard tool as an outside reference: median of a few whole runs of openssl dgst.
double opensslMedianMs(int bits)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("key.der"));
    QFile file(path);
    // A result of 0 stands for no measurement: the key file did not open, or a run failed or took
    // over 30 seconds.
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(der(bits));
    file.close();
    const QByteArray text = sampleOrder().description().toUtf8();
    std::vector<double> times;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral("openssl"),
                      {QStringLiteral("dgst"), QStringLiteral("-sha1"), QStringLiteral("-sign"),
                       path, QStringLiteral("-keyform"), QStringLiteral("DER")});
        process.write(text);
        // The tool reads its input to the end, so without this it would wait until the timeout.
        process.closeWriteChannel();
        if (!process.waitForFinished(30000) || process.exitCode() != 0)
            return 0;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Of seven sorted times, index 3 is the middle one.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchsupport::RatioReporter reporter;
    benchsupport::runBenchmarks(argc, argv, &reporter);

    benchsupport::Summary &summary = benchsupport::Summary::instance();
    const auto ratio = [&](int bits) {
        const benchsupport::Pairs &pairs = g_signings[bits];
        summary.ratio(
            benchsupport::Summary::format("signed order string / bare libcrypto, %d bits", bits),
            benchsupport::median(pairs.ours), benchsupport::median(pairs.reference), 1.2, "ms",
            pairs.ratio());
    };
    ratio(1024);
    ratio(2048);
    // Indexing the map creates an empty entry for a size that was skipped or filtered out; -1 then
    // stands for no times.
    const auto ours = [&](int bits) {
        return g_signings[bits].ours.empty() ? -1 : benchsupport::median(g_signings[bits].ours);
    };
    summary.atMost("signed order string, 1024 bits", ours(1024), "ms", 10);
    summary.info("signed order string, 2048 bits", summary.amount(ours(2048), "ms"));
    // Each of these rows starts seven processes at this point.
    summary.info("openssl dgst -sha1 -sign (whole process), 1024 bits",
                 summary.amount(opensslMedianMs(1024), "ms"));
    summary.info("openssl dgst -sha1 -sign (whole process), 2048 bits",
                 summary.amount(opensslMedianMs(2048), "ms"));
    return summary.print("Payments");
}
