/*
 * Loads a page and its pictures through one installed fetch function and shows them in a text
 * browser that loads nothing by itself. navigate() starts a load and raises m_generation; the
 * callbacks carry that number and give up when it has moved on. documentArrived() rewrites the
 * markup, fills the browser, sizes the pictures given in percent and requests the rest, which are
 * decoded on a worker thread. finishIfDone() reports the end once no picture is pending.
 * setFetch() must come before the first load, and a change of the viewport's width fits the
 * pictures again.
 */
#include "WebView.h"

#include "ScrollAreaIndicator.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QImageReader>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSet>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtMath>

namespace platform {

namespace {

// One function for all web views, made on first use and empty until setFetch() is called;
// navigate() tests for that.
WebView::Fetch &installedFetch()
{
    static WebView::Fetch fetch;
    return fetch;
}

// Decoded pictures shared by the web views, bounded by their size in kilobytes.
QCache<QUrl, QImage> &pictureCache()
{
    // Costs are counted in kilobytes, so the limit of 32 * 1024 is 32 MB. The cache owns its
    // images and may delete one at any insertion, so a pointer from it must not be kept.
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
    // The size comes from the header, before any pixels are unpacked. The limit is 16,777,216
    // pixels: 5000 x 3000 passes, 5000 x 4000 does not. The product is taken in 64 bits because
    // 50000 x 50000 would overflow an int. A picture whose size cannot be read is dropped as well.
    if (!size.isValid() || qint64(size.width()) * size.height() > 4096ll * 4096)
        return {};
    return reader.read();
}

int costOf(const QImage &image)
{
    // At least 1, so that small pictures count too: 10 x 10 at four bytes a pixel is 400 bytes,
    // which would divide down to 0.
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
        // With link opening off, a click only emits anchorClicked, and the web view decides what
        // happens.
        setOpenLinks(false);
        setOpenExternalLinks(false);
        setFrameShape(QFrame::NoFrame);
        ScrollAreaIndicator::attach(this);
    }

