// The addresses handed to `velmora <url>` as the payment and chat platforms return them: read
// as the command line reads an address, then by the payment platform's result readers, the
// chat platform's return reader and the share service.
#include "FuzzSupport.h"

#include "platform/services/ChatPlatformDelegate.h"
#include "platform/services/LocalChatPlatform.h"
#include "platform/services/LocalPaymentPlatform.h"
#include "platform/services/LocalShareService.h"
#include "platform/services/ServiceJournal.h"

#include <QUrl>

namespace {

class Delegate : public platform::ChatPlatformDelegate
{
public:
    void onResp(const platform::ChatResponse &response) override { last = response; }
    platform::ChatResponse last;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl url(text);
    if (!url.isValid() || url.scheme().isEmpty())
        return 0;

    platform::LocalPaymentPlatform payment;
    int results = 0;
    const auto count = [&results](const QVariantMap &result) {
        ++results;
        result.value(QStringLiteral("resultStatus")).toString();
    };
    payment.processOrderWithPaymentResult(url, count);
    payment.processAuthResult(url, count);
    fuzz::check(results <= 1, "one address is one kind of result");

    platform::LocalChatPlatform chat;
    chat.registerApp(QStringLiteral("wx0a1b2c3d4e5f"), QStringLiteral("velmora"));
    Delegate delegate;
    delegate.last.errCode = 12345;
    const bool taken = chat.handleOpenURL(url, &delegate);
    if (taken && url.host() == QLatin1String("pay"))
        fuzz::check(delegate.last.kind == platform::ChatResponse::Kind::Pay,
                    "a pay return is a pay response");

    platform::LocalShareService share;
    share.handleOpenURL(url);
    // The journal records every call; keep it from growing over millions of inputs.
    platform::ServiceJournal::shared().clear();
    return 0;
}
