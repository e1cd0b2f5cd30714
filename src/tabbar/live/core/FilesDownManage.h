#pragma once

#include "DownloadDelegate.h"
#include "FileDownloadRequest.h"
#include "FileModel.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace platform {
class AudioPlayer;
}

// The process-wide queued download manager: unfinished downloads in a list, at most
// `kMaxRequestCount` of them (5 unless set) transferring at once, the others waiting. The
// partial data of each download and its record live in Documents/base/Temp so that it outlives
// the process; a finished file goes to Documents/base/sub-folder, into the finished list
// "finishPlist.plist" and the table "dowLoad". Everything runs on the GUI thread.
class FilesDownManage
    : public QObject
    , public FileDownloadDelegate
{
    Q_OBJECT
public:
    // The one instance; made plainly (empty lists, no base, nothing loaded) when missing.
    static FilesDownManage *sharedFilesDownManage();
    // The one instance with that base: made with it when missing; an instance with another
    // base forgets its downloads and loads those of the new base.
    static FilesDownManage *sharedFilesDownManageWithBasepath(const QString &basepath,
                                                              const QStringList &targetPathArr);
    // Drops the one instance, as the end of the process would (tests restart with it).
    static void releaseShared();

    // Adds a download of `url` named `filename` into the sub-folder `filetarget`.
    void downFileUrl(const QString &url, const QString &filename, const QString &filetarget,
                     const QImage &fileimage);
    void resumeRequest(FileDownloadRequest *request);
    void stopRequest(FileDownloadRequest *request);
    void deleteRequest(FileDownloadRequest *request);
    void restartAllRquests();
    void clearAllRquests();
    void clearAllFinished();
    void deleteFinishFile(const FileModelPtr &selectFile);
    void saveFinishedFile();
    void loadFinishedfiles();
    void loadTempfiles();
    FileModelPtr getTempfile(const QString &path);
    void saveDownloadFile(const FileModelPtr &fileinfo);
    void startLoad();
    void beginRequest(const FileModelPtr &fileInfo, bool isBeginDown);
    void cleanLastInfo();
    static QList<FileModelPtr> sortbyTime(const QList<FileModelPtr> &array);
    static QList<FileDownloadRequest *>
    sortRequestArrbyTime(const QList<FileDownloadRequest *> &array);
    void playDownloadSound();
    void playButtonSound();
    // The answer to the re-download question about fileInfo(); button 1 downloads it again.
    void alertView(QObject *alertView, int buttonIndex);

    QList<FileModelPtr> filelist() const { return m_filelist; }
    QList<FileDownloadRequest *> downinglist() const { return m_downinglist; }
    QList<FileModelPtr> finishedlist() const { return m_finishedlist; }
    FileModelPtr fileInfo() const { return m_fileInfo; }
    QString basepath() const { return m_basepath; }
    QString TargetSubPath() const { return m_targetSubPath; }
    QStringList targetPathArray() const { return m_targetPathArray; }
    QImage fileImage() const { return m_fileImage; }
    qint32 count() const { return m_count; }
    qint64 maxcount() const { return m_maxcount; }
    bool isFistLoadSound() const { return m_isFistLoadSound; }
    platform::AudioPlayer *downloadCompleteSound() const { return m_downloadCompleteSound; }
    platform::AudioPlayer *buttonSound() const { return m_buttonSound; }
    void setDownloadDelegate(DownloadDelegate *delegate) { m_downloadDelegate = delegate; }
    void setVCdelegate(DownloadDelegate *delegate) { m_VCdelegate = delegate; }

    // The limit now: `kMaxRequestCount` as a whole number; 5 when it is not at least 1.
    static qint64 maxRequestCount();
    // A name that stays inside its folder: no "/", "\\" or "..", not empty.
    static bool isSafeName(const QString &name);
    // A sub-folder that stays inside the base: relative, no ".." part.
    static bool isSafeSubPath(const QString &path);
    static constexpr int timeOutSeconds = 30;
    static constexpr int triesAfterTimeOut = 2;

    // The HTTP client's notifications.
    void requestStarted(FileDownloadRequest *request) override;
    void requestReceivedResponseHeaders(FileDownloadRequest *request,
                                        qint64 contentLength) override;
    void requestDidReceiveBytes(FileDownloadRequest *request, qint64 bytes) override;
    void requestFinished(FileDownloadRequest *request) override;
    void requestFailed(FileDownloadRequest *request) override;

private:
    FilesDownManage();
    FilesDownManage(const QString &basepath, const QStringList &targetPathArr);
    ~FilesDownManage() override;
    void setUp();
    QString finishedListFile() const;
    QString subPathOf(const FileModelPtr &file) const;
    FileDownloadRequest *matchingRequest(const FileModelPtr &file) const;
    void discard(FileDownloadRequest *request);
    void playSound(platform::AudioPlayer *&player, bool complete);

    // What was last written to a record file, so that an unchanged record is not written (nor
    // its picture encoded) again at every scheduling step.
    struct SavedRecord
    {
        bool written = false;
        qint64 imageKey = 0;
        QStringList fields;
    };
    QHash<QString, SavedRecord> m_savedRecords;

    QList<FileModelPtr> m_filelist;
    QList<FileDownloadRequest *> m_downinglist;
    QList<FileModelPtr> m_finishedlist;
    FileModelPtr m_fileInfo;
    QString m_basepath;
    QString m_targetSubPath;
    QStringList m_targetPathArray;
    QImage m_fileImage;
    qint32 m_count = 0;
    platform::AudioPlayer *m_buttonSound = nullptr;
    platform::AudioPlayer *m_downloadCompleteSound = nullptr;
    bool m_isFistLoadSound = false;
    DownloadDelegate *m_downloadDelegate = nullptr;
    DownloadDelegate *m_VCdelegate = nullptr;
    qint64 m_maxcount = 0;
};