    // The document asks here only for addresses that have no resource added to it, so a picture
    // set by showPicture() takes the place of the blank.
    QVariant loadResource(int type, const QUrl &) override
    {
        // A picture that is still coming, or never comes, takes no room and shows nothing
        // (not the browser's broken-picture mark).
        if (type == QTextDocument::ImageResource) {
            QImage blank(1, 1, QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            return blank;
        }
        // Style sheets and other kinds get an invalid value, so nothing is read for them.
        return {};
    }
};

bool isBlockTag(const QString &name)
{
    // Names are compared in lower case; the caller lowers them first.
    static const QSet<QString> blocks {
        QStringLiteral("address"),    QStringLiteral("article"), QStringLiteral("aside"),
        QStringLiteral("blockquote"), QStringLiteral("body"),    QStringLiteral("caption"),
        QStringLiteral("center"),     QStringLiteral("dd"),      QStringLiteral("div"),
        QStringLiteral("dl"),         QStringLiteral("dt"),      QStringLiteral("figcaption"),
        QStringLiteral("figure"),     QStringLiteral("footer"),  QStringLiteral("form"),
        QStringLiteral("h1"),         QStringLiteral("h2"),      QStringLiteral("h3"),
        QStringLiteral("h4"),         QStringLiteral("h5"),      QStringLiteral("h6"),
        QStringLiteral("head"),       QStringLiteral("header"),  QStringLiteral("hr"),
        QStringLiteral("html"),       QStringLiteral("li"),      QStringLiteral("main"),
        QStringLiteral("nav"),        QStringLiteral("ol"),      QStringLiteral("p"),
        QStringLiteral("pre"),        QStringLiteral("section"), QStringLiteral("table"),
        QStringLiteral("tbody"),      QStringLiteral("td"),      QStringLiteral("tfoot"),
        QStringLiteral("th"),         QStringLiteral("thead"),   QStringLiteral("tr"),
        QStringLiteral("ul")};
    return blocks.contains(name);
}

bool isVoidTag(const QString &name)
{
    // These have no closing tag, so openAnonymousBlocks() must not count them as open. "hr" is
    // handled as a block instead.
    static const QSet<QString> voids {QStringLiteral("br"),    QStringLiteral("img"),
                                      QStringLiteral("input"), QStringLiteral("wbr"),
                                      QStringLiteral("meta"),  QStringLiteral("link")};
    return voids.contains(name);
}

// The value of one attribute of a tag's text, entities of the page's own writing undone.
QString attribute(const QString &tag, const QString &name)
{
    // The name must follow a space or the start, so asking for "src" does not match "data-src".
    // Double-quoted, single-quoted and bare values each have their own group.
    const QRegularExpression pattern(
        QStringLiteral(R"re((?:^|\s)%1\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+)))re").arg(name),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(tag);
    if (!match.hasMatch())
        return {};
    // Only one of the three groups can have matched and the others are empty, so joining them
    // gives the value.
    QString value = match.captured(1) + match.captured(2) + match.captured(3);
    value.replace(QLatin1String("&quot;"), QLatin1String("\""));
    value.replace(QLatin1String("&#39;"), QLatin1String("'"));
    value.replace(QLatin1String("&lt;"), QLatin1String("<"));
    value.replace(QLatin1String("&gt;"), QLatin1String(">"));
    // Done last, so that "&amp;lt;" becomes "&lt;" and is not undone a second time into "<".
    value.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return value;
}

// Qt's rich text appends what follows a closed block (a paragraph, a division, a heading) to
// that block's last line, where a browser gives it an anonymous block of its own: a picture
// after a paragraph would sit beside the paragraph's last words. Such runs are wrapped in a
// division here. The pictures whose width is a share of the page's are noted in their order.
QString openAnonymousBlocks(const QString &html, QList<QPair<QString, qreal>> *pictures)
{
    // Copies the markup in one pass and adds only the divisions. For example,
    // <p>A</p><img>B<p>C</p> becomes <p>A</p><div><img>B</div><p>C</p>.
    QString out;
    out.reserve(html.size() + 64);
    // True after a closed block or a rule, until a division is opened or another block begins.
    // Only then does loose content need a division.
    bool afterBlock = false;
    bool inAnonymous = false;
    // Counts the inline tags opened inside the current division, to tell their closing tags from
    // those of elements opened before it.
    int openInline = 0;
    auto closeAnonymous = [&] {
        if (inAnonymous)
            out += QLatin1String("</div>");
        inAnonymous = false;
        openInline = 0;
    };
    auto openAnonymous = [&] {
        if (!afterBlock || inAnonymous)
            return;
        out += QLatin1String("<div>");
        inAnonymous = true;
        afterBlock = false;
    };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html.at(i);
        if (c != QLatin1Char('<')) {
            // White space between two blocks is copied but opens no division, which would
            // otherwise add an empty one.
            if (!c.isSpace())
                openAnonymous();
            out += c;
            ++i;
            continue;
        }
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            // A comment without an end runs to the end of the page.
            const qsizetype stop = end < 0 ? n : end + 3;
            out += html.mid(i, stop - i);
            i = stop;
            continue;
        }
        // The tag's end, past quoted values that may hold a '>'.
        qsizetype j = i + 1;
        QChar quote;
        // In a tag such as <img alt="a > b"> the first '>' lies within quotes and does not end it.
        // A tag that is never closed reaches to the end of the text.
        while (j < n && (html.at(j) != QLatin1Char('>') || !quote.isNull())) {
            const QChar q = html.at(j);
            if (!quote.isNull() && q == quote)
                quote = QChar();
            else if (quote.isNull() && (q == QLatin1Char('"') || q == QLatin1Char('\'')))
                quote = q;
            ++j;
        }
        const qsizetype stop = j < n ? j + 1 : n;
        const QString tag = html.mid(i, stop - i);
        const bool closing = tag.size() > 1 && tag.at(1) == QLatin1Char('/');
        qsizetype k = closing ? 2 : 1;
        QString name;
        while (k < tag.size() && (tag.at(k).isLetterOrNumber()))
            name += tag.at(k++).toLower();
        if (name.isEmpty()) {
            // Not a tag ("a < b"): text.
            openAnonymous();
            // Only the '<' is consumed; what follows is scanned again as ordinary text.
            out += c;
            ++i;
            continue;
        }
        if (isBlockTag(name)) {
            // The division must end before any block tag, opening or closing, so that the two
            // never overlap.
            closeAnonymous();
            out += tag;
            afterBlock = closing || name == QLatin1String("hr");
        } else if (closing) {
            // With no inline tag open in the division, this one closes an element begun outside
            // it, so the division has to end first: <span><p>A</p>B</span> becomes
            // <span><p>A</p><div>B</div></span>.
            if (inAnonymous && openInline == 0)
                closeAnonymous();
            else if (inAnonymous)
                --openInline;
            out += tag;
        } else {
            // Scripts and styles show nothing themselves, so they open no division.
            if (name != QLatin1String("script") && name != QLatin1String("style")) {
                openAnonymous();
                if (inAnonymous && !isVoidTag(name) && !tag.endsWith(QLatin1String("/>")))
                    ++openInline;
            }
            out += tag;
        }
        if (!closing && name == QLatin1String("img") && pictures) {
            static const QRegularExpression percent(
                QStringLiteral(R"(^\s*(\d+(?:\.\d+)?)\s*%\s*$)"));
            const QRegularExpressionMatch share
                = percent.match(attribute(tag, QStringLiteral("width")));
            // Every picture tag is noted, with -1 where the width is no percentage, because
            // findShares() relies on the complete order. A width of "50%" gives 50; "120" gives
            // -1.
            pictures->append({attribute(tag, QStringLiteral("src")),
                              share.hasMatch() ? share.captured(1).toDouble() : -1.0});
        }
        i = stop;
        // Scripts and styles are copied as they stand, up to their own end.
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            // A '<' inside a script is thereby not taken for a tag. The copy stops before the end
            // tag, which the main loop then handles.
            const qsizetype end
                = html.indexOf(QStringLiteral("</%1").arg(name), i, Qt::CaseInsensitive);
            const qsizetype rawStop = end < 0 ? n : end;
            out += html.mid(i, rawStop - i);
            i = rawStop;
        }
    }
    // Ends a division that is still open when the page runs out.
    closeAnonymous();
    return out;
}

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
    // The viewport is watched because pictures are fitted to its width, not to that of the whole
    // view.
    m_browser->viewport()->installEventFilter(this);
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // A link such as "#top" only scrolls the page shown; it starts no load and the delegate is
        // not asked.
        if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
            m_browser->scrollToAnchor(link.fragment());
            return;
        }
        // Resolved against the page's address: "next.html" on a page under /a/ leads to
        // /a/next.html.
        navigate(m_url.resolved(link), WebViewDelegate::NavigationType::LinkClicked);
    });
}

