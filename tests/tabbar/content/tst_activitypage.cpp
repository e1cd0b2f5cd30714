/*
 * Checks the page that shows one activity by its id, the view it builds from the record, and a row
 * cell with a remote picture. Most tests change a copy of the fixture's record(), queue it as the
 * server's reply and open the page. The texts push the parts below them down, so expected frames
 * are computed from the measured heights h1 and h2. A reply without a usable record must leave the
 * page bare, while an odd value in a good record may affect its own place only. The cell test
 * works without a page and sets its own picture replies.
 */
#include "ActivityFixture.h"

#include "PngBytes.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "tabbar/content/ActivityView.h"
#include "tabbar/content/V3ActivityTableViewCell.h"
#include "tabbar/content/V3MainActivityViewController.h"

#include <QBuffer>

using namespace tabtest;
using namespace acttest;
using platform::Screen;

namespace {

// Shows the page as the first screen of the stack. A test that has to go back from it builds the
// stack itself.
V3MainActivityViewController *open(Stage &stage, const QString &id = QStringLiteral("7"))
{
    auto *page = new V3MainActivityViewController;
    // Has to come before show(), because the request goes out when the page is shown and carries
    // this id.
    page->setActivity_id(id);
    stage.show(page, QSize(320, 568));
    Stage::waitIdle();
    return page;
}

// The tests compare this list by index, so it relies on findChildren() giving the pictures in the
// order in which they lie in the content view's list of children.
QList<QRect> headFrames(V3MainActivityViewController *page)
{
    QList<QRect> frames;
    for (auto *head :
         page->activityView().headsView->contentView()->findChildren<platform::ImageView *>(
             "head", Qt::FindDirectChildrenOnly))
        frames.append(head->geometry());
    return frames;
}

// The picture has one colour throughout, so a single pixel is enough to tell which picture a view
// shows.
QByteArray png(const QColor &colour)
{
    return testsupport::pngBytes({8, 8}, colour);
}

// Turns the name of a test row into a reply. A name without a branch, as with "info missing", gets
// the last reply, which has a code and no record, so a new kind needs a branch of its own.
LoopbackServer::Reply failure(const QString &kind)
{
    if (kind == "code")
        return LoopbackServer::envelope(4701, "没有这个活动");
    if (kind == "html")
        return LoopbackServer::html("<html><div>502</div></html>");
    if (kind == "closed")
        return testsupport::closedReply();
    if (kind == "record is a list")
        return LoopbackServer::envelope(4702, {}, QVariantList {record()});
    if (kind == "record is a text")
        return LoopbackServer::envelope(4702, {}, QString("活动"));
    return LoopbackServer::json(QVariantMap {{"code", 4702}});
}

} // namespace

