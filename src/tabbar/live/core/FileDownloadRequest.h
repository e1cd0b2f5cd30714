#pragma once

#include "FileModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class FileDownloadRequest;
class ResumableTransfer;

// What an HTTP client's file download tells its delegates. Every notification comes on the
// GUI thread.
class FileDownloadDelegate
{
public:
    virtual ~FileDownloadDelegate() = default;
    virtual void requestStarted(FileDownloadRequest *request) { Q_UNUSED(request) }
    // The answer's Content-Length as sent, -1 without one.
    virtual void requestReceivedResponseHeaders(FileDownloadRequest *request, qint64 contentLength)
    {
        Q_UNUSED(request)
        Q_UNUSED(contentLength)
    }
    // The first report of a transfer also counts the bytes the partial file already held.
    virtual void requestDidReceiveBytes(FileDownloadRequest *request, qint64 bytes)
    {
        Q_UNUSED(request)
        Q_UNUSED(bytes)
    }
    virtual void requestFinished(FileDownloadRequest *request) { Q_UNUSED(request) }
    // error() tells a cancellation apart from a failure.
    virtual void requestFailed(FileDownloadRequest *request) { Q_UNUSED(request) }
};

// One file download of the HTTP client: into a temporary file that it resumes from, renamed
// onto the destination when complete; a time-out without bytes, tried again a set number of
// times after a time-out; a file record carried along for the delegate.
class FileDownloadRequest : public QObject
{
    Q_OBJECT
public:
    enum class Error {
        None,
        Cancelled,
        TimedOut,
        Failed, // an answer that could not be used, a broken connection, a file error
    };

    explicit FileDownloadRequest(const QUrl &url, QObject *parent = nullptr);
    ~FileDownloadRequest() override;

    QUrl url() const { return m_url; }
    void setDelegate(FileDownloadDelegate *delegate) { m_delegate = delegate; }
    void setDownloadProgressDelegate(FileDownloadDelegate *delegate) { m_progress = delegate; }
    void setDownloadDestinationPath(const QString &path) { m_destination = path; }
    QString downloadDestinationPath() const { return m_destination; }
    void setTemporaryFileDownloadPath(const QString &path) { m_temporary = path; }
    QString temporaryFileDownloadPath() const { return m_temporary; }
    void setAllowResumeForFileDownloads(bool allow) { m_allowResume = allow; }
    void setTimeOutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    int timeOutSeconds() const { return m_timeoutSeconds; }
    // The full size and version an earlier answer named for the partial file (0 or empty when
    // unknown); after an answer, those it named.
    void setKnownTotal(qint64 total) { m_knownTotal = total; }
    qint64 knownTotal() const;
    void setValidator(const QByteArray &validator) { m_validator = validator; }
    QByteArray validator() const;
    // The bytes of the partial file that the last answer builds on: 0 when it rewrites it.
    qint64 heldAtResponse() const { return m_heldAtResponse; }
    void setNumberOfTimesToRetryOnTimeout(int times) { m_retries = times; }
    int numberOfTimesToRetryOnTimeout() const { return m_retries; }
    // The user information's "File".
    void setFile(const FileModelPtr &file) { m_file = file; }
    FileModelPtr file() const { return m_file; }

    // Starts on the next turn of the event loop.
    void startAsynchronous();
    // Stops the transfer, keeps the partial file and reports a cancellation.
    void cancel();
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }
    bool isCancelled() const { return m_error == Error::Cancelled; }
    Error error() const { return m_error; }
    // How many times a time-out started the transfer again.
    int retryCount() const { return m_retryCount; }

private:
    void begin();
    void done(Error error);

    QUrl m_url;
    FileDownloadDelegate *m_delegate = nullptr;
    FileDownloadDelegate *m_progress = nullptr;
    QString m_destination;
    QString m_temporary;
    bool m_allowResume = false;
    int m_timeoutSeconds = 10;
    int m_retries = 0;
    int m_retryCount = 0;
    FileModelPtr m_file;
    ResumableTransfer *m_transfer = nullptr;
    bool m_executing = false;
    bool m_finished = false;
    bool m_firstReport = true;
    qint64 m_heldAtStart = 0;
    qint64 m_heldAtResponse = 0;
    qint64 m_knownTotal = 0;
    QByteArray m_validator;
    Error m_error = Error::None;
};
