#pragma once

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace platform {
class Timer;
}

// One resumable download of an address into a file: a GET asking with "Range: bytes=S-" for
// what follows the S bytes already on disk (with "If-Range" naming the version they came
// from), the chunks appended as they arrive. The status decides before a byte is written, so
// that no answer spoils what is stored:
//   206  appended, when its Content-Range starts at S; one that starts at 0 is taken as a 200;
//        one that starts elsewhere writes nothing (failure). Its total is the full size: a part
//        that ends short of it is followed by a request for the rest;
//   200  the whole resource again: written from byte 0, the stored bytes dropped;
//   416  complete when S equals the size the server names, else a failure;
//   else nothing is written, the stored bytes stay: failure.
// A 206 or 416 that names another version than the stored bytes came from (a total other than
// the known one, or an ETag, else Last-Modified, other than the kept one) is another file, as
// a server that ignores If-Range sends: the stored bytes are dropped and the download starts
// again from 0. The kept version changes only with a whole answer, or where none was kept.
// A transfer that receives nothing for the inactivity time (on the movable clock) fails as
// timed out; the clock starts when the request has gone out, so a request that waits inside
// the network stack for a free connection never times out. Everything lives on the GUI thread;
// the reports come there too.
class ResumableTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Failure {
        None,
        Status, // an answer that could not be used; nothing was written
        Transport, // the connection failed or was cut
        TimedOut, // nothing arrived for the inactivity time
        File, // the file could not be written
    };

    ResumableTransfer(const QUrl &url, const QString &filePath, QObject *parent = nullptr);
    ~ResumableTransfer() override;

    QUrl url() const { return m_url; }
    QString filePath() const { return m_path; }
    // 0 for none.
    void setInactivityTimeout(int ms) { m_timeoutMs = ms; }
    // The full size and the version (ETag, else Last-Modified) that an earlier answer named
    // for the stored bytes; 0 or empty when unknown. The running transfer updates both.
    void setKnownTotal(qint64 total) { m_knownTotal = total; }
    qint64 knownTotal() const { return m_knownTotal; }
    void setValidator(const QByteArray &validator) { m_validator = validator; }
    QByteArray validator() const { return m_validator; }

    // Sends the request from the size stored now. A running transfer is left as it is.
    void start();
    // Ends the request, keeping what is stored, and reports nothing; start() continues.
    void stop();
    bool isRunning() const { return m_reply != nullptr; }

    // The size of the file on disk now (0 without a file): the one account of what is stored.
    qint64 storedSize() const;
    // The full size the running transfer's answer names; -1 while unknown.
    qint64 expectedSize() const { return m_expected; }
    // What the transfer answered with; 0 before an answer.
    int status() const { return m_status; }
    // The answer's Content-Length as sent; -1 without one.
    qint64 contentLength() const { return m_contentLength; }
    Failure failure() const { return m_failure; }

    // The chunks written so far in this process, and the time spent reading the stored size
    // after each (the one account of what is stored is the file system's).
    static qint64 sizeReads();
    static qint64 sizeReadNanoseconds();

    // The most a reply holds before it is written to disk.
    static constexpr qint64 readBufferBytes = 512 * 1024;

    // The one network access manager of the downloads, on the GUI thread.
    static QNetworkAccessManager *network();

Q_SIGNALS:
    // The answer was accepted: the file holds `held` bytes to build on (0 after a 200),
    // and the full size is `expected` (-1 when the answer does not say).
    void responded(qint64 held, qint64 expected);
    // A chunk was written; `stored` is the file's size after it.
    void received(qint64 chunk, qint64 stored);
    // The transfer ended on its own: complete (failure None) or failed. Not sent after stop().
    void finished(ResumableTransfer::Failure failure);

private:
    void send();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool decide();
    void fail(Failure failure);
    void end(Failure failure);
    void drop();
    void restartTimer();
    void restartFromZero();

    QUrl m_url;
    QString m_path;
    int m_timeoutMs = 0;
    QPointer<QNetworkReply> m_reply;
    platform::Timer *m_timer = nullptr;
    QFile m_file;
    bool m_decided = false;
    bool m_accepted = false;
    bool m_waiting = true; // the request has not gone out yet: no inactivity clock
    bool m_restarted = false; // the stored bytes were dropped once since start()
    qint64 m_expected = -1;
    qint64 m_partEnd = -1; // the stored size at which this answer's body is whole; -1 unknown
    qint64 m_knownTotal = 0;
    QByteArray m_validator;
    qint64 m_contentLength = -1;
    int m_status = 0;
    Failure m_failure = Failure::None;
};
