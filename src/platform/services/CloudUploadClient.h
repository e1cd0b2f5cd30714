#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

// What an upload came to: the HTTP status (200 success; a negative number when nothing was
// answered) and the error text, if any.
struct CloudUploadInfo
{
    int statusCode = 0;
    QString error;

    bool isOK() const { return statusCode == 200 && error.isEmpty(); }
};

// The upload client of the cloud-storage service: puts bytes or a file under a key with an
// upload token. GUI thread only; the completion comes later, never inside the call.
class CloudUploadClient
{
public:
    using Completion = std::function<void(const CloudUploadInfo &info, const QString &key,
                                          const QVariantMap &response)>;

    virtual ~CloudUploadClient();

    virtual void putData(const QByteArray &data, const QString &key, const QString &token,
                         Completion completion)
        = 0;
    virtual void putFile(const QString &filePath, const QString &key, const QString &token,
                         Completion completion)
        = 0;
};

} // namespace platform
