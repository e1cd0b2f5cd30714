/*
 * One registry owns a slot for each service. A getter fills an empty slot with the local
 * implementation and then keeps returning that object until a setter replaces it. installLocal()
 * replaces all the services at once and hands back plain pointers to the new ones. The URL opener
 * lives in the same registry but has no default, so openURL() answers false until one is
 * installed.
 */
#include "Services.h"

#include "LocalAnalyticsService.h"
#include "LocalChatPlatform.h"
#include "LocalCloudUploadClient.h"
#include "LocalMapService.h"
#include "LocalPaymentPlatform.h"
#include "LocalPushService.h"
#include "LocalShareService.h"
#include "ServiceJournal.h"

namespace platform {

namespace {
struct Registry
{
    std::unique_ptr<PushService> push;
    std::unique_ptr<AnalyticsService> analytics;
    std::unique_ptr<ShareService> share;
    std::unique_ptr<ChatPlatform> chat;
    std::unique_ptr<PaymentPlatform> payment;
    std::unique_ptr<MapService> map;
    std::unique_ptr<CloudUploadClient> cloudUpload;
    std::function<bool(const QUrl &)> opener;
};

// Built on first use, so the registry is ready even for a call made while other static objects are
// being initialised.
Registry &registry()
{
    static Registry r;
    return r;
}

// Takes the registry's own pointer by reference, so a service made here stays for the next call.
// For example, push() on an empty slot makes a LocalPushService and a second push() returns the
// same one; after setPush(nullptr) the next push() makes a new one.
template<class Interface, class Local> Interface &slot(std::unique_ptr<Interface> &held)
{
    if (!held)
        held = std::make_unique<Local>();
    return *held;
}
} // namespace

PushService &Services::push()
{
    return slot<PushService, LocalPushService>(registry().push);
}

AnalyticsService &Services::analytics()
{
    return slot<AnalyticsService, LocalAnalyticsService>(registry().analytics);
}

ShareService &Services::share()
{
    return slot<ShareService, LocalShareService>(registry().share);
}

ChatPlatform &Services::chat()
{
    return slot<ChatPlatform, LocalChatPlatform>(registry().chat);
}

PaymentPlatform &Services::payment()
{
    return slot<PaymentPlatform, LocalPaymentPlatform>(registry().payment);
}

MapService &Services::map()
{
    return slot<MapService, LocalMapService>(registry().map);
}

CloudUploadClient &Services::cloudUpload()
{
    return slot<CloudUploadClient, LocalCloudUploadClient>(registry().cloudUpload);
}

// Takes ownership and destroys the service held before, so references from push() and pointers
// from installLocal() to the old one become invalid. The setters below work the same way.
void Services::setPush(std::unique_ptr<PushService> service)
{
    registry().push = std::move(service);
}

void Services::setAnalytics(std::unique_ptr<AnalyticsService> service)
{
    registry().analytics = std::move(service);
}

void Services::setShare(std::unique_ptr<ShareService> service)
{
    registry().share = std::move(service);
}

void Services::setChat(std::unique_ptr<ChatPlatform> service)
{
    registry().chat = std::move(service);
}

void Services::setPayment(std::unique_ptr<PaymentPlatform> service)
{
    registry().payment = std::move(service);
}

void Services::setMap(std::unique_ptr<MapService> service)
{
    registry().map = std::move(service);
}

void Services::setCloudUpload(std::unique_ptr<CloudUploadClient> client)
{
    registry().cloudUpload = std::move(client);
}

LocalServices Services::installLocal()
{
    LocalServices local;
    auto push = std::make_unique<LocalPushService>();
    auto analytics = std::make_unique<LocalAnalyticsService>();
    auto share = std::make_unique<LocalShareService>();
    auto chat = std::make_unique<LocalChatPlatform>();
    auto payment = std::make_unique<LocalPaymentPlatform>();
    auto map = std::make_unique<LocalMapService>();
    auto cloudUpload = std::make_unique<LocalCloudUploadClient>();
    // The addresses are taken before the moves below, which leave these unique_ptrs null. The
    // objects themselves stay where they are, so the pointers remain valid until a slot is
    // replaced.
    local = {push.get(),    analytics.get(), share.get(),      chat.get(),
             payment.get(), map.get(),       cloudUpload.get()};
    setPush(std::move(push));
    setAnalytics(std::move(analytics));
    setShare(std::move(share));
    setChat(std::move(chat));
    setPayment(std::move(payment));
    setMap(std::move(map));
    setCloudUpload(std::move(cloudUpload));
    // Cleared last, so that whatever is recorded while services are built or replaced is dropped
    // too.
    ServiceJournal::shared().clear();
    return local;
}

void Services::setURLOpener(std::function<bool(const QUrl &)> opener)
{
    registry().opener = std::move(opener);
}

bool Services::openURL(const QUrl &url)
{
    // Copied so that an opener that replaces itself is not destroyed while it runs.
    const auto opener = registry().opener;
    // Calling an empty std::function would throw, hence the test.
    return opener ? opener(url) : false;
}

} // namespace platform
