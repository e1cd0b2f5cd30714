#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QIODevice;
class QTcpSocket;

namespace wire {

class HttpResponse;
class WireRequest;

// The part of a resource that a GET asks for with its Range header, as a server answers it.
// The demo server and the test server both decide ranges here.
struct ByteRange
{
    int status = 200; // 200 the whole resource, 206 one part, 416 nothing that can be served
    qint64 from = 0; // first byte of the body
    qint64 length = 0; // bytes in the body (0 for 416)
    qint64 total = 0; // size of the whole resource

    // One range "bytes=a-b", "bytes=a-" or "bytes=-n" over `size` bytes. A missing or unreadable
    // header, or a list of ranges, asks for the whole resource, as a server may answer.
    static ByteRange of(const QByteArray &rangeHeader, qint64 size);
    // The whole resource, whatever was asked.
    static ByteRange whole(qint64 size);
    // Status, Accept-Ranges and, for 206 and 416, Content-Range.
    void applyTo(HttpResponse &response) const;
};

// How a streamed body ends, and how a file answers a range. The test server's misbehaving
// replies set these.
struct StreamOptions
{
    // At most this many bytes in one 206, as a server may answer an open range; -1 no limit.
    qint64 partBytes = -1;
    // Answer every range from this byte, whatever was asked; -1 as asked.
    qint64 partFrom = -1;
    // Serve the range even when If-Range names another version of the file.
    bool ignoreIfRange = false;
    // False: no ETag; the file's version is told by Last-Modified alone.
    bool etag = true;
    // False: no Content-Length; the body ends when the server closes the connection.
    bool contentLength = true;
    // Send this many bytes of the body, then nothing more while the connection stays open.
    qint64 stallAfter = -1;
    // Send this many bytes of the body, then close the connection.
    qint64 cutAfter = -1;
    // Close the connection once the whole body is out, and say so in the head: the request
    // was the connection's last.
    bool close = false;
};

// Writes a head and then `length` bytes of `source`, from `from` on, onto a connection, one
// chunk at a time as the connection drains, so that no server holds a whole file in memory.
// It belongs to the connection and dies with it.
class BodyStream : public QObject
{
    Q_OBJECT
public:
    // Starts at once. `head` gives the status and headers; its body is not sent. A HEAD
    // request sends the head alone.
    static void start(QTcpSocket *socket, const HttpResponse &head,
                      std::unique_ptr<QIODevice> source, qint64 from, qint64 length,
                      const StreamOptions &options = {}, bool headOnly = false);

    // Whether a body is still being written onto `socket`: a server sends its next answer
    // only after it.
    static bool isSending(const QTcpSocket *socket);

    // Bytes kept queued on the connection at most; a chunk is read only below this.
    static constexpr qint64 queuedBytes = 256 * 1024;
    static constexpr qint64 chunkBytes = 64 * 1024;

private:
    BodyStream(QTcpSocket *socket, std::unique_ptr<QIODevice> source, qint64 length,
               const StreamOptions &options);
    ~BodyStream() override;
    void pump();
    void finish();

    QTcpSocket *m_socket;
    std::unique_ptr<QIODevice> m_source;
    qint64 m_left;
    qint64 m_sent = 0;
    qint64 m_limit; // bytes to send before the stall or the cut; -1 none
    StreamOptions m_options;
    bool m_done = false;
};

// Answers a GET or HEAD of the file at `path`: 404 when it cannot be opened, else the part
// the Range header asks for (the whole file when `honourRange` is false, or when If-Range names
// another version than the ETag or Last-Modified sent with it), streamed from disk. After a
// request that is not persistent the connection closes once the answer is out.
void serveFile(QTcpSocket *socket, const WireRequest &request, const QString &path,
               const QByteArray &contentType, bool honourRange = true,
               const StreamOptions &options = {});

} // namespace wire
