/*
 * Gives the web views a fetch function that runs over HttpFetch. install() registers one lambda
 * with platform::WebView; for each fetch it copies the view's limits into HttpFetch options, and
 * the finished result goes field by field into the view's response and on to its done callback.
 * describe() supplies the response's error text from the failure kind.
 */
#include "WebPageFetch.h"

#include "network/HttpFetch.h"
#include "platform/ui/WebView.h"

namespace WebPageFetch {

namespace {

// The switch has no default label, so a compiler can warn when a new failure kind lacks a case;
// the last return covers a value outside the enum. Success gives an empty text.
QString describe(const HttpFetch::Result &result)
{
    switch (result.failure) {
    case HttpFetch::Failure::None:
        return {};
    case HttpFetch::Failure::NotWebAddress:
        return QStringLiteral("unsupported address");
    case HttpFetch::Failure::Transport:
        return QStringLiteral("connection failed or too many redirects");
    case HttpFetch::Failure::Status:
        return QStringLiteral("HTTP status %1").arg(result.status);
    case HttpFetch::Failure::TimedOut:
        return QStringLiteral("timed out");
    case HttpFetch::Failure::TooLarge:
        return QStringLiteral("too large");
    case HttpFetch::Failure::HtmlPage:
        return QStringLiteral("unexpected page");
    case HttpFetch::Failure::Cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

} // namespace

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    platform::WebView::setFetch([](const QUrl &url, qint64 maxBytes, int timeoutMs,
                                   int maxRedirects, QObject *context,
                                   platform::WebView::Done done) {
        HttpFetch::Options options;
        options.timeoutMs = timeoutMs;
        options.deadline = HttpFetch::Deadline::Total;
        options.maxBytes = maxBytes;
        // A web view loads pages, so HTML has to count as a normal answer here.
        options.acceptHtml = true;
        options.maxRedirects = maxRedirects;
        HttpFetch::get(url.toString(), options, context,
                       [done = std::move(done)](const HttpFetch::Result &result) {
                           platform::WebView::Response response;
                           response.ok = result.ok();
                           response.url = result.url;
                           response.contentType = result.contentType;
                           response.body = result.body;
                           response.error = describe(result);
                           done(response);
                       });
    });
}

} // namespace WebPageFetch
