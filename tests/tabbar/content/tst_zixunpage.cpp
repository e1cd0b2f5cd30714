/*
 * Runs the consultation page controller against a loopback HTTP server and checks what the user
 * would see and what the server was asked. The screen under test has a web page on top, a list of
 * questions beneath it and a bar for typing a reply. A test makes a Stage, fills a Zixun with
 * canned replies, installs it as the server's handler and then shows the controller, since showing
 * it starts the requests. After that the tests wait for the traffic to end and compare widgets,
 * toasts and recorded requests with the canned data.
 */
#include "TabbarFixture.h"
#include "WallTime.h"

#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "tabbar/community/V3DVideoTableViewCell.h"
#include "tabbar/content/V3ZixunViewController.h"
#include "usercentre/V3LoginViewController.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>

using namespace tabtest;
using platform::Screen;

namespace {

// Request paths are compared without a leading slash, though the raw request target does begin
// with one, as questionPaging() shows.
const QString kQuestions = QStringLiteral("QuestionList/Information");
const QString kPost = QStringLiteral("PutQuestion/Information");

// Encodes a plain picture as PNG in memory, so no image files are needed. The default of 40 x 30
// is the size thePageShowsOnceLoaded() expects to find in the document.
QByteArray picture(QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor("#3a7bd5"));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The body goes out as UTF-8 and both the meta tag and the content type say so; the tests look for
// Chinese text in what is shown, which a wrong charset would garble.
LoopbackServer::Reply page(const QString &body)
{
    return LoopbackServer::raw(("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
                                + body + "</body></html>")
                                   .toUtf8(),
                               "text/html; charset=utf-8");
}

// The target goes into Location unchanged, so it can also be an address off the web, as in the
// "redirect to a file" case.
LoopbackServer::Reply redirect(const QString &to)
{
    LoopbackServer::Reply r = LoopbackServer::raw("", "text/plain", 302);
    r.response.setHeader("Location", to.toUtf8());
    return r;
}

// Numbers run on from first, so that pages can be told apart: rows(11, 2) gives return_id 11 and
// 12 with return_user_id 111 and 112. The ids are text here; ownAndOtherRows() swaps one for a
// number.
QVariantList rows(int first, int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i)
        out.append(QVariantMap {{"headportrait", QString()},
                                {"nickname", QStringLiteral("问者%1").arg(first + i)},
                                {"content", QStringLiteral("问题 %1").arg(first + i)},
                                {"difftime", QStringLiteral("2小时前")},
                                {"return_id", QString::number(first + i)},
                                {"return_user_id", QString::number(100 + first + i)}});
    return out;
}

// Canned replies for one test: web by request path, pages by question page number, and post for a
// sent reply. The constructor fills in a set that works, and a test overwrites just the entries it
// is about.
struct Zixun
{
    QHash<QString, LoopbackServer::Reply> web;
    QHash<int, LoopbackServer::Reply> pages;
    LoopbackServer::Reply post = LoopbackServer::envelope(1407, {}, QVariantMap());

    Zixun()
    {
        // The first page carries one of each thing a test needs: a relative link to follow, a file
        // link that must not open, a table, and a relative picture that causes a second fetch.
        web["zixun/1.html"] = page("<h1>咨询一</h1><p>正文<a href=\"2.html\">下一页</a>"
                                   "<a href=\"file:///etc/passwd\">文件</a></p>"
                                   "<table><tr><td>表</td></tr></table><img src=\"p.png\">");
        web["zixun/2.html"] = page("<h1>咨询二</h1>");
        web["zixun/p.png"] = LoopbackServer::raw(picture(), "image/png");
        pages[1] = LoopbackServer::envelope(1204, {}, rows(1, 3));
    }

    void install(Stage &stage)
    {
        // The handler holds a pointer to this object and looks replies up when a request arrives,
        // so entries changed after install() still count. The object must stay in place while
        // requests can come.
        stage.server->setHandler([this](const wire::WireRequest &r) {
            // A page number without an entry gets the failure envelope. A missing or unreadable
            // number becomes 0 through toInt() and ends there too, unless a test adds a page 0.
            if (r.path == kQuestions)
                return pages.value(r.arg("page").toInt(), LoopbackServer::envelope(1200, "失败"));
            if (r.path == kPost)
                return post;
            if (web.contains(r.path))
                return web.value(r.path);
            // Some tests rely on this fallback: gone.png and zixun/9.html have no entry and so
            // come back as 404.
            return LoopbackServer::raw("missing", "text/plain", 404);
        });
    }
};

