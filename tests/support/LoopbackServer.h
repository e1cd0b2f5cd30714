#pragma once

#include "WallTime.h"

#include "httpserver/HttpServer.h"
#include "network/wire/HttpResponse.h"
#include "network/wire/WireRequest.h"

#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <functional>

class QTcpSocket;

namespace testsupport {

// A real HTTP server on 127.0.0.1 (a free port) that reads requests with the application's
// own wire decoding, records every one of them, and answers with canned replies: JSON, HTML
// pages, any status, gzip-compressed bodies, held or delayed answers, a closed connection
// or no answer at all; files with ranges, bodies that stall or are cut short or end only with
// the close. It counts its open connections (openConnections(), maxOpenConnections()).
class LoopbackServer : public wire::HttpServer
{
    Q_OBJECT
public:
    struct Reply
    {
        wire::HttpResponse response;
        bool close = false; // drop the connection without answering
        bool stall = false; // keep the connection open and never answer
        bool hold = false; // answer only when release() is called
        int delayMs = 0; // answer after this many real milliseconds
        bool gzip = false; // compress the body and say so
        bool trickle = false; // send the head only; the body follows through trickle()
        // A file on disk served with the range routine (206, 416), streamed as the
        // connection drains; the body above is then not used.
        QString file;
        bool ignoreRange = false; // answer 200 with the whole body whatever Range asks
        bool ignoreIfRange = false; // answer the range even for another version of the file
        bool noETag = false; // name the file's version by its Last-Modified alone
        qint64 partBytes = -1; // at most this many bytes in one 206
        qint64 partFrom = -1; // every 206 starts at this byte, whatever was asked
        bool noContentLength = false; // no Content-Length: the body ends with the close
        qint64 stallAfter = -1; // send this many body bytes, then nothing while left open
        qint64 cutAfter = -1; // send this many body bytes, then close the connection
        // A file's part sent at about this many bytes a second (in small slices on a timer), as
        // a slow link brings it; -1 at once.
        qint64 bytesPerSecond = -1;
    };

    explicit LoopbackServer(QObject *parent = nullptr);
    // On `port`, as a server that went away and comes back at its address; port() is 0
    // when the port is taken.
    explicit LoopbackServer(quint16 port, QObject *parent = nullptr);
    ~LoopbackServer() override;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>/", the value for VELMORA_SERVER.
    QString baseUrl() const;

    // Replies by decoded path ("HomePage/Information/"), else the handler, else the default.
    void setReply(const QString &path, const Reply &reply);
    void setHandler(std::function<Reply(const wire::WireRequest &)> handler);
    void setDefaultReply(const Reply &reply);
    void clearReplies();

    static Reply envelope(int code, const QString &message = {}, const QVariant &info = {});
    static Reply json(const QVariant &value, int status = 200);
    static Reply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static Reply html(const QString &page, int status = 500);
    // The file at `path`, with ranges.
    static Reply fileReply(const QString &path, const QByteArray &contentType = "video/mp4");

    QList<wire::WireRequest> requests() const { return m_requests; }
    // The requests to one decoded path, oldest first.
    QList<wire::WireRequest> requestsTo(const QString &path) const;
    int count() const { return int(m_requests.size()); }
    wire::WireRequest last() const
    {
        return m_requests.isEmpty() ? wire::WireRequest() : m_requests.last();
    }
    void clearRequests();
    // Runs the event loop until `n` requests have arrived in all; false after the timeout.
    bool waitForCount(int n, int timeoutMs = kWorkWaitMs);

    int heldCount() const { return int(m_held.size()); }
    // Answers the first `n` held requests (all when negative), oldest first.
    void release(int n = -1);
    // Sends more of the body to every connection answered with `trickle`.
    void trickle(const QByteArray &bytes);
    int tricklingCount() const;
    // Requests that arrived and got no answer yet, now and at most so far.
    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    // Closes every connection a request came on, answered or not, as a server that went away.
    void dropConnections();

protected:
    void handleRequest(const wire::WireRequest &request, QTcpSocket *socket) override;

private:
    struct Pending
    {
        QPointer<QTcpSocket> socket;
        Reply reply;
        wire::WireRequest request;
    };
    Reply replyFor(const wire::WireRequest &request) const;
    void answer(const QPointer<QTcpSocket> &socket, const Reply &reply,
                const wire::WireRequest &request);
    void sendSlowly(QTcpSocket *socket, const Reply &reply, const wire::WireRequest &request);
    void track(QTcpSocket *socket);
    void untrack(QTcpSocket *socket);

    quint16 m_port = 0;
    QHash<QString, Reply> m_replies;
    std::function<Reply(const wire::WireRequest &)> m_handler;
    Reply m_default;
    QList<wire::WireRequest> m_requests;
    QList<Pending> m_held;
    QList<QPointer<QTcpSocket>> m_trickling;
    QHash<QTcpSocket *, int> m_open;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};

} // namespace testsupport

// A reply as a column of a test's data table, so that each row says how the server answers.
Q_DECLARE_METATYPE(testsupport::LoopbackServer::Reply)
