#include "QiniuManager.h"

#include "platform/services/CloudUploadClient.h"
#include "platform/services/Services.h"

platform::CloudUploadClient &QiniuManager::share()
{
    // The services registry keeps the one client, so a test's local client is the one shared.
    return platform::Services::cloudUpload();
}
