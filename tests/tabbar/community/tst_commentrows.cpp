/*
 * Checks the comment rows of a feed against geometry, visibility, playback and like counts worked
 * out independently of the row classes. Rows come from makeRow or are built directly, are filled
 * through setDic with comment maps, and are then inspected through their child widgets,
 * frameHeight and the row-free staticHeight. The voice tests drive the one shared player, whose
 * clip, delegate, spinner and speaker animation outlive a single row, so they stop it before they
 * start. Screen size is also process-wide, so each test sets the size it needs before it makes
 * rows. The like test talks to a loopback server and waits for the queue to be idle before it
 * judges a result.
 */
#include "RowsFixture.h"
#include "ScreenStage.h"
#include "VoiceFixtures.h"

#include "QueueIdle.h"
#include "feed/voice/MyAudioPlayer.h"
#include "feed/voice/TaviPlayViewController.h"
#include "feed/voice/TaviSpinnerView.h"
#include "platform/core/NotificationCenter.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/screenkit/SpacedTextLabel.h"
#include "platform/screenkit/StretchImageView.h"
#include "platform/screenkit/TextViewHeight.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <QtTest>
#include <cmath>

using namespace rowtest;
using platform::AudioPlayerFake;
using platform::Screen;

namespace {

// The same string arms the server's reply and selects the recorded requests, so both uses must
// stay in step.
const QString kLike = QStringLiteral("QuestionClickLike/Information");

// The frames the rows' layout gives, worked out here from the design numbers.
struct Expected
{
    // Keyed by the child's object name, because part() looks the widgets up that way. The
    // rectangles are relative to the parent widget, as geometry() reports them.
    QHash<QString, QRect> frames;
    qreal height = 0;
};

// Takes lengths already in pixels, unlike the d helper in expected(), which passes design numbers
// to Screen::rect. The text rows need this because R is a measured pixel height and must not be
// scaled a second time.
QRect pts(qreal x, qreal y, qreal w, qreal h)
{
    return QRectF(x, y, w, h).toRect();
}

// R is the spaced text height in pixels and only matters for text rows; a voice row has fixed
// frames and a fixed design height. Class names other than the two tested first fall into the last
// branch.
Expected expected(const QString &cls, bool voice, double R)
{
    const double k = Screen::designScale();
    auto d = [](qreal x, qreal y, qreal w, qreal h) {
        return Screen::rect(x, y, w, h);
    };
    Expected e;
    const bool wd = cls == "V3WDTableViewCell";
    const bool jb = cls == "V3JBTableViewCell";
    if (wd) {
        if (voice) {
            e.frames = {{"soundImg", d(50, 50, 85, 30)}, {"timeLab", d(145, 60, 40, 10)},
                        {"circle", d(168, 54, 8, 8)},    {"updateTime", d(56, 90, 200, 10)},
                        {"zan", d(225, 65, 35, 15)},     {"pingBtn", d(270, 65, 35, 15)}};
            e.height = 105 * k;
        } else {
            // With k = 1 and R = 33 the text covers y 35 to 68, the time and both buttons start at
            // 68, and the row is 83 high.
            e.frames = {{"content", pts(56 * k, 35 * k, 250 * k, R)},
                        {"updateTime", pts(56 * k, R + 35, 250 * k, 10 * k)},
                        {"zan", pts(225 * k, R + 35, 35 * k, 15 * k)},
                        {"pingBtn", pts(270 * k, R + 35, 35 * k, 15 * k)}};
            e.height = R + 50 * k;
        }
        // These inserts have to follow the branch above, because assigning e.frames replaces the
        // whole hash and would drop them.
        e.frames.insert("headView", d(10, 10, 36, 36));
        e.frames.insert("username", d(56, 20, 250, 15));
    } else if (jb) {
        if (voice) {
            e.frames = {{"soundImg", d(50, 13, 75, 30)},
                        {"timeLab", d(132, 23, 40, 10)},
                        {"circle", d(165, 17, 8, 8)}};
            e.height = 56 * k;
        } else {
            e.frames = {{"content", pts(56 * k, 15 * k, 250 * k, R)}};
            // The text starts 15k down, so the 25k leaves 10k below it: R = 33 at k = 1 gives a
            // row of 58.
            e.height = R + 25 * k;
        }
        e.frames.insert("headView", d(10, 10, 36, 36));
    } else {
        if (voice) {
            e.frames = {{"soundImg", d(50, 60, 75, 30)},
                        {"timeLab", d(135, 70, 40, 10)},
                        {"circle", d(165, 64, 8, 8)},
                        {"update", d(56, 100, 200, 10)},
                        {"line", d(0, 124, 320, 1)}};
            e.height = 125 * k;
        } else {
            e.frames = {{"content", pts(56 * k, 50 * k, 250 * k, R)},
                        {"update", pts(56 * k, R + 50 * k, 200 * k, 10 * k)},
                        {"line", pts(0, R + 74 * k, 320 * k, 1 * k)}};
            // The row ends right below its separator line: with k = 1 and R = 33 the line lies at
            // y 107 with height 1 and the row is 108 high. The voice row follows the same pattern
            // with 124 and 125.
            e.height = R + 75 * k;
        }
        e.frames.insert("headView", d(10, 18, 36, 36));
        e.frames.insert("userLable", d(56, 30, 200, 15));
        // The two related classes differ here in one part only. The jian frame is compared even
        // while that mark is hidden, since geometry() does not depend on visibility.
        if (cls == "V3RecommentTableViewCell")
            e.frames.insert("arrow", d(303, 29, 7, 14));
        else
            e.frames.insert("jian", d(280, 29, 26, 26));
    }
    return e;
}

// Searches the row's descendants recursively and gives null when no widget has that object name.
QWidget *part(QWidget *row, const QString &name)
{
    return row->findChild<QWidget *>(name);
}

// Reads the widget's own hidden flag instead of isVisible(), which would be false for each child
// as long as the row itself has not been shown. A missing part counts as not shown.
bool shown(QWidget *row, const QString &name)
{
    QWidget *w = part(row, name);
    return w && !w->isHidden();
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// table row. A failed QVERIFY or QCOMPARE returns from the slot at once, so later statements may
// rely on what was checked before them.
class tst_CommentRows : public QObject
{
    Q_OBJECT

    QString m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // The fake has to be in place before a test plays a clip, so that playback never needs
        // real audio.
        AudioPlayerFake::install();
        m_home = testsupport::useFreshHome();
    }
    void cleanupTestCase()
    {
        // Stopped while the fake is still installed, so the shared player lets go of its clip
        // before the fake goes away.
        MyAudioPlayer::share()->stop();
        AudioPlayerFake::uninstall();
        Screen::setPortraitSize(QSize(375, 667));
    }

    // Each row class as a text and as a voice row, on both screen sizes.
    void framesAndHeights_data()
    {
        // The size is part of each tag, which keeps the tags unique although each class appears
        // under both sizes.
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("voice");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("text");
        for (const QSize size : {QSize(320, 568), QSize(375, 667)}) {
            for (const QString &cls : rowClasses()) {
                const QString at = QStringLiteral(" %1x%2").arg(size.width()).arg(size.height());
                QTest::newRow(qPrintable(cls + " one line" + at))
                    << cls << false << size << QStringLiteral("好");
                QTest::newRow(qPrintable(cls + " long text" + at))
                    << cls << false << size << longChinese(160);
                QTest::newRow(qPrintable(cls + " voice" + at)) << cls << true << size << QString();
            }
        }
    }
    void framesAndHeights()
    {
        QFETCH(QString, cls);
        QFETCH(bool, voice);
        QFETCH(QSize, screen);
        QFETCH(QString, text);
        Screen::setPortraitSize(screen);
        // Read after setPortraitSize, because the scale follows the screen size.
        const double k = Screen::designScale();
        const QVariantMap dic
            = voice ? voiceComment("5", "http://127.0.0.1:9/v.amr", "7") : textComment("5", text);

        // The text height of the rule, measured here on its own.
        const double h = TextViewHeight::heightForString(text, 14, 250 * k);
        // Adds 5k of spacing for each 17k the text measures beyond 33k. With k = 1, h = 50 gives
        // 50 + (17 / 17) * 5 = 55, h = 33 stays 33, and h = 16 shrinks to 11. The narrowing to
        // float matters: QCOMPARE on qreal tolerates about one part in 10^12, far finer than float
        // rounding, so a plain double here could fail against a float result.
        const float R = float(h + ((h - 33 * k) / (17 * k)) * (5 * k));
        if (!voice && text.size() == 1) {
            // One line measured under 33k gives less than the measured height (the wider
            // screen), exactly 33k gives h, and more gives more.
            if (h < 33 * k)
                QVERIFY(R < h);
            else if (h == 33 * k)
                QCOMPARE(R, float(h));
            else
                QVERIFY(R > h);
            // The three branches above accept whatever h turns out to be, so this line pins the
            // shrinking case to the wider screen.
            if (screen.width() == 375)
                QVERIFY(R < h);
        }

        // The row has no parent to delete it, so the unique_ptr owns it and also frees it when a
        // check returns early.
        std::unique_ptr<CommentRowCell> row(makeRow(cls));
        row->setDic(dic);
        const Expected e = expected(cls, voice, R);
        for (auto it = e.frames.cbegin(); it != e.frames.cend(); ++it) {
            QWidget *w = part(row.get(), it.key());
            // Stops with the part's name when it is missing, before geometry() would be called on
            // null.
            QVERIFY2(w, qPrintable(it.key()));
            QCOMPARE(w->geometry(), it.value());
        }
        // frameHeight keeps the fraction while the widget's height is that value rounded to a
        // whole pixel, so the two are compared separately.
        QCOMPARE(row->frameHeight(), e.height);
        QCOMPARE(row->height(), qRound(e.height));
        QCOMPARE(row->width(), screen.width());
        // The list's answer, without a row.
        const std::optional<qreal> asked = staticHeight(cls, dic);
        // The optional is empty for a type that makes no row, so it is checked before it is
        // dereferenced.
        QVERIFY(asked);
        QCOMPARE(*asked, row->frameHeight());

        // The parts of the other kind must be hidden, not merely unfilled, because one row object
        // serves both kinds when it is reused.
        QCOMPARE(shown(row.get(), "content"), !voice);
        QCOMPARE(shown(row.get(), "soundImg"), voice);
        QCOMPARE(shown(row.get(), "bofang"), voice);
        QCOMPARE(shown(row.get(), "timeLab"), voice);
        QCOMPARE(shown(row.get(), "circle"), voice);
        if (voice) {
            QCOMPARE(row->timeLab->text(), QString("7\""));
            QCOMPARE(row->soundUrl, QString("http://127.0.0.1:9/v.amr"));
            // The caps are fractions of the image's logical size, rounded down: a width of 75
            // would give floor(52.5) = 52. Using the device-independent size keeps the result the
            // same for an image with a higher pixel ratio.
            const QImage speak = platform::imageNamed("V3speak");
            QCOMPARE(row->soundImg->leftCap(),
                     int(std::floor(speak.deviceIndependentSize().width() * 0.7)));
            QCOMPARE(row->soundImg->topCap(),
                     int(std::floor(speak.deviceIndependentSize().height() * 0.8)));
        } else {
            QCOMPARE(row->content->text(), text);
            QCOMPARE(row->content->lineSpacing(), 5 * k);
            // The label is filled for a text comment too, although it stays hidden there.
            QCOMPARE(row->timeLab->text(), QString("13s"));
        }
        // Keeps one picture per class and kind: the one-line case has size 1 and is skipped, while
        // a voice case passes with its empty text of size 0.
        if (screen == QSize(375, 667) && text.size() != 1) {
            row->show();
            testsupport::saveScreen(row.get(),
                                    QStringLiteral("row-%1-%2").arg(cls, voice ? "voice" : "text"));
        }
    }

    // A type that makes no row fills what every row shows and leaves frame and parts alone.
    void typeThreeLeavesTheRow_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QVariant>("type");
        for (const QString &cls : rowClasses()) {
            QTest::newRow(qPrintable(cls + " 3")) << cls << QVariant("3");
            // An invalid QVariant stands for a map without the key, which the test body turns into
            // a removal.
            QTest::newRow(qPrintable(cls + " missing")) << cls << QVariant();
        }
    }
    void typeThreeLeavesTheRow()
    {
        QFETCH(QString, cls);
        QFETCH(QVariant, type);
        Screen::setPortraitSize(QSize(320, 568));
        std::unique_ptr<CommentRowCell> row(makeRow(cls));
        // A normal text fill comes first, so there is a known frame, text and set of visible parts
        // for the odd comment to leave untouched.
        row->setDic(textComment("5", longChinese(40)));
        const qreal height = row->frameHeight();
        const QRect contentFrame = row->content->geometry();

        // Built as a full voice comment with an address and a length, so voice handling that ran
        // by mistake would show up in soundUrl or soundImg.
        QVariantMap odd = voiceComment("6", "http://127.0.0.1:9/x.amr", "9");
        odd["nickname"] = QStringLiteral("新名字");
        if (type.isValid())
            odd["type"] = type;
        else
            odd.remove("type");
        QVERIFY(!staticHeight(cls, odd));
        row->setDic(odd);
        QCOMPARE(row->frameHeight(), height);
        QCOMPARE(row->content->geometry(), contentFrame);
        QVERIFY(!row->content->isHidden());
        QVERIFY(row->soundImg->isHidden());
        QCOMPARE(row->content->text(), longChinese(40));
        // Still empty although the odd map carries an address, so the address is taken only for a
        // voice type.
        QVERIFY(row->soundUrl.isEmpty());
        // Each class keeps the name in its own member, hence the casts. The second cast also
        // matches V3RecommentTableViewCell2, and a class that matches neither has only the common
        // checks.
        if (auto *wd = qobject_cast<V3WDTableViewCell *>(row.get())) {
            QCOMPARE(wd->username->text(), QString("新名字"));
            QCOMPARE(wd->comment_id, QString("6"));
        } else if (auto *re = qobject_cast<V3RecommentTableViewCell *>(row.get())) {
            QCOMPARE(re->userLable->text(), QString("新名字"));
        }
    }