class TestActivityPage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The guest's 0 is sent as it is, where the notice page's test expects an empty user_id.
    void asksOnceWithTheUserAsItIs_data()
    {
        QTest::addColumn<QString>("user");
        QTest::newRow("guest") << "0";
        QTest::newRow("user") << "42";
    }

    void asksOnceWithTheUserAsItIs()
    {
        QFETCH(QString, user);
        Stage stage;
        Stage::signIn(user);
        ActivityServer server;
        server.install(stage);
        V3MainActivityViewController *page = open(stage, "7");
        QTRY_VERIFY(page->xianView());
        // Coming back to the page asks nothing more.
        stage.nav->pushViewController(new platform::ViewController, false);
        stage.nav->popViewController(false);
        // Lets a request that the return might have caused reach the server, so that it would be
        // counted below.
        QVERIFY(testsupport::waitForIdleQueue());
        const QList<wire::WireRequest> sent = stage.requestsOf(kActivity);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().query, QString("user_id=%1&activity_id=7").arg(user));
    }

    void showsTheRecordAtItsPlaces()
    {
        Stage stage;
        ActivityServer server;
        server.install(stage);
        V3MainActivityViewController *page = open(stage);
        QTRY_VERIFY(page->xianView());
        QWidget *v = page->view();
        QCOMPARE(page->xianView()->geometry(), v->rect());
        QCOMPARE(page->xianView()->backgroundColor(), QColor::fromRgbF(0.95f, 0.95f, 0.95f));
        auto *title = qobject_cast<platform::Label *>(page->navigationItem()->titleView());
        QCOMPARE(title->text(), QString("线下活动"));

        struct Expect
        {
            const char *name;
            QString text;
            QRect frame;
        };
        // The title is shown twice, at 105 over the 192 high header picture and at 210 under it.
        // These frames do not depend on the lengths of the texts, as the highlight starts only at
        // 410.
        const QList<Expect> expected {
            {"startTime", "12月20日 19:30", {0, 80, 320, 15}},
            {"pictureTitle", "周末观影会", {0, 105, 320, 10}},
            {"titleLab", "周末观影会", {0, 210, 320, 15}},
            {"subtitle", "--if i were a boy--", {0, 230, 320, 10}},
            {"bookCaption", "可预定时间：", {10, 250, 100, 10}},
            {"bookWindow", "12.10-12.19", {100, 250, 200, 10}},
            {"addressCaption", "活动地点：", {10, 280, 80, 10}},
            {"address", "滨江路18号", {100, 280, 200, 10}},
            {"limitCaption", "人数限制：", {10, 310, 80, 10}},
            {"limit", "30人", {100, 310, 200, 10}},
            {"highlightHeading", "体验亮点", {0, 390, 320, 15}},
        };
        for (const Expect &e : expected) {
            auto *label = child<platform::Label>(v, e.name);
            // The message names the label that is missing, which a plain check inside the loop
            // would not tell. It also guards the two reads that follow.
            QVERIFY2(label, e.name);
            QCOMPARE(label->text(), e.text);
            QCOMPARE(label->geometry(), e.frame);
        }
        QCOMPARE(child<QWidget>(v, "whitePanel")->geometry(), QRect(0, 0, 320, 380));
        QCOMPARE(child<QWidget>(v, "headerImage")->geometry(), QRect(0, 0, 320, 192));
        QCOMPARE(page->activityView().headsView->geometry(), QRect(0, 330, 320, 40));
        QCOMPARE(page->activityView().headsView->contentSize(), QSizeF(380, 40));
        // The fixture's record has three people. Pictures of 40 with gaps of 5 start at 10, 55 and
        // 100.
        QCOMPARE(headFrames(page),
                 (QList<QRect> {{10, 0, 40, 40}, {55, 0, 40, 40}, {100, 0, 40, 40}}));
        QCOMPARE(page->activityView().highlight->text(),
                 QString("和喜欢电影的朋友一起看一部经典老片。"));
        QCOMPARE(page->activityView().highlight->lineSpacing(), 5.0);
        QCOMPARE(page->activityView().highlight->textColor(), QColor("#666666"));
        testsupport::saveScreen(stage.window.get(), "activity_page_320x568");
    }

    // Only a list gives people; only dictionaries in it are people.
    void theStripTakesWhatIsUsable_data()
    {
        QTest::addColumn<QVariant>("people");
        QTest::addColumn<int>("heads");
        // Makes n people whose picture addresses are not served by the test's own server. The
        // check further down expects the placeholder on each head.
        auto people = [](int n) {
            QVariantList list;
            for (int i = 0; i < n; ++i)
                list.append(
                    QVariantMap {{"headportrait", QString("http://127.0.0.1:9/%1.png").arg(i)}});
            return list;
        };
        QTest::newRow("none") << QVariant(people(0)) << 0;
        QTest::newRow("one") << QVariant(people(1)) << 1;
        QTest::newRow("nine") << QVariant(people(9)) << 9;
        QTest::newRow("twelve") << QVariant(people(12)) << 12;
        QTest::newRow("empty text") << QVariant(QString()) << 0;
        QTest::newRow("text") << QVariant(QString("abc")) << 0;
        QTest::newRow("null") << QVariant::fromValue(nullptr) << 0;
        QTest::newRow("missing") << QVariant() << 0;
        QTest::newRow("number") << QVariant(5) << 0;
        // A dictionary that looks like one person is still not a list, so it gives no head.
        QTest::newRow("dictionary") << QVariant(QVariantMap {{"headportrait", "x"}}) << 0;
        // Two of the five entries are dictionaries, one with a number for its picture and one
        // empty. Both get a head: a person without a usable picture still takes a place, and the
        // other entries leave no gap.
        QTest::newRow("mixed") << QVariant(QVariantList {
            QString("x"), 3, QVariantMap {{"headportrait", 5}}, QVariantList(), QVariantMap()})
                               << 2;
    }

    void theStripTakesWhatIsUsable()
    {
        QFETCH(QVariant, people);
        QFETCH(int, heads);
        Stage stage;
        ActivityServer server;
        QVariantMap r = record();
        if (people.isValid())
            r.insert("activity_user_info", people);
        else
            r.remove("activity_user_info");
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MainActivityViewController *page = open(stage);
        QTRY_VERIFY(page->xianView());
        const QList<QRect> frames = headFrames(page);
        QCOMPARE(frames.size(), heads);
        // The index 8 gives 10 + 45 * 8 = 370, so the ninth picture reaches to 410.
        for (int i = 0; i < frames.size(); ++i)
            QCOMPARE(frames[i], QRect(10 + 45 * i, 0, 40, 40));
        // The content stays 380 wide: a ninth picture shows its first 10 points, later ones
        // lie beyond the end.
        QCOMPARE(page->activityView().headsView->contentSize().width(), 380.0);
        for (auto *head :
             page->activityView().headsView->findChildren<platform::ImageView *>("head")) {
            QCOMPARE(head->image(), platform::imageNamed("V3head2"));
            // Half of the side of 40, which makes the picture a circle.
            QCOMPARE(head->cornerRadius(), 20.0);
        }
        // The rest of the page is built whatever the strip got.
        QCOMPARE(labelText(page->view(), "titleLab"), QString("周末观影会"));
    }

    // The lower parts move down by the texts' heights, which follow the spaced-height rule.
    void framesBelowTheTextsFollowTheirHeights_data()
    {
        QTest::addColumn<int>("highlightLines");
        QTest::addColumn<int>("descriptionLines");
        QTest::newRow("one and one") << 1 << 1;
        QTest::newRow("five and two") << 5 << 2;
        // Zero lines join to an empty text. The key stays in the record, so this is the empty
        // value and not the missing one.
        QTest::newRow("empty and twenty") << 0 << 20;
    }

    void framesBelowTheTextsFollowTheirHeights()
    {
        QFETCH(int, highlightLines);
        QFETCH(int, descriptionLines);
        const QString highlight = QStringList(highlightLines, QString("亮点一行")).join('\n');
        const QString description = QStringList(descriptionLines, QString("描述")).join('\n');
        Stage stage;
        ActivityServer server;
        QVariantMap r = record();
        r.insert("highlight_describe", highlight);
        r.insert("experience_description", description);
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MainActivityViewController *page = open(stage);
        QTRY_VERIFY(page->xianView());
        const ActivityView &built = page->activityView();
        // Works out the expected height apart from the view. A plain height of 84 becomes 84 + 51
        // * 5 / 17 = 99, and one below 33 shrinks: 16 becomes 16 - 5 = 11. The result is a float
        // so that it meets h1 and h2 at the same precision.
        auto spaced = [](const QString &text) {
            const double h = TextViewHeight::heightForString(text, 14, 300);
            return float(h + (h - 33) * 5 / 17);
        };
        QCOMPARE(built.h1, spaced(highlight));
        QCOMPARE(built.h2, spaced(description));
        const double h1 = built.h1;
        const double h2 = built.h2;
        QWidget *v = page->view();
        // Each part hangs on the text above it. The highlight ends at 410 + h1 and the heading
        // follows 5 lower, at 415 + h1. The description ends at 430 + h1 + h2 and the picture
        // follows 10 lower.
        QCOMPARE(built.highlight->geometry(), QRect(10, 410, 300, qRound(h1)));
        QCOMPARE(child<QWidget>(v, "describeHeading")->geometry(),
                 QRect(0, qRound(415 + h1), 320, 15));
        // The whole sum is rounded once. Adding parts that were already rounded could put a frame
        // one pixel off.
        QCOMPARE(built.description->geometry(), QRect(10, qRound(430 + h1), 300, qRound(h2)));
        QCOMPARE(built.describeImage->geometry(), QRect(10, qRound(440 + h1 + h2), 300, 190));
        QCOMPARE(built.describeImage->cornerRadius(), 4.0);
        // The picture ends at 440 + 190 = 630 plus both heights, which leaves 10 below it. The
        // width of 0 gives the page nothing to scroll sideways.
        QCOMPARE(page->xianView()->contentSize(), QSizeF(0, 640 + h1 + h2));
        // The row with twenty description lines is also the one with the empty highlight.
        if (descriptionLines == 20) {
            QVERIFY(built.highlight->text().isEmpty());
            testsupport::saveScreen(stage.window.get(), "activity_page_long");
        }
    }

    void aFailureLeavesTitleAndBackButtonOnly_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"code", "html", "closed", "record is a list", "record is a text", "info missing"})
            QTest::newRow(kind) << QString(kind);
    }

    void aFailureLeavesTitleAndBackButtonOnly()
    {
        QFETCH(QString, kind);
        const LoopbackServer::Reply reply = failure(kind);
        Stage stage;
        ActivityServer server;
        server.queue = {reply};
        server.install(stage);
        auto *root = new platform::ViewController;
        // A root lies under the page, unlike in open(), so that the back button has a screen to
        // return to.
        stage.show(root, QSize(320, 568));
        auto *page = new V3MainActivityViewController;
        page->setActivity_id("7");
        stage.nav->pushViewController(page, false);
        Stage::waitIdle();
        // A dropped connection may be tried again by the transport; the page asks once.
        const int asked = stage.requestsTo(kActivity);
        QVERIFY(asked >= 1);
        QVERIFY(!page->xianView());
        // Looks for any scroll view or label in the page's view, so a half-built page would fail
        // even if xianView() were null.
        QVERIFY(page->view()->findChildren<platform::ScrollView *>().isEmpty());
        QVERIFY(page->view()->findChildren<platform::Label *>().isEmpty());
        QCOMPARE(qobject_cast<platform::Label *>(page->navigationItem()->titleView())->text(),
                 QString("线下活动"));
        // The back button goes back, and nothing is asked again.
        QTest::mouseClick(page->navigationItem()->leftBarButtonItem()->customView(),
                          Qt::LeftButton);
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        QVERIFY(testsupport::waitForIdleQueue());
        // Compared with the count taken earlier and not with 1, since the closed kind may have
        // reached the server more than once.
        QCOMPARE(stage.requestsTo(kActivity), asked);
    }

    // Values of the wrong kind or missing show "" (never "(null)"), and texts stay plain.
    void oddValuesShowPlainTexts()
    {
        Stage stage;
        ActivityServer server;
        QVariantMap r = record();
        // The tags and the entity have to come out letter for letter. A label that guessed the
        // format would show bold text instead.
        r.insert("title", QString("<b>粗体</b> &amp;"));
        r.remove("book_start_time");
        r.insert("book_end_time", QVariant::fromValue(nullptr));
        r.insert("narrow_num", 12);
        r.insert("highlight_describe", QVariant::fromValue(nullptr));
        r.remove("experience_description");
        r.insert("address", QVariantList {QString("x")});
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MainActivityViewController *page = open(stage);
        QTRY_VERIFY(page->xianView());
        QWidget *v = page->view();
        auto *titleLab = child<platform::Label>(v, "titleLab");
        QCOMPARE(titleLab->text(), QString("<b>粗体</b> &amp;"));
        QCOMPARE(titleLab->textFormat(), Qt::PlainText);
        // Both times are unusable, one missing and one null, so only the hyphen between them is
        // left.
        QCOMPARE(labelText(v, "bookWindow"), QString("-"));
        // A number is turned into text and gets its unit.
        QCOMPARE(labelText(v, "limit"), QString("12人"));
        // A list is not turned into text, so the address stays empty while its label is still
        // there.
        QCOMPARE(labelText(v, "address"), QString());
        QCOMPARE(page->activityView().highlight->text(), QString());
        QCOMPARE(page->activityView().description->text(), QString());
        for (auto *label : v->findChildren<platform::Label *>())
            QVERIFY(!label->text().contains("(null)"));
    }

    // A very long highlight is measured and laid out without passing Qt's largest widget,
    // and the page still scrolls to its end.
    void aHugeHighlightStaysWithinQtsLimit()
    {
        Stage stage;
        ActivityServer server;
        QVariantMap r = record();
        QString huge;
        huge.reserve(100 * 1024);
        // Each round adds one character and a line break, so 102400 characters make 51200 lines.
        while (huge.size() < 100 * 1024)
            huge += QStringLiteral("长\n");
        r.insert("highlight_describe", huge);
        server.queue = {LoopbackServer::envelope(4702, {}, r)};
        server.install(stage);
        V3MainActivityViewController *page = open(stage);
        QTRY_VERIFY(page->xianView());
        const ActivityView &built = page->activityView();
        // Makes sure that the text really is very tall. With a short one the checks below would
        // prove nothing.
        QVERIFY(built.h1 > 100000);
        // Goes through every widget below the page's view, as the text's height passes on to the
        // views that contain it. QWIDGETSIZE_MAX is the largest height that Qt accepts for a
        // widget.
        for (QWidget *w : page->view()->findChildren<QWidget *>())
            QVERIFY(w->height() <= QWIDGETSIZE_MAX);
        platform::ScrollView *x = page->xianView();
        // h1 is widened first, so the sum is made in double. At this size a float has few digits
        // left for the fraction.
        QCOMPARE(x->contentSize().height(), 640 + double(built.h1) + built.h2);
        // Any stretch of the text shows its lines, drawn from the one layout it keeps.
        SpacedTextLabel *label = built.highlight;
        // Strips at a quarter, half and three quarters of the height stand for the whole label,
        // which is too tall to grab in one image.
        for (const int y : {label->height() / 4, label->height() / 2, label->height() * 3 / 4}) {
            const QImage part = label->grab(QRect(0, y, label->width(), 100)).toImage();
            // Counts pixels that are darker than 200 and not fully transparent. The alpha has to
            // be tested too, because an empty transparent pixel reads as black.
            int ink = 0;
            for (int py = 0; py < part.height(); ++py)
                for (int px = 0; px < part.width(); ++px)
                    ink += qGray(part.pixel(px, py)) < 200 && qAlpha(part.pixel(px, py)) > 0;
            QVERIFY2(ink > 20, qPrintable(QString("no text at %1").arg(y)));
        }
        // Read after the first grabs, so a layout that is made at the first paint is already
        // counted. The two grabs that follow show other stretches and must not add to it.
        const int layouts = label->layoutsMade();
        QVERIFY(layouts >= 1);
        label->grab(QRect(0, label->height() / 3, label->width(), 200));
        label->grab(QRect(0, label->height() - 200, label->width(), 200));
        QVERIFY2(label->layoutsMade() == layouts, "a paint lays the whole text out again");
        x->setContentOffset(x->maximumOffset());
        // The visible part in the content's coordinates, which are also those of the picture's
        // geometry.
        const QRect shown(x->contentOffset().toPoint(), x->size());
        QVERIFY(shown.intersects(built.describeImage->geometry()));
        // At the end of the scroll the picture's lower edge is in view, so nothing of it is out of
        // reach.
        QVERIFY(shown.bottom() >= built.describeImage->geometry().bottom());
    }

    // The cap on a text's height leaves room for everything else in one widget.
    void textHeightsAreCappedBelowQtsLimit()
    {
        // 300000 line breaks are meant to be more than the cap allows, so the value returned is
        // the greatest height that a text can get.
        const float most = ActivityView::textHeight(QString(300000, QChar('\n')));
        // The page stacks two such texts and 640 design points of other parts, so twice the cap
        // and the scaled 640 have to fit together.
        QVERIFY(2 * double(most) + 640 * Screen::designScale() <= QWIDGETSIZE_MAX);
    }

    void theRowCellFadesToItsPicture()
    {
        Stage stage;
        LoopbackServer::Reply picture = LoopbackServer::raw(png(Qt::red), "image/png");
        // Holding the picture gives the test time to look at the cell while it is loading.
        picture.hold = true;
        stage.server->setReply("red.png", picture);
        stage.server->setReply("missing.png", LoopbackServer::html("<div>404</div>", 404));
        stage.makeWindow(QSize(320, 568));
        V3ActivityTableViewCell cell(platform::TableViewCell::Style::Default, "activityCell");
        QCOMPARE(cell.picImg->geometry(), QRect(0, 0, 320, 192));
        QCOMPARE(cell.titleName->geometry(), QRect(0, 85, 320, 15));
        QCOMPARE(cell.picImg->contentMode(), platform::ContentMode::ScaleAspectFill);
        QCOMPARE(cell.titleName->font().bold(), true);

        // A reused row keeps its picture while the next one loads.
        QImage previous(4, 4, QImage::Format_ARGB32);
        previous.fill(Qt::blue);
        cell.picImg->setImage(previous);
        cell.setDic({{"image", stage.server->baseUrl() + "red.png"}, {"title", "<i>夜跑</i>"}});
        QCOMPARE(cell.titleName->text(), QString("<i>夜跑</i>"));
        QTRY_COMPARE(stage.server->heldCount(), 1);
        // The request has reached the server, and the blue picture is still there: the cell
        // neither clears it nor puts the placeholder in its place when loading starts.
        QCOMPARE(cell.picImg->image(), previous);
        stage.server->release();
        // Catches the fade while it runs, which shows that the new picture does not just replace
        // the old one. The pixel is read only when the fade is over.
        QTRY_VERIFY(cell.picImg->isTransitioning());
        Stage::settle(900);
        QTRY_VERIFY(!cell.picImg->isTransitioning());
        QCOMPARE(cell.picImg->image().pixelColor(0, 0), QColor(Qt::red));

        // No picture: the placeholder.
        cell.setDic({{"image", stage.server->baseUrl() + "missing.png"}, {"title", 3}});
        // The cell still shows the red picture when this load fails, so the failure has to replace
        // it. Otherwise a reused row would keep the picture of another activity.
        QTRY_COMPARE(cell.picImg->image(), platform::imageNamed("V3zhan0"));
        // A title that is a number is shown as its text.
        QCOMPARE(cell.titleName->text(), QString("3"));
    }
};

// The moc output included below needs the full class above it, as the class has no header of its
// own.
QTEST_MAIN(TestActivityPage)
#include "tst_activitypage.moc"
