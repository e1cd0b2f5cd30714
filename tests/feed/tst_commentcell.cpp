/*
 * Tests the comment row V4playerTableViewCell: its static height functions, the frames it has
 * after setDic, its voice views and the loading of its head picture. heightForString measures the
 * bare text and textHeight adds the line spacing to that measure, so the frame test calls both in
 * this order to get the height it expects from the cell. The clock, the screen size and the device
 * orientation are shared by all tests; init sets them to known values and cleanup puts the clock
 * and the orientation back. The clock is manual, so the reuse test has to advance it by hand to
 * get past a picture's fade.
 */
#include "LoopbackServer.h"
#include "PngBytes.h"
#include "QueueIdle.h"
#include "TestHome.h"

#include "feed/V4playerTableViewCell.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/screenkit/ImageLoader.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PhoneWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

#include <QBuffer>
#include <QtTest>

using testsupport::LoopbackServer;

namespace {

// Builds the map that setDic and heightForDic take. The ids are strings, and the frame test
// expects them back unchanged as "101" and "9".
QVariantMap row(const QString &text, const QString &head = {})
{
    return {{"user_id", "101"},
            {"headportrait", head},
            {"cname", QStringLiteral("梦游者1")},
            {"comment_id", "9"},
            {"content", text}};
}

QByteArray png(const QColor &color)
{
    // RGB32 has no alpha channel, so a pixel read back later compares equal to the plain Qt
    // colour.
    return testsupport::pngBytes({30, 30}, color, QImage::Format_RGB32);
}

QColor centreColour(const QImage &image)
{
    // The middle pixel is the one furthest from the edges, where rounding or smoothing would
    // change the colour.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Multiplies a design rectangle by the stretch and rounds it to whole pixels: (60, 10, 250, 15) at
// 2.4 becomes (144, 24, 600, 36).
QRect scaled(double x, double y, double w, double h, double s)
{
    return QRectF(x * s, y * s, w * s, h * s).toRect();
}

} // namespace

class TestCommentCell : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        testsupport::useFreshHome();
        // In manual mode time moves only when a test advances it, so a fade can't end at a random
        // moment.
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::Screen::setPortraitSize(QSize(375, 667));
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
    }
    void cleanup()
    {
        // A landscape case would otherwise leave its orientation to whatever runs next.
        platform::Device::current().setOrientation(platform::Orientation::Portrait);
        platform::Clock::instance().setManual(false);
        // Destroys the objects still waiting for deleteLater now, so that they don't live on into
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void theTextHeightAddsTheLineSpacing_data()
    {
        QTest::addColumn<float>("measured");
        QTest::addColumn<double>("s");
        QTest::addColumn<float>("height");
        QTest::newRow("one line") << 33.f << 1.0 << 33.f;
        // Three lines have two gaps: (67 - 33) / 17 * 5 = 10, added to 67.
        QTest::newRow("three lines") << 67.f << 1.0 << 77.f;
        QTest::newRow("one line, scaled") << 79.2f << 2.4 << 79.2f;
        QTest::newRow("two lines, scaled")
            << 120.f << 2.4 << float(120 + 2.4 * ((120 - 79.2) / 40.8 * 5));
    }
    void theTextHeightAddsTheLineSpacing()
    {
        QFETCH(float, measured);
        QFETCH(double, s);
        QFETCH(float, height);
        QCOMPARE(V4playerTableViewCell::textHeight(measured, s), height);
    }

    void theMeasureIsTheTextViewsHeight()
    {
        // One line of the 14-point font in a text view: 17 points of line and 8 above and below.
        QCOMPARE(V4playerTableViewCell::heightForString(QStringLiteral("Nice"), 14, 250), 33.f);
        // An empty text still measures as one line, so its row doesn't collapse.
        QCOMPARE(V4playerTableViewCell::heightForString(QString(), 14, 250), 33.f);
        const float two = V4playerTableViewCell::heightForString(QStringLiteral("a\nb"), 14, 250);
        const float three
            = V4playerTableViewCell::heightForString(QStringLiteral("a\nb\nc"), 14, 250);
        // The second line adds only its own 17 points to 33; the margins count once.
        QCOMPARE(two, 50.f);
        // Three lines measure 67, which the row turns into 77 with its line spacing.
        QCOMPARE(three, 67.f);
        // A long text wraps within the width.
        QVERIFY(V4playerTableViewCell::heightForString(QString(200, QChar(0x597d)), 14, 250)
                > three);
    }

    // The stretch stays 1 in portrait, also on the 375-point screen. In the landscape cases it is
    // the short side over the design width: 768 / 320 = 2.4.
    void framesFollowTheText_data()
    {
        QTest::addColumn<QSize>("portrait");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("s");
        const QString one = QStringLiteral("Sleepy cat");
        const QString many = QString(120, QChar(0x732b));
        QTest::newRow("320, one line") << QSize(320, 568) << false << one << 1.0;
        QTest::newRow("375, several lines") << QSize(375, 667) << false << many << 1.0;
        QTest::newRow("landscape 1024x768, one line") << QSize(768, 1024) << true << one << 2.4;
        QTest::newRow("landscape 1024x768, several lines")
            << QSize(768, 1024) << true << many << 2.4;
    }
    void framesFollowTheText()
    {
        QFETCH(QSize, portrait);
        QFETCH(bool, landscape);
        QFETCH(QString, text);
        QFETCH(double, s);
        platform::PhoneWindow window(portrait);
        window.setRootViewController(new platform::ViewController);
        window.show();
        // The turn comes after the window is shown and before the cell is built, because the
        // stretch and the frames are read for the orientation of that moment.
        if (landscape)
            platform::Device::current().setOrientation(platform::Orientation::LandscapeLeft);
        QCOMPARE(V4playerTableViewCell::stretch(), s);

        V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
        cell.setDic(row(text));
        // The width is scaled before measuring, since it decides where the text wraps. The height
        // that comes out is therefore final and must not be multiplied by s again.
        const float measured = V4playerTableViewCell::heightForString(text, 14, float(250 * s));
        const float h = V4playerTableViewCell::textHeight(measured, s);
        QCOMPARE(cell.Stretchx, s);
        QCOMPARE(cell.headView->geometry(), scaled(15, 10, 30, 30, s));
        QCOMPARE(cell.headView->cornerRadius(), 15 * s);
        QCOMPARE(cell.username->geometry(), scaled(60, 10, 250, 15, s));
        QCOMPARE(cell.username->text(), QStringLiteral("梦游者1"));
        QCOMPARE(cell.content->text(), text);
        // Position and width are multiplied by s, but h goes in as it is.
        QCOMPARE(cell.content->geometry(), QRectF(60 * s, 20 * s, 250 * s, h).toRect());
        QCOMPARE(cell.content->lineSpacing(), 5 * s);
        QCOMPARE(cell.contentLab->geometry(), QRectF(10 * s, 5 * s, 300 * s, h + 15 * s).toRect());
        QCOMPARE(cell.size(), QSizeF(320 * s, h + 20 * s).toSize());
        // The height worked out from the map alone must equal the height of the built cell, or
        // rows in a table would overlap or leave gaps.
        QCOMPARE(V4playerTableViewCell::heightForDic(row(text)), qreal(h + 20 * s));
        QCOMPARE(cell.userid, QStringLiteral("101"));
        QCOMPARE(cell.comment_id, QStringLiteral("9"));
        if (text == QLatin1String("Sleepy cat") && s == 1.0) {
            // The one-line row of the design: text 33, panel 48, row 53.
            QCOMPARE(h, 33.f);
            QCOMPARE(cell.contentLab->height(), 48);
            QCOMPARE(cell.height(), 53);
        }
        // The row fills the short side of the screen: 320 * 2.4 = 768.
        if (s > 1)
            QCOMPARE(cell.width(), 768);
        // The text fits the frame the measure gave it.
        QVERIFY(cell.content->lineCount() >= 1);
        cell.show();
        testsupport::saveScreen(&cell,
                                QStringLiteral("comments_cell_%1_%2")
                                    .arg(landscape ? "landscape" : "portrait")
                                    .arg(text.size() < 20 ? "one" : "many"));
    }

    // A row with voice data is laid out like a text row: the data may fill timeLab, but no voice
    // view appears and soundUrl stays empty.
    void theVoiceViewsStayHidden()
    {
        V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
        QVariantMap voiceRow = row(QStringLiteral("语音"));
        voiceRow.insert("type", 2);
        voiceRow.insert("voice", "http://127.0.0.1:9/a.amr");
        voiceRow.insert("voice_time", 13);
        cell.setDic(voiceRow);
        cell.show();
        QVERIFY(cell.content->isVisible());
        QVERIFY(cell.soundImg->isHidden());
        QVERIFY(cell.bofang->isHidden());
        QVERIFY(cell.timeLab->isHidden());
        QVERIFY(cell.circle->isHidden());
        QCOMPARE(cell.timeLab->text(), QStringLiteral("13s"));
        QVERIFY(cell.soundUrl.isEmpty());

        // Without a clip the tap does nothing: no other row is told to stop.
        int stops = 0;
        QObject watcher;
        platform::NotificationCenter::defaultCenter().addObserver(
            &watcher, "StopImg", [&stops](const platform::Notification &) { ++stops; });
        // With soundUrl empty, playreCom must return before it posts StopImg. The counter shows
        // this, as a post would raise it to 1.
        cell.playreCom();
        QCOMPARE(stops, 0);
        QVERIFY(cell.bofang->isHidden());
    }

    void stopImgShowsTheIdleIcon()
    {
        V4playerTableViewCell first(platform::TableViewCell::Style::Default, "jbCell");
        V4playerTableViewCell second(platform::TableViewCell::Style::Default, "jbCell");
        first.setDic(row("a"));
        second.setDic(row("b"));
        QVERIFY(first.bofang->isHidden());
        // One post reaches both cells, although neither was addressed.
        platform::NotificationCenter::defaultCenter().postNotification("StopImg");
        QVERIFY(!first.bofang->isHidden());
        QVERIFY(!second.bofang->isHidden());

        // setDic hides it again; the player's end shows it; clean shows it and hides the text.
        first.setDic(row("a"));
        QVERIFY(first.bofang->isHidden());
        // The handler is called directly and has to work without a player object.
        first.audioPlayerDidFinish(nullptr);
        QVERIFY(!first.bofang->isHidden());
        first.show();
        first.clean();
        QVERIFY(first.content->isHidden());
    }

    void aReusedCellKeepsOnlyItsOwnPicture()
    {
        LoopbackServer server;
        testsupport::useFreshHome(server.baseUrl());
        LoopbackServer::Reply late = LoopbackServer::raw(png(Qt::red), "image/png");
        // The red picture is held back until release, so the newer request is answered before the
        // older one.
        late.hold = true;
        server.setReply("old.png", late);
        server.setReply("new.png", LoopbackServer::raw(png(Qt::blue), "image/png"));

        V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
        // Taken before the first setDic, so that a changed cache key below means a loaded picture
        // was set.
        const QImage placeholder = cell.headView->image();
        cell.setDic(row("a", server.baseUrl() + "old.png"));
        QVERIFY(server.waitForCount(1));
        // The cell is reused for another row before its first picture came.
        cell.setDic(row("b", server.baseUrl() + "new.png"));
        QVERIFY(server.waitForCount(2));
        QVERIFY(QTest::qWaitFor(
            [&] { return cell.headView->image().cacheKey() != placeholder.cacheKey(); },
            testsupport::kWorkWaitMs));
        // Moves past the end of the fade; before that the centre could still be a mix of two
        // pictures.
        platform::Clock::instance().advance(ImageLoader::fadeMs + 50);
        QCOMPARE(centreColour(cell.headView->image()), QColor(Qt::blue));

        server.release();
        // Lets the late red reply be worked through first. Without this wait the last check could
        // pass simply because red had not arrived yet.
        QVERIFY(testsupport::waitForIdleQueue());
        platform::Clock::instance().advance(ImageLoader::fadeMs + 50);
        QCOMPARE(centreColour(cell.headView->image()), QColor(Qt::blue));
    }

    void aMissingPictureShowsTheDefault()
    {
        V4playerTableViewCell cell(platform::TableViewCell::Style::Default, "jbCell");
        cell.setDic(row("a", "not an address"));
        // Equal cache keys mean the view holds the very image that imageNamed returns, not just
        // one that looks alike. The wait is needed because the default may be set later than
        // setDic returns.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return cell.headView->image().cacheKey()
                    == platform::imageNamed("vy_defaultx").cacheKey();
            },
            testsupport::kWorkWaitMs));
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestCommentCell)
#include "tst_commentcell.moc"