    // Values as the server may send them: numbers, missing keys, a very long text.
    void badComments()
    {
        Screen::setPortraitSize(QSize(320, 568));
        QVariantMap numbers = voiceComment("x", "http://127.0.0.1:9/n.amr", 7);
        // Overwrites the text id with a number. The row has to turn it into "15", and the double
        // 3.0 below into "3" without a fraction.
        numbers["id"] = 15;
        numbers["click_like_num"] = 3.0;
        numbers["is_v"] = "1";
        V3WDTableViewCell wd(platform::TableViewCell::Style::Default, "courseCell");
        wd.setDic(numbers);
        QCOMPARE(wd.comment_id, QString("15"));
        QCOMPARE(wd.timeLab->text(), QString("7\""));
        QCOMPARE(wd.zan->title(), QString("3"));
        QCOMPARE(wd.username->textColor(), QColor("#f25771"));

        // Nothing but a type: empty texts, never "(null)".
        for (const QString &cls : rowClasses()) {
            std::unique_ptr<CommentRowCell> row(makeRow(cls));
            // Only the type is present, so the row must cope with a missing text, name and time.
            // The second fill passes the type as an int, which has to work like its string form.
            row->setDic({{"type", "1"}});
            QCOMPARE(row->content->text(), QString());
            QCOMPARE(row->frameHeight(), *staticHeight(cls, {{"type", "1"}}));
            row->setDic({{"type", 2}});
            // The length is empty and only the seconds mark remains.
            QCOMPARE(row->timeLab->text(), QString("\""));
            QVERIFY(row->soundUrl.isEmpty());
        }

        // 100,000 characters: measured once, a finite height within what a widget can be.
        const QVariantMap huge = textComment("9", longChinese(100000));
        for (const QString &cls : rowClasses()) {
            std::unique_ptr<CommentRowCell> row(makeRow(cls));
            row->setDic(huge);
            QVERIFY(std::isfinite(row->frameHeight()));
            // The lower bound rules out a height cut off early. The upper one keeps the row under
            // QWIDGETSIZE_MAX, the limit beyond which Qt clamps a widget's size and the widget
            // would no longer match frameHeight.
            QVERIFY(row->frameHeight() > 10000);
            QVERIFY(row->height() < QWIDGETSIZE_MAX);
            QCOMPARE(row->frameHeight(), *staticHeight(cls, huge));
        }
    }

