/*
 * Journals uploads and queues their completions without transferring anything. putData() and
 * putFile() share one queue, so answer() serves both in order of arrival.
 */
#include "LocalCloudUploadClient.h"

#include "ServiceJournal.h"

namespace platform {

void LocalCloudUploadClient::putData(const QByteArray &data, const QString &key,
                                     const QString &token, Completion completion)
{
    ServiceJournal::shared().record("cloudUpload", "putData", {key, token, data.size()});
    m_pending.append({key, std::move(completion)});
}

void LocalCloudUploadClient::putFile(const QString &filePath, const QString &key,
                                     const QString &token, Completion completion)
{
    ServiceJournal::shared().record("cloudUpload", "putFile", {key, token, filePath});
    m_pending.append({key, std::move(completion)});
}

bool LocalCloudUploadClient::answer(const CloudUploadInfo &info, const QVariantMap &response)
{
    if (m_pending.isEmpty())
        return false;
    // Taken off the queue before its completion runs, so a completion may start another upload or
    // call answer() itself.
    const Pending pending = m_pending.takeFirst();
    if (pending.completion)
        pending.completion(info, pending.key, response);
    return true;
}

} // namespace platform
