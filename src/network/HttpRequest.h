#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {
class Timer;
}

// One HTTP exchange run by a NetworkQueue: the request (address, method, body, inactivity
// time-out) and, once it ended, either the reply (status, headers, text) or a transport
// failure. A reply with any status, 404 or 500 included, is a reply; only a failure to get
// one (no connection, the time-out, a reply too large to hold) counts as a failure.
class HttpRequest : public QObject
{
    Q_OBJECT
public:
    explicit HttpRequest(const QUrl &url, QObject *parent = nullptr);
    ~HttpRequest() override;

    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url) { m_url = url; }
    QByteArray requestMethod() const { return m_method; }
    void setRequestMethod(const QByteArray &method) { m_method = method; }

    // Seconds without any progress after which the request fails. While a body has not yet
    // gone past its first upload buffer the allowance is half as long again.
    int timeOutSeconds() const { return m_timeOutSeconds; }
    void setTimeOutSeconds(int seconds) { m_timeOutSeconds = seconds; }

    void addRequestHeader(const QByteArray &name, const QByteArray &value);
    // Whether stored cookies go out with the request and cookies of the reply are stored.
    void setSendsCookies(bool sends) { m_sendsCookies = sends; }

    // The object on whose behalf the request runs (a screen); it is only remembered, and is
    // null once that object is gone.
    QObject *owner() const { return m_owner; }
    bool hadOwner() const { return m_hadOwner; }
    void setOwner(QObject *owner);

    // Outcome.
    bool isFinished() const { return m_state == State::Done; }
    bool failedInTransport() const { return m_failed; }
    QString error() const { return m_error; }
    int responseStatusCode() const { return m_status; }
    QByteArray responseData() const { return m_data; }
    QByteArray responseHeader(const QByteArray &name) const;
    // The reply body as text, in the charset that the Content-Type names, else UTF-8.
    QString responseString() const;

    // Hooks run by whoever reports the request (the network manager).
    virtual void processResponse() { }
    virtual void processWrong() { }

    // Replies larger than this fail in transport instead of filling memory.
    static qint64 maxReplyBytes();
    static void setMaxReplyBytes(qint64 bytes);
    // "name version (device model; system version; locale)", sent with every request.
    static QByteArray userAgent();

    // The part of a body that must be sent before the shorter allowance applies.
    static constexpr qint64 firstUploadBuffer = 128 * 1024;

Q_SIGNALS:
    // Exactly one of the two, once, on the thread the request lives on.
    void requestFinished(HttpRequest *request);
    void requestFailed(HttpRequest *request);

protected:
    using BodyReady = std::function<void(bool ok, const QString &error)>;
    // Makes the body before anything is sent; `ready` may be called later, on this object's
    // thread. The default sends no body.
    virtual void prepareBody(BodyReady ready);
    void setBody(const QByteArray &body, const QByteArray &contentType);

private:
    friend class NetworkQueue;
    void start(QNetworkAccessManager *manager);
    void send(QNetworkAccessManager *manager);
    void touch();
    void onReadyRead();
    void onFinished();
    void finish(bool failed, const QString &error);

    enum class State { Waiting, Preparing, Running, Done };

    QUrl m_url;
    QByteArray m_method = "GET";
    int m_timeOutSeconds = 10;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QByteArray m_body;
    QByteArray m_contentType;
    bool m_hasBody = false;
    bool m_sendsCookies = true;

    QPointer<QObject> m_owner;
    bool m_hadOwner = false;

    State m_state = State::Waiting;
    QNetworkReply *m_reply = nullptr;
    platform::Timer *m_watchdog = nullptr;
    qint64 m_bodySent = 0;
    bool m_abortedByUs = false;
    QString m_abortReason;

    bool m_failed = false;
    QString m_error;
    int m_status = 0;
    QByteArray m_data;
    QList<QPair<QByteArray, QByteArray>> m_responseHeaders;
    mutable QString m_text;
    mutable bool m_textDecoded = false;
};