    // The received and sent rows name a voice commenter in the theme colour and every text
    // commenter in the plain one, so a reused row never keeps the voice colour.
    void nameColourOnReuse()
    {
        Screen::setPortraitSize(QSize(320, 568));
        for (const QString &cls :
             {QString("V3RecommentTableViewCell"), QString("V3RecommentTableViewCell2")}) {
            std::unique_ptr<CommentRowCell> row(makeRow(cls));
            // Works for both names because the second class also casts to the first.
            auto *re = qobject_cast<V3RecommentTableViewCell *>(row.get());
            // The voice fill has to come first: only a row that has already taken the theme colour
            // can show whether the text fill resets it.
            row->setDic(voiceComment("1", "http://127.0.0.1:9/a.amr", "3"));
            QCOMPARE(re->userLable->textColor(), QColor("#f25771"));
            row->setDic(textComment("2", "文字"));
            QCOMPARE(re->userLable->textColor(), QColor("#333333"));
            QCOMPARE(re->update->text(), QString("1周前"));
        }
    }

    void cleanAndDeleteMark()
    {
        Screen::setPortraitSize(QSize(320, 568));
        V3RecommentTableViewCell2 row(platform::TableViewCell::Style::Default, "resendCell");
        QVERIFY(row.jian->isHidden());
        // deleteItem is a toggle: the first call shows the mark and the second hides it again.
        row.deleteItem();
        QVERIFY(!row.jian->isHidden());
        row.deleteItem();
        QVERIFY(row.jian->isHidden());
        row.setDic(voiceComment("1", "http://127.0.0.1:9/a.amr", "3"));
        row.deleteItem();
        // Hiding bofang imitates a row whose clip is playing, so clean() has something to restore.
        row.bofang->hide();
        row.clean();
        QVERIFY(row.jian->isHidden());
        // clean() leaves the still icon's own flag on shown, while soundImg and the length label
        // are hidden until the next voice fill.
        QVERIFY(!row.bofang->isHidden());
        QVERIFY(row.soundImg->isHidden());
        QVERIFY(row.timeLab->isHidden());
        row.setDic(textComment("2", "文字"));
        row.clean();
        QVERIFY(row.content->isHidden());
    }

