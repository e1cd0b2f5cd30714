// The consultation page's reader: a page of any bytes (text, headings, pictures, links,
// tables) shown by the web view, with the pictures it names answered from the same input,
// all without a network.
#include "FuzzSupport.h"

#include "platform/ui/WebView.h"

#include <QApplication>
#include <QTextBrowser>
#include <QThreadPool>

namespace {

// What the fetch installed below answers: the page, then the pictures.
QByteArray page;
QByteArray picture;
QString pageType;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_webview";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    fuzz::start();
    platform::WebView::setFetch(
        [](const QUrl &url, qint64, int, int, QObject *, platform::WebView::Done done) {
            platform::WebView::Response response;
            response.ok = true;
            response.url = url;
            const bool isPage = url.path() == QLatin1String("/page");
            response.contentType = isPage ? pageType : QStringLiteral("image/png");
            response.body = isPage ? page : picture;
            done(response);
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    pageType = mode & 1 ? QStringLiteral("text/plain") : QStringLiteral("text/html");
    const int pictureBytes = mode & 2 ? input.byte() << 8 | input.byte() : 0;
    picture = input.bytes(size_t(pictureBytes));
    page = input.rest();

    platform::WebView view;
    view.resize(375, 667);
    view.loadRequest(QUrl(QStringLiteral("http://consult.invalid/page")));
    // Pictures are decoded on workers and handed back through the event loop.
    for (int round = 0; round < 4 && view.pendingPictures() > 0; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
    view.plainText();
    view.browser()->document()->size();
    platform::WebView::clearCache();
    return 0;
}
