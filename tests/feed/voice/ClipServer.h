#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

// A tiny HTTP server on 127.0.0.1 for voice clips: whole answers, error pages, answers held
// back until released, connections closed early or cut short. Runs on the thread that made
// it; counts the requests of each path.
class ClipServer
{
public:
    enum class Mode {
        Whole, // the answer as given
        Hold, // nothing until release()
        Close, // the connection is closed without an answer
        CutShort, // headers promise twice the body, then the connection closes
    };
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        QByteArray body;
        Mode mode = Mode::Whole;
        qint64 declaredLength = -1; // Content-Length when it should differ from the body
    };

    ClipServer();
    ~ClipServer();

    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" followed by `pathAndQuery` (which starts with "/").
    QString url(const QString &pathAndQuery) const;
    void route(const QString &pathAndQuery, const Reply &reply);
    int hits(const QString &pathAndQuery) const { return m_hits.value(pathAndQuery); }
    int totalHits() const;
    // Sends the held answers of `pathAndQuery` (as whole answers).
    void release(const QString &pathAndQuery);

    static QByteArray htmlPage(int status);

private:
    void onConnection();
    void answer(QTcpSocket *socket, const QString &target);
    static void send(QTcpSocket *socket, const Reply &reply, bool cut);

    QTcpServer m_server;
    QHash<QString, Reply> m_routes;
    QHash<QString, int> m_hits;
    QList<QPair<QString, QPointer<QTcpSocket>>> m_held;
};