    // Two voice rows on the shared player with its fake audio: play, a tap on the other row
    // pauses and shows that row's still icon, resume, the end of the clip.
    void voiceTaps_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // Pairs each class with its successor, and the modulo wraps the last one to the first: of
        // four classes, index 3 is paired with index 0. This way different classes compete for the
        // one player.
        for (int i = 0; i < rowClasses().size(); ++i)
            QTest::newRow(qPrintable(rowClasses().at(i)))
                << rowClasses().at(i) << rowClasses().at((i + 1) % rowClasses().size());
    }
    void voiceTaps()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        Screen::setPortraitSize(QSize(320, 568));
        TaviPlayViewController *player = TaviPlayViewController::share();
        // The player survives from one case to the next, and a clip still running would turn the
        // first tap into a pause.
        MyAudioPlayer::share()->stop();
        // The class name in the address gives each case its own cache files.
        const QString urlA = "http://127.0.0.1:9/a-" + first + ".amr";
        const QString urlB = "http://127.0.0.1:9/b-" + first + ".amr";
        // Both clips are in the cache, so a tap plays at once.
        QVERIFY(voicefixtures::writeFile(TaviPlayViewController::wavPath(urlA),
                                         voicefixtures::toneWav(10)));
        QVERIFY(voicefixtures::writeFile(TaviPlayViewController::wavPath(urlB),
                                         voicefixtures::toneWav(10)));
        std::unique_ptr<CommentRowCell> a(makeRow(first));
        std::unique_ptr<CommentRowCell> b(makeRow(second));
        a->setDic(voiceComment("1", urlA, "3"));
        b->setDic(voiceComment("2", urlB, "4"));
        a->show();
        b->show();

        QTest::mouseClick(a->soundImg, Qt::LeftButton);
        QVERIFY(player->isPlaying());
        QCOMPARE(player->mymp3url(), urlA);
        // The still icon gives way to the player's own spinner and speaker animation, which are
        // moved into the tapped row's soundImg rather than created for it.
        QVERIFY(a->bofang->isHidden());
        QCOMPARE(TaviPlayViewController::shareimg()->parentWidget(), a->soundImg);
        QCOMPARE(TaviPlayViewController::sharex()->parentWidget(), a->soundImg);
        // The cast converts to the delegate base, since QCOMPARE needs both pointers to have the
        // same type.
        QCOMPARE(player->delegate(), static_cast<TaviPlayViewControllerDelegate *>(a.get()));

        // B's tap only pauses A's clip; B shows its still icon.
        QTest::mouseClick(b->soundImg, Qt::LeftButton);
        QVERIFY(!player->isPlaying());
        // The player still holds A's clip although its views already sit in B, so the views follow
        // the tap and the address follows what was last played.
        QCOMPARE(player->mymp3url(), urlA);
        QVERIFY(!a->bofang->isHidden());
        QVERIFY(!b->bofang->isHidden());
        QCOMPARE(TaviPlayViewController::shareimg()->parentWidget(), b->soundImg);

        // The next tap on B plays B's clip from the start.
        QTest::mouseClick(b->soundImg, Qt::LeftButton);
        QVERIFY(player->isPlaying());
        QCOMPARE(player->mymp3url(), urlB);
        QVERIFY(b->bofang->isHidden());
        // Pause and resume on B.
        QTest::mouseClick(b->soundImg, Qt::LeftButton);
        QVERIFY(!player->isPlaying());
        // Remembered so that the check after the resume can tell a continued player from a newly
        // created one.
        AudioPlayerFake *fake = AudioPlayerFake::last();
        QTest::mouseClick(b->soundImg, Qt::LeftButton);
        QVERIFY(player->isPlaying());
        QCOMPARE(AudioPlayerFake::last(), fake);
        QVERIFY(b->bofang->isHidden());

        // The clip's end reaches the row tapped last.
        fake->finish();
        // The end has to restore the icon of B, not of A, whose clip was the first one played.
        QVERIFY(!b->bofang->isHidden());
        QVERIFY(!TaviPlayViewController::shareimg()->isAnimating());
    }

    // A row reused or destroyed while it holds the player's spinner and speaker animation
    // never takes them with it.
    void lentViewsOutliveTheRow_data()
    {
        QTest::addColumn<QString>("cls");
        for (const QString &cls : rowClasses())
            QTest::newRow(qPrintable(cls)) << cls;
    }
    void lentViewsOutliveTheRow()
    {
        QFETCH(QString, cls);
        Screen::setPortraitSize(QSize(320, 568));
        MyAudioPlayer::share()->stop();
        const QString url = "http://127.0.0.1:9/lent-" + cls + ".amr";
        QVERIFY(voicefixtures::writeFile(TaviPlayViewController::wavPath(url),
                                         voicefixtures::toneWav(10)));
        // A QPointer turns null when its widget is deleted, which is how the checks below notice a
        // view that was destroyed along with the row.
        QPointer<TaviSpinnerView> spinner = TaviPlayViewController::sharex();
        QPointer<platform::ImageView> speaker = TaviPlayViewController::shareimg();

        std::unique_ptr<CommentRowCell> row(makeRow(cls));
        row->setDic(voiceComment("1", url, "3"));
        // Starts the clip directly, without a mouse click, and lends the views to this row.
        row->playreCom();
        QCOMPARE(speaker->parentWidget(), row->soundImg);
        // Reused as a text row and as a voice row again: the views stay the player's.
        row->clean();
        row->setDic(textComment("2", "文字"));
        row->setDic(voiceComment("3", url, "5"));
        QVERIFY(spinner && speaker);
        // A QWidget deletes its children when it is destroyed, so the row has to detach the
        // borrowed views before its soundImg goes.
        row.reset();
        QVERIFY(spinner && speaker);
        QCOMPARE(speaker->parentWidget(), nullptr);
        // The accessors must return the same objects as before, not replacements made after a
        // loss.
        QCOMPARE(TaviPlayViewController::sharex(), spinner.data());
        QCOMPARE(TaviPlayViewController::shareimg(), speaker.data());
        // The clip's end with its row gone reaches nobody.
        AudioPlayerFake::last()->finish();
        MyAudioPlayer::share()->stop();

        // "StopImg" after the row is gone reaches nothing of it.
        platform::NotificationCenter::defaultCenter().postNotification("StopImg");
    }

    // A row showing a clip that plays (or loads), filled with another comment, gives the
    // spinner and the animation back and shows its own still icon; filled again with the
    // same clip it keeps them. A row without a clip address shows its still icon after a tap.
    void refillAndEmptyClip_data()
    {
        QTest::addColumn<QString>("cls");
        for (const QString &cls : rowClasses())
            QTest::newRow(qPrintable(cls)) << cls;
    }
    void refillAndEmptyClip()
    {
        QFETCH(QString, cls);
        Screen::setPortraitSize(QSize(320, 568));
        MyAudioPlayer::share()->stop();
        const QString url = "http://127.0.0.1:9/refill-" + cls + ".amr";
        QVERIFY(voicefixtures::writeFile(TaviPlayViewController::wavPath(url),
                                         voicefixtures::toneWav(10)));
        platform::ImageView *speaker = TaviPlayViewController::shareimg();
        TaviSpinnerView *spinner = TaviPlayViewController::sharex();

        std::unique_ptr<CommentRowCell> row(makeRow(cls));
        // Needed for the isVisible() check below, which is true only when the ancestors are shown
        // as well.
        row->show();
        row->setDic(voiceComment("1", url, "3"));
        QTest::mouseClick(row->soundImg, Qt::LeftButton);
        QVERIFY(TaviPlayViewController::share()->isPlaying());
        QCOMPARE(speaker->parentWidget(), row->soundImg);
        QVERIFY(speaker->isVisible());
        // The same address again counts as the same clip, so a refill during playback must not
        // take the animation away.
        row->setDic(voiceComment("1", url, "3"));
        QCOMPARE(speaker->parentWidget(), row->soundImg);

        // A different address means the running clip no longer belongs to this row, so both views
        // must leave soundImg.
        row->setDic(voiceComment("2", "http://127.0.0.1:9/other.amr", "4"));
        QVERIFY(speaker->parentWidget() != row->soundImg);
        QVERIFY(spinner->parentWidget() != row->soundImg);
        QVERIFY(!speaker->isVisible());
        QVERIFY(!row->bofang->isHidden());
        // If the earlier clip were still playing, the next tap would only pause it and would never
        // try the empty address.
        MyAudioPlayer::share()->stop();

        // No address: the tap fails at once and the still icon comes back.
        row->setDic(voiceComment("3", QString(), "2"));
        // The spy is connected before the click and read right after it with no event loop in
        // between, so the failure has to be reported during the tap itself.
        QSignalSpy failed(TaviPlayViewController::share(), &TaviPlayViewController::clipFailed);
        QTest::mouseClick(row->soundImg, Qt::LeftButton);
        QCOMPARE(failed.count(), 1);
        QVERIFY(!row->bofang->isHidden());
        QVERIFY(!TaviPlayViewController::share()->isPlaying());
        QVERIFY(!spinner->isAnimating());
    }

    // A guest's like sends nothing; a signed-in user's two successes add two, counted in 64
    // bits from a count at the top of the 32-bit range.
    void likes()
    {
        testsupport::ScreenStage stage;
        Screen::setPortraitSize(QSize(320, 568));
        // In this test 4605 is the code of a successful like, and 4600 below is a refusal.
        stage.server->setReply(kLike, testsupport::LoopbackServer::envelope(4605, "点赞成功"));
        V3WDTableViewCell row(platform::TableViewCell::Style::Default, "courseCell");
        QVariantMap dic = textComment("42", "文字");
        // The largest signed 32-bit value, so that one more like would already overflow an int.
        dic["click_like_num"] = "2147483647";
        row.setDic(dic);
        row.show();

        QTest::mouseClick(row.zan, Qt::LeftButton);
        // Without this wait the zero count would prove nothing, because a request might still be
        // queued.
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.requestsTo(kLike), 0);
        QCOMPARE(row.zan->title(), QString("2147483647"));

        testsupport::ScreenStage::signIn("12");
        QTest::mouseClick(row.zan, Qt::LeftButton);
        // Tapped again without waiting for the first reply. If both successes worked from the
        // count seen at the tap, the title would end at 2147483648 instead of 2147483649.
        QTest::mouseClick(row.zan, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        const QList<wire::WireRequest> sent = stage.requestsOf(kLike);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.first().arg("user_id"), QString("12"));
        QCOMPARE(sent.first().arg("comment_id"), QString("42"));
        QCOMPARE(row.zan->title(), QString("2147483649"));
        // Compares only the size of the icon, not its pixels.
        QCOMPARE(row.zan->image().size(), platform::imageNamed("V3ZanDown").size());

        // A failure changes nothing; a title that is no number counts from 0.
        stage.server->setReply(kLike, testsupport::LoopbackServer::envelope(4600, "失败"));
        QTest::mouseClick(row.zan, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(row.zan->title(), QString("2147483649"));
        stage.server->setReply(kLike, testsupport::LoopbackServer::envelope(4605, "点赞成功"));
        // Text that is no number is taken as 0, so one success gives 1.
        dic["click_like_num"] = "很多";
        row.setDic(dic);
        QTest::mouseClick(row.zan, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(row.zan->title(), QString("1"));

        // A reply for a row since reused for another comment leaves the new comment alone.
        {
            testsupport::LoopbackServer::Reply held
                = testsupport::LoopbackServer::envelope(4605, "点赞成功");
            held.hold = true;
            stage.server->setReply(kLike, held);
            QTest::mouseClick(row.zan, Qt::LeftButton);
            // Waits until the request has arrived at the server, so the row is refilled exactly
            // between request and reply.
            QTRY_COMPARE(stage.server->heldCount(), 1);
            row.setDic(textComment("43", "别的"));
            stage.server->release();
            QVERIFY(testsupport::waitForIdleQueue());
            // 4 is the count that the new comment brings with it; a late reply applied to this row
            // would make it 5.
            QCOMPARE(row.zan->title(), QString("4"));
        }
        // The reply icon takes the touch and does nothing.
        const int before = stage.server->count();
        // The comparison uses the server's total request count, so a request to some other address
        // would be noticed too.
        QTest::mouseClick(row.pingBtn, Qt::LeftButton);
        QVERIFY(testsupport::waitForIdleQueue());
        QCOMPARE(stage.server->count(), before);
    }
};

// The test class is declared in a .cpp file, so its meta-object code has to be included here,
// after the class definition.
QTEST_MAIN(tst_CommentRows)
#include "tst_commentrows.moc"
