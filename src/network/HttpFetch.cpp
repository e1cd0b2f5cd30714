#include "HttpFetch.h"

#include "NetworkThreadStop.h"
#include "platform/core/Clock.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QUrl>
#include <memory>

namespace {

int running = 0;
qint64 receivedTotal = 0;

// One manager on the GUI thread for every fetch, so answers arrive there; it dies with the
// application object.
QNetworkAccessManager *manager()
{
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        stopNetworkThreadWithApplication(shared);
    }
    return shared;
}

// The state of one fetch; it deletes itself once it has answered.
class Job : public QObject
{
public:
    // Owned by the manager as well: a job that ended just before the event loop stopped for
    // good is deleted with the application instead of being left behind.
    Job(const HttpFetch::Options &options, QObject *context, HttpFetch::Done done)
        : QObject(manager())
        , m_options(options)
        , m_context(context)
        , m_cancellable(context != nullptr)
        , m_done(std::move(done))
    {
        ++running;
        if (context) {
            connect(context, &QObject::destroyed, this,
                    [this] { end(HttpFetch::Failure::Cancelled); });
        }
    }
    ~Job() override
    {
        if (!m_ended)
            --running;
    }

    void start(const QUrl &url, const QByteArray *body = nullptr,
               const HttpFetch::Headers &headers = {})
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        if (m_options.maxRedirects >= 0)
            request.setMaximumRedirectsAllowed(m_options.maxRedirects);
        for (const auto &header : headers)
            request.setRawHeader(header.first, header.second);
        m_reply = body ? manager()->post(request, *body) : manager()->get(request);
        m_reply->setParent(this);
        m_timer = new platform::Timer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &platform::Timer::timeout, this,
                [this] { end(HttpFetch::Failure::TimedOut); });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_options.maxBytes)
                end(HttpFetch::Failure::TooLarge);
        });
        // Every arrival, not the progress signal: the network library drops progress reports
        // that come within a tenth of a second of each other, which would let an idle
        // deadline run out while bytes were still coming.
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            // The body is read only at the end, so what is buffered is all that came.
            const qint64 received = m_reply->bytesAvailable();
            receivedTotal += qMax<qint64>(0, received - m_received);
            m_received = received;
            if (received > m_options.maxBytes) {
                end(HttpFetch::Failure::TooLarge);
                return;
            }
            if (m_options.deadline == HttpFetch::Deadline::Idle)
                m_timer->start(m_options.timeoutMs);
        });
        connect(m_reply, &QNetworkReply::finished, this, [this] { finished(); });
        m_timer->start(m_options.timeoutMs);
    }

    // Answers once; a failure before the reply finished stops the download.
    void end(HttpFetch::Failure failure, QByteArray body = {})
    {
        if (m_ended)
            return;
        // Once answered the fetch no longer runs, though the job is deleted only later.
        m_ended = true;
        --running;
        HttpFetch::Result result;
        result.failure = failure;
        if (m_reply) {
            result.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            result.contentType = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
            result.url = m_reply->url();
            m_reply->disconnect(this);
            if (m_reply->isRunning())
                m_reply->abort();
        }
        if (failure == HttpFetch::Failure::None)
            result.body = std::move(body);
        const bool call = failure != HttpFetch::Failure::Cancelled && (!m_cancellable || m_context);
        HttpFetch::Done done = std::move(m_done);
        deleteLater();
        if (call && done)
            done(result);
    }

private:
    void finished()
    {
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (m_reply->error() != QNetworkReply::NoError) {
            // Qt reports an error status as an error of its own; it is an answer all the same.
            end(status >= 300 ? HttpFetch::Failure::Status : HttpFetch::Failure::Transport);
            return;
        }
        if (status < 200 || status > 299) {
            end(HttpFetch::Failure::Status);
            return;
        }
        QByteArray body = m_reply->readAll();
        if (body.size() > m_options.maxBytes) {
            end(HttpFetch::Failure::TooLarge);
            return;
        }
        const QString type = m_reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (!m_options.acceptHtml && HttpFetch::looksLikeHtml(body, type)) {
            end(HttpFetch::Failure::HtmlPage);
            return;
        }
        end(HttpFetch::Failure::None, std::move(body));
    }

    HttpFetch::Options m_options;
    QPointer<QObject> m_context;
    bool m_cancellable = false;
    HttpFetch::Done m_done;
    QNetworkReply *m_reply = nullptr;
    platform::Timer *m_timer = nullptr;
    bool m_ended = false;
    qint64 m_received = 0;
};

} // namespace

bool HttpFetch::isWebAddress(const QString &url)
{
    const QUrl parsed(url.trimmed());
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool HttpFetch::looksLikeHtml(const QByteArray &body, const QString &contentType)
{
    if (contentType.contains(QLatin1String("html"), Qt::CaseInsensitive))
        return true;
    const QByteArray head = body.left(512).trimmed().toLower();
    if (head.startsWith("<?xml"))
        return head.contains("<html") || head.contains("<!doctype html");
    return head.startsWith("<!doctype") || head.startsWith("<html") || head.startsWith("<head")
        || head.startsWith("<body");
}

int HttpFetch::runningCount()
{
    return running;
}

qint64 HttpFetch::bytesReceived()
{
    return receivedTotal;
}

void HttpFetch::get(const QString &url, const Options &options, QObject *context, Done done)
{
    send(url, std::nullopt, {}, options, context, std::move(done));
}

void HttpFetch::post(const QString &url, const QByteArray &body, const Headers &headers,
                     const Options &options, QObject *context, Done done)
{
    send(url, body, headers, options, context, std::move(done));
}

void HttpFetch::send(const QString &url, const std::optional<QByteArray> &body,
                     const Headers &headers, const Options &options, QObject *context, Done done)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QPointer<QObject> guard(context);
    const bool cancellable = context != nullptr;
    // Everything happens on the GUI thread, whoever asks; the start waits for the event loop
    // so that no answer ever comes from inside this call.
    QMetaObject::invokeMethod(
        app,
        [url, body, headers, options, guard, cancellable, done = std::move(done)]() mutable {
            if (cancellable && !guard)
                return;
            auto *job = new Job(options, guard.data(), std::move(done));
            if (!isWebAddress(url)) {
                job->end(Failure::NotWebAddress);
                return;
            }
            job->start(QUrl(url.trimmed()), body ? &*body : nullptr, headers);
        },
        Qt::QueuedConnection);
}