// Address and demand id are set before the controller is shown, because showing it starts the
// loading. Pass wait = false when the test holds, stalls or breaks the page and wants to look at
// the state in between. The demand id 31 is the one expected later in the recorded requests.
V3ZixunViewController *showZixun(Stage &stage, const QString &href, bool wait = true)
{
    auto *zixun = new V3ZixunViewController;
    zixun->setHref(href);
    zixun->setDemand_id(QStringLiteral("31"));
    stage.show(zixun, QSize(320, 568));
    if (wait) {
        Stage::waitIdle();
        // Pictures are fetched after the page that names them, so the page's loading flag alone is
        // not enough; the count of pending pictures must be 0 as well.
        const bool loaded = QTest::qWaitFor(
            [zixun] {
                return !zixun->webView()->isLoading() && zixun->webView()->pendingPictures() == 0;
            },
            testsupport::kWorkWaitMs);
        // A warning is used because QVERIFY leaves the function with a bare return, which one
        // returning a pointer cannot do. The caller's own checks then report the failure.
        if (!loaded)
            qWarning("the page did not end loading");
        // Gives the page time to reach full opacity; thePageShowsOnceLoaded() waits as long before
        // it compares the alpha with 1.0.
        Stage::settle(1100);
    }
    return zixun;
}

QStringList toasts(QWidget *view)
{
    QStringList out;
    for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(view))
        out << hud->labelText();
    return out;
}

