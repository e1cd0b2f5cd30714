#pragma once

#include "HSSessionModel.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>

class ResumableTransfer;

// The process-wide resumable downloader: one file per address in Library/Caches/HSCache,
// named by the MD5 of the address, with the full sizes in "HSCache/totalLength.plist". A
// transfer pauses and resumes on further calls, and one cut off by an error or the end of the
// process continues from the bytes on disk. Everything runs on the GUI thread, the blocks
// included.
class HSDownloadManager : public QObject
{
    Q_OBJECT
public:
    static HSDownloadManager &sharedInstance();
    HSDownloadManager(const HSDownloadManager &) = delete;
    HSDownloadManager &operator=(const HSDownloadManager &) = delete;

    // Starts, pauses, resumes or reports a completed download.
    void download(const QString &url, HSSessionModel::ProgressBlock progressBlock,
                  HSSessionModel::StateBlock stateBlock);
    // Stored size / fileTotalLength; 0 when that is 0.
    double progress(const QString &url) const;
    bool isCompletion(const QString &url) const;
    // The expected-size list's value for the address, read from the file; 0 when missing.
    qint64 fileTotalLength(const QString &url) const;
    // Stops the download of the address and removes its file and list entry.
    void deleteFile(const QString &url);
    // Stops every download and removes the whole cache folder.
    void deleteAllFile();

    // The key of an address (MD5 of its text), its file and the cache folder.
    static QString keyOf(const QString &url);
    static QString cacheDirectory();
    static QString fileOf(const QString &url);
    static QString totalLengthFile();
    // The version (ETag, else Last-Modified) each stored file came from, by key; a resumed
    // transfer sends it back so that another version is never spliced onto the stored bytes.
    static QString validatorFile();
    QByteArray fileValidator(const QString &url) const;

    // Seconds without a byte after which a transfer fails.
    static constexpr int inactivitySeconds = 60;

    // The source of the drawn task identifiers (tests seed it); null restores the default.
    void setRandomSource(std::function<quint32()> source);
    // The identifier of the address's transfer; 0 when none. Seen by tests.
    quint32 taskIdentifier(const QString &url) const;
    int taskCount() const { return int(m_tasks.size()); }

private:
    HSDownloadManager();
    ~HSDownloadManager() override;

    void handle(const QString &url);
    void start(const QString &url);
    void pause(const QString &url);
    ResumableTransfer *getTask(const QString &url) const;
    HSSessionModel *getSessionModel(quint32 identifier);
    void createCacheDirectory();
    quint32 drawIdentifier();
    void forget(const QString &url);
    void writeTotalLength(const QString &url, qint64 length);
    void writeValidator(const QString &url, const QByteArray &validator);

    void responded(quint32 identifier, qint64 expected);
    void received(quint32 identifier);
    void completed(quint32 identifier, bool failed);

    QHash<QString, ResumableTransfer *> m_tasks; // key of the address -> transfer
    QHash<QString, HSSessionModel> m_sessionModels; // decimal identifier -> record
    QHash<QString, quint32> m_identifiers; // key of the address -> identifier
    std::function<quint32()> m_random;
};
