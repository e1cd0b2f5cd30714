#pragma once

#include "WebViewDelegate.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class QTextBrowser;

namespace platform {

// The phone's web view, kept to what the application's pages are: documents of text,
// headings, pictures, links and tables, shown by Qt's rich-text browser. No scripts run.
// Only http and https are fetched (never a file, a resource, data: or javascript:); links
// open inside the view; pictures come in as they arrive, and one whose width is given in
// percent takes that share of the page's width. The network fetch is installed by
// the layer that owns it (setFetch); the view itself never blocks the GUI thread.
class WebView : public QWidget
{
    Q_OBJECT
public:
    // One fetched address: the body on success, with where it came from after redirects.
    struct Response
    {
        bool ok = false;
        QUrl url;
        QString contentType;
        QByteArray body;
        QString error;
    };
    using Done = std::function<void(const Response &)>;
    // Fetches `url` (at most `maxBytes`, `timeoutMs` in all, `maxRedirects` redirects) and
    // answers later on the GUI thread, unless `context` is gone by then.
    using Fetch = std::function<void(const QUrl &url, qint64 maxBytes, int timeoutMs,
                                     int maxRedirects, QObject *context, Done done)>;
    static void setFetch(Fetch fetch);

    static constexpr qint64 maxBytes = 4 * 1024 * 1024;
    static constexpr int timeoutMs = 10000;
    static constexpr int maxRedirects = 5;

    explicit WebView(QWidget *parent = nullptr);
    ~WebView() override;

    void setDelegate(WebViewDelegate *delegate) { m_delegate = delegate; }
    WebViewDelegate *delegate() const { return m_delegate; }

    // Starts loading a page (after the delegate allowed it).
    void loadRequest(const QUrl &url);
    bool isLoading() const { return m_loading; }
    // The address of the page shown or being loaded.
    QUrl url() const { return m_url; }
    // The page's text as shown (plain), for looking at.
    QString plainText() const;
    QTextBrowser *browser() const { return m_browser; }
    // Pictures of the page still on their way.
    int pendingPictures() const { return m_pendingPictures; }

    // Empties the pictures the web views keep between pages; other caches are not touched.
    static void clearCache();
    static int cachedPictureCount();

    // Only http(s) addresses are loaded.
    static bool isLoadable(const QUrl &url);

    // Pictures wider than the view are drawn at its width (the phone's scalesPageToFit).
    void setScalesPageToFit(bool scales);
    bool scalesPageToFit() const { return m_scalesPageToFit; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void navigate(const QUrl &url, WebViewDelegate::NavigationType type);
    void documentArrived(quint64 generation, const Response &response);
    void fetchPictures(quint64 generation);
    void pictureArrived(quint64 generation, const QUrl &address, const QImage &image);
    void fail(const QString &error);
    void finishIfDone(quint64 generation);
    void showPicture(const QUrl &address, const QImage &image);
    void fitPictures();
    void findShares(const QList<QPair<QString, qreal>> &pictures);
    void fitShares();

    QTextBrowser *m_browser = nullptr;
    WebViewDelegate *m_delegate = nullptr;
    QUrl m_url;
    bool m_loading = false;
    quint64 m_generation = 0;
    int m_pendingPictures = 0;
    bool m_scalesPageToFit = false;
    // The pictures of the page as they came, to fit them again when the view's width changes.
    QHash<QUrl, QImage> m_pictures;
    // Pictures whose width is a share of the page's: their place in the document, the share
    // in percent.
    QList<QPair<int, qreal>> m_shares;
};

} // namespace platform