// Counts the requests made for web pages and pictures, leaving out the question list and posted
// replies. Each comparison adds 0 or 1.
int webRequests(Stage &stage)
{
    int n = 0;
    for (const wire::WireRequest &r : stage.server->requests())
        n += r.path.startsWith(QLatin1String("zixun/")) || r.path.startsWith(QLatin1String("hop"));
    return n;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. Each test builds its own Stage and Zixun, but
// the picture cache is reached through static calls and outlives a single page.
class TestZixunPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so that counts of picture requests do not depend on what
    // was cached earlier.
    void initTestCase() { platform::WebView::clearCache(); }

    void thePageShowsOnceLoaded()
    {
        Stage stage;
        Zixun server;
        // The server keeps this reply back until release(), which lets the test look at the screen
        // while the page is still on its way.
        server.web["zixun/1.html"].hold = true;
        server.install(stage);
        const QString href = stage.server->baseUrl() + "zixun/1.html";
        // Must come before the page is shown. It is also a check: Qt Test fails the test if the
        // announced message is never logged.
        QTest::ignoreMessage(QtInfoMsg, qPrintable(href));
        V3ZixunViewController *zixun = showZixun(stage, href, false);
        Stage::waitIdle();
        // Two requests are due: the held page and the question list. The list is not made to wait
        // for the page.
        QVERIFY(stage.server->waitForCount(2));
        // Until the page has come its room above the list stays empty.
        QVERIFY(zixun->webView()->isHidden());
        // The window is 568 high and 64 of that is taken above the table, which leaves 504. The
        // first row starts at 504, so the room kept for the page fills the whole visible table.
        QCOMPARE(zixun->tabV->rectForRowAtIndexPath({0, 0}).top(), 504.0);
        auto *title = qobject_cast<platform::Label *>(zixun->navigationItem()->titleView());
        QCOMPARE(title->text(), QStringLiteral("Velmora"));
        QCOMPARE(zixun->tabV->geometry(), QRect(0, 0, 320, 568 - 64));
        QVERIFY(zixun->barView->isVisible());

        stage.server->release();
        // The loading flag is waited for first, since a picture count of 0 says little before the
        // page has been read.
        QTRY_VERIFY(!zixun->webView()->isLoading());
        QTRY_COMPARE(zixun->webView()->pendingPictures(), 0);
        QVERIFY(zixun->webView()->isVisible());
        Stage::settle(1100);
        QCOMPARE(platform::ViewHelpers::alpha(zixun->webView()), 1.0);
        QVERIFY(zixun->webView()->plainText().contains(QStringLiteral("咨询一")));
        QCOMPARE(zixun->webView()->geometry().size(), QSize(320, 504));
        QCOMPARE(stage.server->requestsTo("zixun/p.png").size(), 1);
        // The document files its pictures under the address as written in the HTML, hence the
        // relative name.
        const QImage shown = zixun->webView()
                                 ->browser()
                                 ->document()
                                 ->resource(QTextDocument::ImageResource, QUrl("p.png"))
                                 .value<QImage>();
        // Kept between pages, until a consultation page is made.
        QCOMPARE(platform::WebView::cachedPictureCount(), 1);
        QCOMPARE(shown.size(), QSize(40, 30));
        testsupport::saveScreen(stage.window.get(), "zixun_page");

        // One load per page object: coming back loads the questions, not the page.
        stage.nav->pushViewController(new V3ZixunViewController, false);
        // The pushed controller has no address set, so the only page that could be asked for again
        // is the first one's.
        stage.nav->popViewController(false);
        Stage::waitIdle();
        QCOMPARE(stage.server->requestsTo("zixun/1.html").size(), 1);
    }

    // The page is scaled to fit: a picture wider than the page is drawn at the page's width,
    // and a picture that does not come shows nothing (no broken-picture mark).
    void widePicturesFitAndMissingOnesShowNothing()
    {
        Stage stage;
        Zixun server;
        // wide.png gets a reply below, while gone.png is left without one and is answered with
        // 404.
        server.web["zixun/1.html"]
            = page("<h1>咨询一</h1><img src=\"wide.png\"><p>中间</p><img src=\"gone.png\">");
        server.web["zixun/wide.png"] = LoopbackServer::raw(picture(QSize(900, 90)), "image/png");
        server.install(stage);
        const QString href = stage.server->baseUrl() + "zixun/1.html";
        QTest::ignoreMessage(QtInfoMsg, qPrintable(href));
        V3ZixunViewController *zixun = showZixun(stage, href);
        platform::WebView *web = zixun->webView();
        QVERIFY(web->scalesPageToFit());
        QVERIFY(web->isVisible());
        QTextBrowser *browser = web->browser();
        QTextDocument *document = browser->document();
        const int room = browser->viewport()->width();
        const QImage wide
            = document->resource(QTextDocument::ImageResource, QUrl("wide.png")).value<QImage>();
        QVERIFY(!wide.isNull());
        QVERIFY2(wide.width() <= room, qPrintable(QString::number(wide.width())));
        // The picture is 900 x 90, so its height must stay a tenth of its width: shown 300 wide it
        // has to be 30 high.
        QCOMPARE(wide.height(), qRound(90.0 * wide.width() / 900));
        // The picture's own width is not the whole story; the laid out document must fit as well,
        // or the page could be scrolled sideways.
        QVERIFY(document->idealWidth() <= room);
        QCOMPARE(browser->horizontalScrollBar()->maximum(), 0);
        const QImage gone
            = document->resource(QTextDocument::ImageResource, QUrl("gone.png")).value<QImage>();
        // A null image would mean that nothing was stored for the address. Not null and at most 1
        // each way leaves a single pixel, which must be fully transparent.
        QVERIFY(!gone.isNull());
        QVERIFY(gone.size().width() <= 1 && gone.size().height() <= 1);
        QCOMPARE(gone.pixelColor(0, 0).alpha(), 0);
        testsupport::saveScreen(stage.window.get(), "zixun_page_wide_picture");
    }

    void aPictureInPercentTakesItsShareOnItsOwnLine_data()
    {
        // width is the attribute put into the HTML, share the part of the content width the
        // picture must end up with. The 150% row expects 1.0: a picture never grows past the
        // content.
        QTest::addColumn<QString>("width");
        QTest::addColumn<qreal>("share");
        QTest::newRow("full") << QStringLiteral("100%") << 1.0;
        QTest::newRow("half") << QStringLiteral("50%") << 0.5;
        QTest::newRow("over") << QStringLiteral("150%") << 1.0;
    }

    // The demo's consultation: a paragraph, then a picture as wide as a share of the page. The
    // picture starts a line of its own at the content's left edge, that share wide, its
    // height in the picture's proportions.
    void aPictureInPercentTakesItsShareOnItsOwnLine()
    {
        QFETCH(QString, width);
        QFETCH(qreal, share);
        Stage stage;
        Zixun server;
        server.web["zixun/1.html"]
            = page(QStringLiteral("<p>去看看 #旅行#</p><img src=\"share.png\" "
                                  "width=\"%1\">")
                       .arg(width));
        server.web["zixun/share.png"] = LoopbackServer::raw(picture(QSize(400, 200)), "image/png");
        server.install(stage);
        const QString href = stage.server->baseUrl() + "zixun/1.html";
        QTest::ignoreMessage(QtInfoMsg, qPrintable(href));
        V3ZixunViewController *zixun = showZixun(stage, href);
        QTextBrowser *browser = zixun->webView()->browser();
        QTextDocument *document = browser->document();
        const qreal margin = document->documentMargin();
        // Content width is the viewport less the margin on both sides, rounded up. With a viewport
        // of 320 and a margin of 4 that is 312, so the 50% picture should be 156 wide and 78 high.
        const qreal room = browser->viewport()->width() - 2 * qCeil(margin);

        QTextBlock text = document->begin();
        QCOMPARE(text.text(), QStringLiteral("去看看 #旅行#"));
        QRectF picture;
        // Finds the picture by walking the text fragments, as it is a character with an image
        // format and not a widget. Its place in the block gives the line it sits on, and the
        // block's own corner is added to get document coordinates. The height is that of the line,
        // which the picture has to itself.
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().isImageFormat())
                    continue;
                const int at = it.fragment().position() - block.position();
                const QTextLine line = block.layout()->lineForTextPosition(at);
                const QRectF box = document->documentLayout()->blockBoundingRect(block);
                picture = QRectF(box.x() + line.x() + line.cursorToX(at), box.y() + line.y(),
                                 it.fragment().charFormat().toImageFormat().width(), line.height());
            }
        }
        // Still null if no image fragment was found, in which case the checks below would compare
        // nothing real.
        QVERIFY(!picture.isNull());
        const QRectF words = document->documentLayout()->blockBoundingRect(text);
        QVERIFY2(picture.top() >= words.bottom(),
                 qPrintable(QStringLiteral("picture at %1, words end at %2")
                                .arg(picture.top())
                                .arg(words.bottom())));
        QCOMPARE(qRound(picture.left() - margin), 0);
        QVERIFY(qAbs(picture.width() - room * share) <= 1);
        // The source is 400 x 200, so the height is half the width. The tolerance is wider than
        // for the width because a line's height was measured.
        QVERIFY(qAbs(picture.height() - picture.width() / 2) <= 2);
        testsupport::saveScreen(stage.window.get(),
                                QStringLiteral("zixun_picture_%1").arg(QTest::currentDataTag()));
    }

    // Whatever fails, the page stays hidden, its room stays and the list works.
    void aFailedPageKeepsTheGap_data()
    {
        // A leading @ stands for the server's base address, which is not known until the test has
        // made its Stage. asked tells whether a web request must reach the server at all:
        // addresses that are refused outright must cause none.
        QTest::addColumn<QString>("href");
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::addColumn<bool>("asked");
        // Filler for the rows that do not need a reply of their own. It ends up under
        // zixun/big.html, which those rows never ask for.
        const auto none = LoopbackServer::envelope(0);
        QTest::newRow("empty") << QString() << none << false;
        QTest::newRow("invalid") << QStringLiteral("::nicht") << none << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << none << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << none << false;
        QTest::newRow("data") << QStringLiteral("data:text/html,<b>x</b>") << none << false;
        QTest::newRow("qrc") << QStringLiteral("qrc:/images/banner.svg") << none << false;
        QTest::newRow("404") << QStringLiteral("@zixun/9.html") << none << true;
        QTest::newRow("closed") << QStringLiteral("@zixun/c.html") << LoopbackServer::Reply {}
                                << true;
        QByteArray big(50 * 1024 * 1024, 'a');
        QTest::newRow("50 MB") << QStringLiteral("@zixun/big.html")
                               << LoopbackServer::raw(big, "text/html") << true;
        QTest::newRow("redirect loop") << QStringLiteral("@hop0") << none << true;
        QTest::newRow("6 redirects") << QStringLiteral("@hop10") << none << true;
        QTest::newRow("redirect to a file") << QStringLiteral("@hopfile") << none << true;
    }
    void aFailedPageKeepsTheGap()
    {
        QFETCH(QString, href);
        QFETCH(LoopbackServer::Reply, reply);
        QFETCH(bool, asked);
        Stage stage;
        Zixun server;
        server.web["zixun/big.html"] = reply;
        LoopbackServer::Reply closed;
        closed.close = true;
        server.web["zixun/c.html"] = closed;
        // hop0 and hop1 point at each other, so following them without a limit would never end.
        server.web["hop0"] = redirect(stage.server->baseUrl() + "hop1");
        server.web["hop1"] = redirect(stage.server->baseUrl() + "hop0");
        // Six redirects, hop10 to hop15, lead to a real page at hop16. If the sixth were followed
        // the page would show and the test would fail.
        for (int i = 10; i < 16; ++i)
            server.web[QStringLiteral("hop%1").arg(i)]
                = redirect(stage.server->baseUrl() + QStringLiteral("hop%1").arg(i + 1));
        server.web["hop16"] = page("<p>到了</p>");
        server.web["hopfile"] = redirect("file:///etc/passwd");
        server.install(stage);
        if (href.startsWith('@'))
            href = stage.server->baseUrl() + href.mid(1);
        V3ZixunViewController *zixun = showZixun(stage, href, false);
        Stage::waitIdle();
        QTRY_VERIFY(!zixun->webView()->isLoading());
        // The same wait that brings a good page to full opacity, so a page that wrongly appeared
        // late would be caught.
        Stage::settle(1100);
        QVERIFY(zixun->webView()->isHidden());
        QCOMPARE(zixun->tabV->rectForRowAtIndexPath({0, 0}).top(), 504.0);
        // The three questions from the default page 1 must be there even though the web page
        // failed.
        QCOMPARE(zixun->questions().count(), 3);
        QCOMPARE(webRequests(stage) > 0, asked);
    }

    // Five redirects are followed, a sixth is not.
    void fiveRedirectsAreFollowed()
    {
        Stage stage;
        Zixun server;
        // Starts at hop11, one later than the failing case: hop11 to hop15 make exactly five
        // redirects before the page at hop16. Together the two tests pin the limit from both
        // sides.
        for (int i = 11; i < 16; ++i)
            server.web[QStringLiteral("hop%1").arg(i)]
                = redirect(stage.server->baseUrl() + QStringLiteral("hop%1").arg(i + 1));
        server.web["hop16"] = page("<p>到了</p>");
        server.install(stage);
        V3ZixunViewController *zixun = showZixun(stage, stage.server->baseUrl() + "hop11");
        QVERIFY(zixun->webView()->isVisible());
        QVERIFY(zixun->webView()->plainText().contains(QStringLiteral("到了")));
    }

    // Checks both sides of the limit: still loading after 9000 ms, given up soon after 10100 ms.
    // The clock is started only when both requests have reached the server.
    void aSlowPageFailsAfterTenSeconds()
    {
        Stage stage;
        Zixun server;
        LoopbackServer::Reply stall;
        stall.stall = true;
        server.web["zixun/1.html"] = stall;
        server.install(stage);
        V3ZixunViewController *zixun
            = showZixun(stage, stage.server->baseUrl() + "zixun/1.html", false);
        QVERIFY(stage.server->waitForCount(2));
        Stage::settle(9000);
        QVERIFY(zixun->webView()->isLoading());
        Stage::settle(1100);
        QTRY_VERIFY(!zixun->webView()->isLoading());
        QVERIFY(zixun->webView()->isHidden());
    }

    // Links open inside the view, and only on the web; every one is logged and allowed.
    void linksStayInside()
    {
        Stage stage;
        Zixun server;
        server.install(stage);
        const QString base = stage.server->baseUrl();
        V3ZixunViewController *zixun = showZixun(stage, base + "zixun/1.html");
        QTextBrowser *browser = zixun->webView()->browser();
        // With this off, QTextBrowser reports a clicked link through anchorClicked and does not
        // hand it to the desktop. The test emits that signal itself, which spares it from finding
        // the link's position on screen.
        QVERIFY(!browser->openExternalLinks());

        QTest::ignoreMessage(QtInfoMsg, "file:///etc/passwd");
        Q_EMIT browser->anchorClicked(QUrl("file:///etc/passwd"));
        QTest::ignoreMessage(QtInfoMsg, "javascript:alert(1)");
        Q_EMIT browser->anchorClicked(QUrl("javascript:alert(1)"));
        // Leaves time for a wrongly started load to replace the page before text and address are
        // compared.
        Stage::settle(100);
        QVERIFY(zixun->webView()->plainText().contains(QStringLiteral("咨询一")));
        QCOMPARE(zixun->webView()->url(), QUrl(base + "zixun/1.html"));

        QTest::ignoreMessage(QtInfoMsg, qPrintable(base + "zixun/2.html"));
        // The link is relative, so it must be resolved against the current page: zixun/1.html and
        // 2.html give zixun/2.html, which is also the address logged.
        Q_EMIT browser->anchorClicked(QUrl("2.html"));
        QTRY_VERIFY(zixun->webView()->plainText().contains(QStringLiteral("咨询二")));
        QCOMPARE(stage.server->requestsTo("zixun/2.html").size(), 1);
        QVERIFY(zixun->webView()->isVisible());
    }

    void ownAndOtherRows()
    {
        Stage stage;
        // The user is signed in before the controller exists. Row 1 then belongs to this user, row
        // 0 to someone else, and row 2 has no ids at all.
        Stage::signIn("2");
        Zixun server;
        QVariantList list = rows(1, 3);
        QVariantMap own = list[1].toMap();
        own["return_id"] = 2; // a number: the same user as the text "2"
        // toMap() returns a copy, so the changed record has to be put back into the list.
        list[1] = own;
        QVariantMap bare = list[2].toMap();
        bare.remove("return_id");
        bare.remove("return_user_id");
        list[2] = bare;
        server.pages[1] = LoopbackServer::envelope(1204, {}, list);
        server.install(stage);
        V3ZixunViewController *zixun = showZixun(stage, stage.server->baseUrl() + "zixun/2.html");
        QuestionCommentBar *bar = zixun->commentBar();
        bar->setText(QStringLiteral("打了一半"));

        // Tapping one's own question gives a toast and nothing more: the half typed text stays and
        // return_id keeps its starting value of "0".
        zixun->didSelectRowAtIndexPath(zixun->tabV, {0, 1});
        QCOMPARE(toasts(zixun->view()), QStringList {QStringLiteral("亲不能回复自己")});
        QCOMPARE(bar->text(), QStringLiteral("打了一半"));
        QCOMPARE(zixun->return_id(), QStringLiteral("0"));

        // Tapping someone else's question replaces the half typed text with the mention and takes
        // both ids from the row: 1, and 100 + 1 = 101.
        zixun->didSelectRowAtIndexPath(zixun->tabV, {0, 0});
        QCOMPARE(bar->text(), QStringLiteral("@问者1 :"));
        QCOMPARE(zixun->return_id(), QStringLiteral("1"));
        QCOMPARE(zixun->return_user_id(), QStringLiteral("101"));
        QVERIFY(bar->speakInput->hasFocus());
        Stage::settle(300);
        QCOMPARE(bar->lift(), platform::Keyboard::keyboardHeight);
        testsupport::saveScreen(stage.window.get(), "zixun_reply");

        // Clears what loading the screen recorded, so the counts below belong to the sending
        // alone. Without it the check for 0 question requests would see the first load.
        stage.server->clearRequests();
        QTest::mouseClick(bar->sendBtn, Qt::LeftButton);
        Stage::waitIdle();
        QCOMPARE(stage.requestsTo(kPost), 1);
        QCOMPARE(stage.requestsOf(kPost).first().params,
                 (QVariantMap {{"user_id", "2"},
                               {"content", QStringLiteral("@问者1 :")},
                               {"voice_time", ""},
                               {"return_id", "1"},
                               {"return_user_id", "101"},
                               {"type", "1"},
                               {"demand_id", "31"}}));
        // Sent: a toast, and nothing else changes; the list is not asked again.
        QVERIFY(toasts(zixun->view()).contains(QStringLiteral("发送成功")));
        QCOMPARE(stage.requestsTo(kQuestions), 0);
        QCOMPARE(bar->text(), QStringLiteral("@问者1 :"));

        // A record without reply ids still sends all seven keys.
        zixun->didSelectRowAtIndexPath(zixun->tabV, {0, 2});
        stage.server->clearRequests();
        zixun->sendText();
        Stage::waitIdle();
        const QVariantMap sent = stage.requestsOf(kPost).first().params;
        // The size is checked because a key left out would also read as an empty string in the
        // next line. The empty return_id further shows that the 1 from the earlier tap is not
        // carried over.
        QCOMPARE(sent.size(), 7);
        QCOMPARE(sent.value("return_id").toString(), QString());
        QCOMPARE(sent.value("demand_id").toString(), QStringLiteral("31"));
        // The keyboard is reached through static calls, so it is let go here and not left up for
        // the next test.
        platform::Keyboard::resignFirstResponder(bar->speakInput);
    }

    // Nobody signs in here, so the test needs a new Stage to begin as a guest even though the test
    // before it signed in. Both tapping a row and sending must lead to the sign-in screen.
    void aGuestIsSentToSignIn()
    {
        Stage stage;
        Zixun server;
        server.install(stage);
        V3ZixunViewController *zixun = showZixun(stage, stage.server->baseUrl() + "zixun/2.html");
        zixun->didSelectRowAtIndexPath(zixun->tabV, {0, 0});
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        QCOMPARE(stage.nav->viewControllers().size(), 2);
        // The tap has already filled in the id and the mention when sign-in opens, so the reply is
        // still there on return.
        QCOMPARE(zixun->return_id(), QStringLiteral("1"));
        QCOMPARE(zixun->commentBar()->text(), QStringLiteral("@问者1 :"));
        stage.nav->popViewController(false);
        Stage::waitIdle();

        stage.server->clearRequests();
        zixun->sendText();
        Stage::waitIdle();
        // Nothing may be posted for a guest, and the text must survive so that it can be sent
        // after signing in.
        QCOMPARE(stage.requestsTo(kPost), 0);
        QVERIFY(qobject_cast<V3LoginViewController *>(stage.nav->topViewController()));
        QCOMPARE(zixun->commentBar()->text(), QStringLiteral("@问者1 :"));
    }

    void questionPaging()
    {
        Stage stage;
        Zixun server;
        // Ten rows on the first page and two on the second, numbered 11 and 12, make the counts
        // below show whether a page was added or replaced the list.
        server.pages[1] = LoopbackServer::envelope(1203, {}, rows(1, 10));
        server.pages[2] = LoopbackServer::envelope(1204, {}, rows(11, 2));
        server.install(stage);
        V3ZixunViewController *zixun = showZixun(stage, stage.server->baseUrl() + "zixun/2.html");
        QCOMPARE(zixun->questions().count(), 10);
        const QList<wire::WireRequest> asked = stage.requestsOf(kQuestions);
        // Compares the raw target, as the parameters travel as one base64 string and their order
        // matters: user, demand, page. A guest is sent as user 0.
        QCOMPARE(asked.first().target,
                 "/QuestionList/Information?data="
                     + QByteArray("user_id=0&demand_id=31&page=1").toBase64());
        // Asks for the next page and appends it, so 10 rows become 12.
        zixun->footer();
        Stage::waitIdle();
        QCOMPARE(zixun->questions().count(), 12);
        // Rows take their own rule's height, and the cells match it.
        const QVariantMap last = *zixun->questions().row(11);
        // Row 11 is the last of 12, counted from 0; the count checked above makes the lookup
        // valid.
        QCOMPARE(zixun->heightForRowAtIndexPath(zixun->tabV, {0, 11}),
                 V3DVideoTableViewCell::heightForDic(last));

        zixun->footer();
        Stage::waitIdle();
        // canMove() turns true with this further call past the second page, and the reload below
        // must set it back to false.
        QVERIFY(zixun->questions().canMove());

        // Coming back asks page 1 again and replaces the list.
        stage.server->clearRequests();
        // Pushing and popping another controller makes the first one appear again. The list must
        // then hold 10 rows and not 22, which it would if page 1 were appended.
        stage.nav->pushViewController(new V3ZixunViewController, false);
        stage.nav->popViewController(false);
        Stage::waitIdle();
        QCOMPARE(stage.requestsOf(kQuestions).last().arg("page"), QStringLiteral("1"));
        QCOMPARE(zixun->questions().count(), 10);
        QVERIFY(!zixun->questions().canMove());
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestZixunPage)
#include "tst_zixunpage.moc"
