#include "WebView.h"

#include "ScrollAreaIndicator.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QResizeEvent>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtMath>

namespace platform {

namespace {

WebView::Fetch &installedFetch()
{
    static WebView::Fetch fetch;
    return fetch;
}

// Decoded pictures shared by the web views, bounded by their size in kilobytes.
QCache<QUrl, QImage> &pictureCache()
{
    static QCache<QUrl, QImage> cache(32 * 1024);
    return cache;
}

// A picture within the size cap can still unpack to gigabytes; such a one is left out.
QImage decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > 4096ll * 4096)
        return {};
    return reader.read();
}

int costOf(const QImage &image)
{
    return qMax<int>(1, int(image.sizeInBytes() / 1024));
}

// A browser that loads nothing by itself: no files, no resources of the application, only
// what the view hands it.
class PageBrowser : public QTextBrowser
{
public:
    explicit PageBrowser(QWidget *parent)
        : QTextBrowser(parent)
    {
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        ScrollAreaIndicator::attach(this);
    }

    QVariant loadResource(int type, const QUrl &) override
    {
        // A picture that is still coming, or never comes, takes no room and shows nothing
        // (not the browser's broken-picture mark).
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return blank;
        }
        return {};
    }
};

} // namespace

void WebView::setFetch(Fetch fetch)
{
    installedFetch() = std::move(fetch);
}

WebView::WebView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_browser = new PageBrowser(this);
    m_browser->setObjectName("webBrowser");
    layout->addWidget(m_browser);
    m_browser->viewport()->installEventFilter(this);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
            m_browser->scrollToAnchor(link.fragment());
            return;
        }
        navigate(m_url.resolved(link), WebViewDelegate::NavigationType::LinkClicked);
    });
}

WebView::~WebView() = default;

bool WebView::isLoadable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void WebView::loadRequest(const QUrl &url)
{
    navigate(url, WebViewDelegate::NavigationType::Other);
}

void WebView::navigate(const QUrl &url, WebViewDelegate::NavigationType type)
{
    if (m_delegate && !m_delegate->webViewShouldStartLoadWithRequest(this, url, type))
        return;
    const quint64 generation = ++m_generation;
    m_pendingPictures = 0;
    m_pictures.clear();
    if (!isLoadable(url)) {
        // The page shown stays; nothing but the web is ever opened.
        QPointer<WebView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, generation] {
                if (self && generation == self->m_generation)
                    self->fail(QStringLiteral("unsupported address"));
            },
            Qt::QueuedConnection);
        return;
    }
    m_url = url;
    m_loading = true;
    const Fetch &fetch = installedFetch();
    if (!fetch) {
        fail(QStringLiteral("no network"));
        return;
    }
    fetch(url, maxBytes, timeoutMs, maxRedirects, this,
          [this, generation](const Response &response) { documentArrived(generation, response); });
}

void WebView::fail(const QString &error)
{
    m_loading = false;
    if (m_delegate)
        m_delegate->webViewDidFailLoadWithError(this, error);
}

void WebView::documentArrived(quint64 generation, const Response &response)
{
    if (generation != m_generation)
        return;
    if (!response.ok) {
        fail(response.error);
        return;
    }
    m_url = response.url.isValid() ? response.url : m_url;
    QString html;
    if (response.contentType.contains(QLatin1String("text/plain"), Qt::CaseInsensitive)) {
        html = QString::fromUtf8(response.body).toHtmlEscaped();
        html = QStringLiteral("<pre>") + html + QStringLiteral("</pre>");
    } else {
        QStringDecoder decoder = QStringDecoder::decoderForHtml(response.body);
        html = decoder.isValid() ? decoder.decode(response.body) : QString::fromUtf8(response.body);
    }
    QTextDocument *document = m_browser->document();
    document->setBaseUrl(m_url);
    m_browser->setHtml(html);
    fetchPictures(generation);
    finishIfDone(generation);
}

void WebView::fetchPictures(quint64 generation)
{
    QTextDocument *document = m_browser->document();
    QSet<QUrl> sources;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                sources.insert(QUrl(format.toImageFormat().name()));
        }
    }
    const Fetch &fetch = installedFetch();
    for (const QUrl &source : std::as_const(sources)) {
        const QUrl address = m_url.resolved(source);
        if (!isLoadable(address))
            continue;
        if (const QImage *kept = pictureCache().object(address)) {
            showPicture(address, *kept);
            continue;
        }
        ++m_pendingPictures;
        fetch(address, maxBytes, timeoutMs, maxRedirects, this,
              [this, generation, address](const Response &response) {
                  if (generation != m_generation)
                      return;
                  if (!response.ok) {
                      pictureArrived(generation, address, QImage());
                      return;
                  }
                  // Decoded on a worker; the view hears of it only while it lives.
                  QPointer<WebView> self(this);
                  const QByteArray bytes = response.body;
                  QThreadPool::globalInstance()->start([self, generation, address, bytes] {
                      const QImage image = decodePicture(bytes);
                      QMetaObject::invokeMethod(
                          QCoreApplication::instance(),
                          [self, generation, address, image] {
                              if (self)
                                  self->pictureArrived(generation, address, image);
                          },
                          Qt::QueuedConnection);
                  });
              });
    }
    if (!sources.isEmpty())
        document->markContentsDirty(0, document->characterCount());
}

void WebView::pictureArrived(quint64 generation, const QUrl &address, const QImage &image)
{
    if (generation != m_generation)
        return;
    --m_pendingPictures;
    if (!image.isNull()) {
        showPicture(address, image);
        pictureCache().insert(address, new QImage(image), costOf(image));
        // The picture's room is laid out again now that its size is known.
        QTextDocument *document = m_browser->document();
        document->markContentsDirty(0, document->characterCount());
    }
    finishIfDone(generation);
}

void WebView::finishIfDone(quint64 generation)
{
    if (generation != m_generation || m_pendingPictures > 0 || !m_loading)
        return;
    m_loading = false;
    if (m_delegate)
        m_delegate->webViewDidFinishLoad(this);
}

void WebView::showPicture(const QUrl &address, const QImage &image)
{
    m_pictures.insert(address, image);
    QImage shown = image;
    const int room
        = m_browser->viewport()->width() - 2 * qCeil(m_browser->document()->documentMargin());
    if (m_scalesPageToFit && room > 0 && image.width() > room)
        shown = image.scaledToWidth(room, Qt::SmoothTransformation);
    // The document looks its pictures up by their address resolved against the page's.
    m_browser->document()->addResource(QTextDocument::ImageResource, address, shown);
}

void WebView::fitPictures()
{
    if (m_pictures.isEmpty())
        return;
    const QHash<QUrl, QImage> pictures = m_pictures;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        showPicture(it.key(), it.value());
    QTextDocument *document = m_browser->document();
    document->markContentsDirty(0, document->characterCount());
}

void WebView::setScalesPageToFit(bool scales)
{
    if (m_scalesPageToFit == scales)
        return;
    m_scalesPageToFit = scales;
    fitPictures();
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_browser->viewport() && event->type() == QEvent::Resize && m_scalesPageToFit) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->size().width() != resize->oldSize().width())
            fitPictures();
    }
    return QWidget::eventFilter(watched, event);
}

QString WebView::plainText() const
{
    return m_browser->toPlainText();
}

void WebView::clearCache()
{
    pictureCache().clear();
}

int WebView::cachedPictureCount()
{
    return pictureCache().count();
}

} // namespace platform
