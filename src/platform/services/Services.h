#pragma once

#include <QUrl>
#include <functional>
#include <memory>

namespace platform {

class AnalyticsService;
class ChatPlatform;
class CloudUploadClient;
class LocalAnalyticsService;
class LocalChatPlatform;
class LocalCloudUploadClient;
class LocalMapService;
class LocalPaymentPlatform;
class LocalPushService;
class LocalShareService;
class MapService;
class PaymentPlatform;
class PushService;
class ShareService;

// The local implementations that installLocal() put in place, for a test to drive.
struct LocalServices
{
    LocalPushService *push = nullptr;
    LocalAnalyticsService *analytics = nullptr;
    LocalShareService *share = nullptr;
    LocalChatPlatform *chat = nullptr;
    LocalPaymentPlatform *payment = nullptr;
    LocalMapService *map = nullptr;
    LocalCloudUploadClient *cloudUpload = nullptr;
};

// The one place the application reaches its outside services through. Each starts as its
// local implementation; tests swap in fresh ones (or their own) before they run.
// GUI thread only.
class Services
{
public:
    static PushService &push();
    static AnalyticsService &analytics();
    static ShareService &share();
    static ChatPlatform &chat();
    static PaymentPlatform &payment();
    static MapService &map();
    // The cloud-storage upload client, made with its default configuration on first use.
    static CloudUploadClient &cloudUpload();

    static void setPush(std::unique_ptr<PushService> service);
    static void setAnalytics(std::unique_ptr<AnalyticsService> service);
    static void setShare(std::unique_ptr<ShareService> service);
    static void setChat(std::unique_ptr<ChatPlatform> service);
    static void setPayment(std::unique_ptr<PaymentPlatform> service);
    static void setMap(std::unique_ptr<MapService> service);
    static void setCloudUpload(std::unique_ptr<CloudUploadClient> client);

    // Fresh local implementations of all of them and an empty service journal.
    static LocalServices installLocal();

    // How an outside application opens this one by URL: the application installs its URL
    // entry here; openURL() calls it (false when none is installed).
    static void setURLOpener(std::function<bool(const QUrl &)> opener);
    static bool openURL(const QUrl &url);
};

} // namespace platform
