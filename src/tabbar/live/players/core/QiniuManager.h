#pragma once

namespace platform {
class CloudUploadClient;
} // namespace platform

// The one access point to the cloud-storage upload client. GUI thread only.
class QiniuManager
{
public:
    // The shared upload client, made with its default configuration on the first call.
    static platform::CloudUploadClient &share();
};
