#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The one plain download of the application: a GET of a whole resource into memory, for
// pictures, shared pictures and voice clips. Only http(s) addresses are fetched; a deadline,
// a size cap and the refusal of HTML pages (a server's error page sent in place of the file)
// end it without a body. The answer always comes later on the GUI thread, never from inside
// get(). Resumable downloads to disk are another matter and live beside it.
class HttpFetch
{
public:
    enum class Deadline {
        Total, // the whole download must end within the time
        Idle, // the time runs again with every byte that arrives
    };

    struct Options
    {
        int timeoutMs = 15000;
        Deadline deadline = Deadline::Idle;
        // A larger declared length ends the download before its body comes.
        qint64 maxBytes = 16ll * 1024 * 1024;
        // A web view wants the page itself.
        bool acceptHtml = false;
        // Redirects followed at most (never to a less safe scheme); past them the fetch
        // fails. Negative: the network library's own limit.
        int maxRedirects = -1;
    };

    enum class Failure {
        None,
        NotWebAddress, // not an http(s) address with a host
        Transport, // no connection, a broken one, a refused redirect
        Status, // an answer other than 2xx
        TimedOut,
        TooLarge,
        HtmlPage,
        Cancelled, // the context went away
    };

    struct Result
    {
        Failure failure = Failure::None;
        int status = 0; // the HTTP status, 0 when no answer came
        QString contentType;
        QByteArray body; // empty unless the fetch succeeded
        QUrl url; // where the answer came from, after redirects
        bool ok() const { return failure == Failure::None; }
    };

    using Done = std::function<void(const Result &)>;

    // Starts a fetch of `url`. `done` runs exactly once on the GUI thread, unless `context`
    // is destroyed first: then the download stops and nothing is called. A null context
    // never cancels.
    static void get(const QString &url, const Options &options, QObject *context, Done done);

    // The same for a POST of `body` with the given headers (services that take a text body,
    // such as an XML order), under the same deadline, cap and answer rules.
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    static void post(const QString &url, const QByteArray &body, const Headers &headers,
                     const Options &options, QObject *context, Done done);

    // An http(s) address with a host.
    static bool isWebAddress(const QString &url);
    // Whether a body (with its content type) is taken for an HTML page.
    static bool looksLikeHtml(const QByteArray &body, const QString &contentType);
    // Fetches running now, on the GUI thread.
    static int runningCount();
    // Body bytes that have reached all fetches so far, on the GUI thread: lets a watcher know
    // a trickled byte has arrived without guessing a time.
    static qint64 bytesReceived();

private:
    static void send(const QString &url, const std::optional<QByteArray> &body,
                     const Headers &headers, const Options &options, QObject *context, Done done);
};