WebView::~WebView() = default;

bool WebView::isLoadable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Pages and pictures both pass this test. Needing a host and a web scheme rules out file and
    // data addresses.
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void WebView::loadRequest(const QUrl &url)
{
    navigate(url, WebViewDelegate::NavigationType::Other);
}

void WebView::navigate(const QUrl &url, WebViewDelegate::NavigationType type)
{
    // Asked before anything changes, so a refusal leaves the current page and any load in progress
    // as they are.
    if (m_delegate && !m_delegate->webViewShouldStartLoadWithRequest(this, url, type))
        return;
    // From here on every callback of an earlier load is stale. Those callbacks return without
    // counting down, which is why the pending count is reset here.
    const quint64 generation = ++m_generation;
    m_pendingPictures = 0;
    m_pictures.clear();
    if (!isLoadable(url)) {
        // The page shown stays; nothing but the web is ever opened.
        QPointer<WebView> self(this);
        // Queued, so the delegate hears of the failure after navigate() has returned, and not at
        // all if another navigation has started by then.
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
    // Cleared before the delegate is called, so a load that the delegate starts from its callback
    // keeps its own flag. finishIfDone() uses the same order.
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
    // The address that finally answered, after any redirects, becomes the base for relative links
    // and pictures.
    m_url = response.url.isValid() ? response.url : m_url;
    QString html;
    if (response.contentType.contains(QLatin1String("text/plain"), Qt::CaseInsensitive)) {
        // Escaped, so that markup in a plain text shows as written.
        html = QString::fromUtf8(response.body).toHtmlEscaped();
        html = QStringLiteral("<pre>") + html + QStringLiteral("</pre>");
    } else {
        // The encoding is taken from a byte order mark or the page's own charset entry; without a
        // usable decoder the bytes are read as UTF-8.
        QStringDecoder decoder = QStringDecoder::decoderForHtml(response.body);
        html = decoder.isValid() ? decoder.decode(response.body) : QString::fromUtf8(response.body);
    }
    QTextDocument *document = m_browser->document();
    // Set before the page, so that its pictures are looked up under full addresses from the start.
    document->setBaseUrl(m_url);
    QList<QPair<QString, qreal>> pictures;
    m_browser->setHtml(openAnonymousBlocks(html, &pictures));
    // The order counts: findShares() reads the fragments that setHtml() has just made, and
    // fitShares() uses the positions it finds.
    findShares(pictures);
    fitShares();
    fetchPictures(generation);
    // A page without pictures, or with all of them cached, finishes here, since no picture
    // callback will follow.
    finishIfDone(generation);
}

void WebView::fetchPictures(quint64 generation)
{
    QTextDocument *document = m_browser->document();
    // A set, so a source used many times on the page is requested once.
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
        // Skipped without being counted, so such a picture cannot hold up the end of the load.
        if (!isLoadable(address))
            continue;
        // showPicture() keeps its own copy, so it does not matter if the cache later drops this
        // one.
        if (const QImage *kept = pictureCache().object(address)) {
            showPicture(address, *kept);
            continue;
        }
        // Given back by pictureArrived(), which is also called for a failed picture; otherwise the
        // load would never be reported as finished.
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
                  // The worker runs after this callback has returned, so it needs its own copy of
                  // the bytes.
                  const QByteArray bytes = response.body;
                  QThreadPool::globalInstance()->start([self, generation, address, bytes] {
                      const QImage image = decodePicture(bytes);
                      // Posted to the application object because the view may be gone by then. The
                      // pointer is tested on the main thread, where widgets live and die.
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
    // Tested again because another navigation may have started while the picture was being
    // decoded.
    if (generation != m_generation)
        return;
    --m_pendingPictures;
    if (!image.isNull()) {
        showPicture(address, image);
        // The cache takes ownership and deletes at once an image costlier than its whole limit. A
        // 4096 x 4096 picture at four bytes a pixel costs 65536 against 32768: it is shown but not
        // cached.
        pictureCache().insert(address, new QImage(image), costOf(image));
        // The picture's room is laid out again now that its size is known.
        QTextDocument *document = m_browser->document();
        document->markContentsDirty(0, document->characterCount());
    }
    finishIfDone(generation);
}

void WebView::finishIfDone(quint64 generation)
{
    // m_loading is true only until the first report, so the delegate is told once per load.
    if (generation != m_generation || m_pendingPictures > 0 || !m_loading)
        return;
    m_loading = false;
    if (m_delegate)
        m_delegate->webViewDidFinishLoad(this);
}

void WebView::showPicture(const QUrl &address, const QImage &image)
{
    // The full-size picture is kept, so each new fit scales from the original and not from an
    // already reduced copy.
    m_pictures.insert(address, image);
    QImage shown = image;
    // The margin is taken off both sides: a viewport of 320 with a margin of 4 leaves 312.
    const int room
        = m_browser->viewport()->width() - 2 * qCeil(m_browser->document()->documentMargin());
    // Pictures are only ever made smaller: at a room of 312, one 624 wide is halved and one 200
    // wide stays as it is.
    if (m_scalesPageToFit && room > 0 && image.width() > room)
        shown = image.scaledToWidth(room, Qt::SmoothTransformation);
    // The document looks its pictures up by their address resolved against the page's.
    m_browser->document()->addResource(QTextDocument::ImageResource, address, shown);
}

void WebView::fitPictures()
{
    if (m_pictures.isEmpty())
        return;
    // A copy, because showPicture() inserts into m_pictures while this loop runs.
    const QHash<QUrl, QImage> pictures = m_pictures;
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        showPicture(it.key(), it.value());
    QTextDocument *document = m_browser->document();
    document->markContentsDirty(0, document->characterCount());
}

void WebView::findShares(const QList<QPair<QString, qreal>> &pictures)
{
    // Each picture of the document is matched to its tag by its address, in their order; a
    // tag the document left out matches nothing and is passed over.
    m_shares.clear();
    // The first tag not yet matched. With tags a 50%, b, a 25%, the second "a" in the document
    // starts its search after "b" and so gets 25, not 50.
    qsizetype next = 0;
    QTextDocument *document = m_browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            // Pictures of one format in a row share a fragment, one character each.
            for (int c = 0; c < fragment.length(); ++c) {
                for (qsizetype i = next; i < pictures.size(); ++i) {
                    if (pictures.at(i).first != name)
                        continue;
                    next = i + 1;
                    // Pictures without a percentage still move the search forward but get no
                    // entry.
                    if (pictures.at(i).second > 0)
                        m_shares.append({fragment.position() + c, pictures.at(i).second});
                    break;
                }
            }
        }
    }
}

void WebView::fitShares()
{
    if (m_shares.isEmpty())
        return;
    QTextDocument *document = m_browser->document();
    const qreal room = m_browser->viewport()->width() - 2 * qCeil(document->documentMargin());
    // Without any width yet, nothing is set; the resize that brings one calls this again.
    if (room <= 0)
        return;
    QTextCursor cursor(document);
    for (const auto &[position, percent] : std::as_const(m_shares)) {
        // Selects the single character that stands for the picture. Changing its format adds and
        // removes no text, so the stored positions stay good for later resizes.
        cursor.setPosition(position);
        cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
        // charFormat() describes the character before the cursor, which is the picture only
        // because the cursor now stands behind it. With a room of 312, 50 percent gives 156 and
        // 150 percent is held to 312.
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        // Its share of the width, never more than the whole; its height follows the picture.
        format.setWidth(qFloor(room * qMin(percent, 100.0) / 100.0));
        cursor.setCharFormat(format);
    }
}

void WebView::setScalesPageToFit(bool scales)
{
    if (m_scalesPageToFit == scales)
        return;
    m_scalesPageToFit = scales;
    // Works in both directions: when scaling is turned off, the originals are put back at full
    // size.
    fitPictures();
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_browser->viewport() && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // A change of height alone does not affect the fit. Percentage widths follow any new
        // width, while whole pictures are refitted only when scaling is on.
        if (resize->size().width() != resize->oldSize().width()) {
            fitShares();
            if (m_scalesPageToFit)
                fitPictures();
        }
    }
    // The event is only observed and goes on to the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

QString WebView::plainText() const
{
    return m_browser->toPlainText();
}

void WebView::clearCache()
{
    // Pages on show keep their pictures, since each view holds its own in m_pictures; only later
    // loads must fetch again.
    pictureCache().clear();
}

int WebView::cachedPictureCount()
{
    return pictureCache().count();
}

} // namespace platform
