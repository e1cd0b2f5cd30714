/*
 * Drives one ResumableTransfer at a time and turns its signals into delegate calls.
 * startAsynchronous resets the state and queues begin, which creates and wires the transfer;
 * success, failure and cancellation all end in done. State changes go to m_delegate and byte
 * counts to m_progress, both plain pointers that must stay valid while set.
 */
#include "FileDownloadRequest.h"

#include "ResumableTransfer.h"

#include <QFile>
#include <QTimer>

FileDownloadRequest::FileDownloadRequest(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
{ }

FileDownloadRequest::~FileDownloadRequest() = default;

// A live transfer answers for itself; once done has dropped it, the copy saved at the last answer
// is used.
qint64 FileDownloadRequest::knownTotal() const
{
    return m_transfer ? m_transfer->knownTotal() : m_knownTotal;
}

QByteArray FileDownloadRequest::validator() const
{
    return m_transfer ? m_transfer->validator() : m_validator;
}

void FileDownloadRequest::startAsynchronous()
{
    if (m_executing)
        return;
    m_executing = true;
    m_finished = false;
    m_error = Error::None;
    m_retryCount = 0;
    QTimer::singleShot(0, this, [this] {
        // A cancel before this turn clears m_executing, so nothing begins. Start, cancel and start
        // again in one turn queue two calls, and the transfer check stops the second.
        if (m_executing && !m_transfer)
            begin();
    });
}

void FileDownloadRequest::begin()
{
    if (!m_allowResume)
        QFile::remove(m_temporary);
    m_firstReport = true;
    m_transfer = new ResumableTransfer(m_url, m_temporary, this);
    m_transfer->setInactivityTimeout(m_timeoutSeconds * 1000);
    m_transfer->setKnownTotal(m_knownTotal);
    m_transfer->setValidator(m_validator);
    connect(m_transfer, &ResumableTransfer::responded, this, [this](qint64 held, qint64) {
        m_heldAtResponse = held;
        m_knownTotal = m_transfer->knownTotal();
        m_validator = m_transfer->validator();
        // An answer that rewrites the file from its first byte starts the count again.
        if (m_firstReport || held == 0) {
            // A retry that resumes after bytes were reported skips this, so the held bytes are not
            // counted twice.
            m_firstReport = true;
            m_heldAtStart = held;
        }
        if (m_delegate)
            m_delegate->requestReceivedResponseHeaders(this, m_transfer->contentLength());
    });
    connect(m_transfer, &ResumableTransfer::received, this, [this](qint64 chunk, qint64) {
        qint64 bytes = chunk;
        // With 1000 bytes held and a first chunk of 500, the first report is 1500; later ones
        // carry their own chunk only.
        if (m_firstReport) {
            bytes += m_heldAtStart;
            m_firstReport = false;
        }
        if (m_progress)
            m_progress->requestDidReceiveBytes(this, bytes);
    });
    connect(m_transfer, &ResumableTransfer::finished, this,
            [this](ResumableTransfer::Failure failure) {
                // With m_retries at 2 there are at most three attempts. Only time-outs are
                // retried; other failures end the request at once.
                if (failure == ResumableTransfer::Failure::TimedOut && m_retryCount < m_retries) {
                    // Tried again from what is stored; counted bytes stay counted.
                    ++m_retryCount;
                    m_heldAtStart = 0;
                    m_transfer->start();
                    return;
                }
                if (failure != ResumableTransfer::Failure::None) {
                    done(failure == ResumableTransfer::Failure::TimedOut ? Error::TimedOut
                                                                         : Error::Failed);
                    return;
                }
                // Complete: the temporary file takes the destination's place.
                QFile::remove(m_destination);
                // QFile::rename does not overwrite, which is why the old destination goes first.
                if (!QFile::rename(m_temporary, m_destination)) {
                    done(Error::Failed);
                    return;
                }
                done(Error::None);
            });
    if (m_delegate)
        m_delegate->requestStarted(this);
    m_transfer->start();
}

void FileDownloadRequest::cancel()
{
    if (!m_executing)
        return;
    // The delegate hears requestFailed before cancel returns.
    done(Error::Cancelled);
}

void FileDownloadRequest::done(Error error)
{
    // State is settled before the delegate is called, so it reads final values.
    m_executing = false;
    m_finished = error == Error::None;
    m_error = error;
    if (m_transfer) {
        // Disconnected before stopping so no late signal re-enters this request, and deleted later
        // because done may be running inside one of the transfer's own signals.
        m_transfer->disconnect(this);
        m_transfer->stop();
        m_transfer->deleteLater();
        m_transfer = nullptr;
    }
    if (!m_delegate)
        return;
    if (error == Error::None)
        m_delegate->requestFinished(this);
    else
        m_delegate->requestFailed(this);
}
