#pragma once

#include "CloudUploadClient.h"

#include <QList>

namespace platform {

// The upload client kept local: every upload goes to the service journal ("cloudUpload",
// with the key, the token and the byte count or file path) and waits until a test answers it.
class LocalCloudUploadClient : public CloudUploadClient
{
public:
    void putData(const QByteArray &data, const QString &key, const QString &token,
                 Completion completion) override;
    void putFile(const QString &filePath, const QString &key, const QString &token,
                 Completion completion) override;

    int pendingCount() const { return int(m_pending.size()); }
    // Answers the oldest waiting upload; false when none waits.
    bool answer(const CloudUploadInfo &info, const QVariantMap &response = {});

private:
    struct Pending
    {
        QString key;
        Completion completion;
    };
    QList<Pending> m_pending;
};

} // namespace platform
