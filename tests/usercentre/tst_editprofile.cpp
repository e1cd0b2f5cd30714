/*
 * Drives the profile editing screen against a loopback server, with a camera picture supplied by
 * the test. Edit signs in as user 7, pushes the screen and waits until it has no pending call; the
 * tests then read its rows, its HUD texts and its head image. Picking a picture runs through the
 * real sheet, picker and crop screens, after which the screen writes the crop to a file, uploads
 * it and loads the profile again. Replies and the camera picture must be set before the step that
 * uses them, and a reply can be swapped between two steps to make only the later one fail.
 */
#include "../feed/FeedFixture.h"

#include "ReplyRows.h"

#include "platform/core/Paths.h"
#include "platform/core/PendingWork.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "usercentre/HeadPicturePicker.h"
#include "usercentre/V5EditNameViewController.h"
#include "usercentre/V5EditViewController.h"
#include "usercentre/V5signViewController.h"

#include <QImageReader>
#include <QLineEdit>
#include <QPainter>

using namespace feedtest;
using platform::IndexPath;

namespace {

const QString kProfile = QStringLiteral("PersonalInformation/Information");
const QString kEdit = QStringLiteral("PersonalInformationModification/Edit");

// Two halves in different colours, so that pictures made with other colours give other file
// contents. The right half takes the remainder of an odd width: 301 splits into 150 and 151, with
// no column left unpainted.
QImage photo(int width, int height, const QColor &left, const QColor &right)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, left);
    painter.fillRect(width / 2, 0, width - width / 2, height, right);
    return image;
}

// The info part of a profile reply. Without a head address the screen is expected to show its
// placeholder.
QVariantMap profile(const QString &nickname, const QString &label, const QString &head = {})
{
    return {{"nickname", nickname}, {"label", label}, {"headportrait", head}};
}

struct Edit
{
    Stage stage;
    V5EditViewController *edit = nullptr;

    // Signing in comes before the screen exists, because the user id goes into its requests and
    // into the name of the picture file.
    Edit() { stage.signIn("7"); }
    // Loads the profile before it returns, so a test that cares about the first reply sets it
    // beforehand.
    void open()
    {
        stage.show(new platform::ViewController);
        // The screens' first style change would otherwise lay out a view not yet in the
        // window.
        platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
        edit = new V5EditViewController;
        stage.nav->pushViewController(edit, false);
        waitForReplies();
    }
    void waitForReplies()
    {
        QTRY_COMPARE(platform::PendingWork::instance().count(edit), 0);
        QCoreApplication::processEvents();
    }
    // Reads the label in the cell, not the stored profile, so it also proves that the table was
    // reloaded. The row must have a cell at that moment.
    QString rowValue(int row) const
    {
        platform::TableViewCell *cell
            = edit->tableV()->cellForRowAtIndexPath(IndexPath::forRow(row));
        return cell->findChild<platform::Label *>("rowValue")->text();
    }
    QString rowTitle(int row) const
    {
        platform::TableViewCell *cell
            = edit->tableV()->cellForRowAtIndexPath(IndexPath::forRow(row));
        return cell->findChild<platform::Label *>("rowTitle")->text();
    }
    // Texts of the HUDs attached to the view right now, not a history; an empty list means that
    // nothing is being told.
    QStringList toasts() const
    {
        QStringList out;
        for (platform::ProgressHUD *hud : platform::ProgressHUD::allHUDsForView(edit->view()))
            out << hud->labelText();
        return out;
    }
    // The camera road: sheet, shutter, crop.
    void pickFromCamera()
    {
        QTest::mouseClick(edit->view()->findChild<platform::Button *>("headBtn"), Qt::LeftButton);
        HeadPicturePicker *routine = edit->picker();
        QVERIFY(routine->actionSheet());
        // Button 0 of the sheet is the camera, button 1 the album.
        QTest::mouseClick(routine->actionSheet()->buttonAtIndex(0), Qt::LeftButton);
        Stage::settle();
        QCOMPARE(edit->presentedViewController(), routine->picker());
        QTest::mouseClick(routine->picker()->shutterButton(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(routine->cropViewController());
        QTest::mouseClick(routine->cropViewController()->chooseButton(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(!edit->presentedViewController());
    }
    // Named after the signed-in user's id. The name ends in png although the content is JPEG.
    QString headFile() const { return platform::Paths::documents() + "/TaviAmr/7.png"; }
};

} // namespace

class TestEditProfile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The camera picture is static state of the picker class. Qt Test runs this after each test
    // and each data row, so no picture leaks into the next one.
    void cleanup() { platform::ImagePickerController::setCameraImage({}); }

    void theRowsComeFromTheProfile()
    {
        Edit e;
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("夜猫子", "晚上才醒")));
        e.open();
        const wire::WireRequest r = e.stage.server->last();
        QCOMPARE(r.path, kProfile);
        // Both ids are the signed-in user's, since the screen asks for that user's own profile.
        QCOMPARE(r.params, QVariantMap({{"user_id", "7"}, {"current_id", "7"}}));
        QCOMPARE(e.rowTitle(0), QString("昵称"));
        QCOMPARE(e.rowValue(0), QString("夜猫子"));
        QCOMPARE(e.rowTitle(1), QString("个性签名"));
        QCOMPARE(e.rowValue(1), QString("晚上才醒"));
        QCOMPARE(e.edit->ziliaoDic().value("nickname").toString(), QString("夜猫子"));
        // An empty address leaves the placeholder.
        QCOMPARE(e.edit->headImg()->image(), platform::imageNamed("vy_defaultx"));
        // A reused cell holds one set of its parts.
        e.edit->tableV()->reloadData();
        // Two labels are the title and the value. A cell that added its parts again on reuse would
        // hold four after the reload.
        QCOMPARE(e.edit->tableV()
                     ->cellForRowAtIndexPath(IndexPath::forRow(0))
                     ->findChildren<platform::Label *>()
                     .size(),
                 2);
        testsupport::saveScreen(e.stage.window.get(), "profile_edit");
    }

    void thePickersBarIsPinkWithWhiteTexts_data()
    {
        QTest::addColumn<int>("sheetIndex");
        QTest::addColumn<QString>("screen");
        QTest::newRow("camera") << 0 << QStringLiteral("account_camera_picker");
        QTest::newRow("album") << 1 << QStringLiteral("account_album_picker");
    }

    // Every bar takes the theme colour through the shared bar look, and the routine gives the
    // picker's bar a white tint and a bold white title of 20: its title and "取消" show white
    // on pink.
    void thePickersBarIsPinkWithWhiteTexts()
    {
        QFETCH(int, sheetIndex);
        QFETCH(QString, screen);
        Edit e;
        platform::ImagePickerController::setCameraImage(photo(64, 48, Qt::red, Qt::blue));
        e.open();
        QTest::mouseClick(e.edit->view()->findChild<platform::Button *>("headBtn"), Qt::LeftButton);
        HeadPicturePicker *routine = e.edit->picker();
        QTest::mouseClick(routine->actionSheet()->buttonAtIndex(sheetIndex), Qt::LeftButton);
        Stage::settle();
        platform::ImagePickerController *picker = routine->picker();
        QVERIFY(picker);
        QCOMPARE(e.edit->presentedViewController(), picker);
        const QColor pink(0xf2, 0x57, 0x71);
        platform::NavigationBar *bar = picker->navigationBar();
        QCOMPARE(bar->effectiveBackground(), pink);
        auto *title = bar->findChild<platform::Label *>("navigationTitle");
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->textColor(), QColor(Qt::white));
        QCOMPARE(title->font().pixelSize(), 20);
        QVERIFY(title->font().bold());
        auto *cancel = qobject_cast<platform::Button *>(
            picker->viewControllers().first()->navigationItem()->rightBarButtonItem()->widget());
        QVERIFY(cancel && cancel->isVisible());
        QCOMPARE(cancel->titleColor(), QColor(Qt::white));

        // On the screen: a pink bar, and white strokes in the title and in "取消".
        const QImage shot = e.stage.window->grab().toImage();
        // The grab is measured in device pixels while widgets use logical ones: at a ratio of 2,
        // the point (10, 20) is read at (20, 40).
        const qreal scale = shot.devicePixelRatio();
        // Maps a point of the widget into the window first, because the grab covers the whole
        // window.
        auto pixel = [&](QWidget *w, QPoint at) {
            return shot.pixelColor((QPointF(w->mapTo(e.stage.window.get(), at)) * scale).toPoint());
        };
        // A quarter of the way across and 4 above the lower edge, a spot where neither the title
        // nor the button on the right should cover the background.
        QCOMPARE(pixel(bar, QPoint(bar->width() / 4, bar->height() - 4)), pink);
        for (QWidget *text : {static_cast<QWidget *>(title), static_cast<QWidget *>(cancel)}) {
            // Only exact white counts. Smoothed edges of the strokes mix with the pink and are
            // left out, so more than 10 hits need real strokes and not a stray pixel.
            int white = 0;
            for (int y = 0; y < text->height(); ++y) {
                for (int x = 0; x < text->width(); ++x)
                    white += pixel(text, QPoint(x, y)) == QColor(Qt::white);
            }
            QVERIFY2(white > 10, qPrintable(text->objectName()));
        }
        testsupport::saveScreen(e.stage.window.get(), screen);
    }

    void theRowsOpenTheirEditors_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("handedOver");
        // The last column repeats what the profile reply below carries for that row, so the editor
        // must have received the loaded value.
        QTest::newRow("nickname") << 0 << "MineName"
                                  << "夜猫子";
        QTest::newRow("signature") << 1 << "MineSign"
                                   << "晚上才醒";
    }
    void theRowsOpenTheirEditors()
    {
        QFETCH(int, row);
        QFETCH(QString, event);
        QFETCH(QString, handedOver);
        Edit e;
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("夜猫子", "晚上才醒")));
        e.open();
        e.edit->didSelectRowAtIndexPath(e.edit->tableV(), IndexPath::forRow(row));
        Stage::settle();
        QVERIFY(e.stage.services.analytics->events().contains(event));
        // The two editors are different classes, so each row is checked against its own type. For
        // the nickname the text field is checked too, not only the value handed over.
        if (row == 0) {
            auto *editor
                = qobject_cast<V5EditNameViewController *>(e.stage.nav->topViewController());
            QVERIFY(editor);
            QCOMPARE(editor->nameStr(), handedOver);
            QCOMPARE(editor->userName()->text(), handedOver);
        } else {
            auto *editor = qobject_cast<V5signViewController *>(e.stage.nav->topViewController());
            QVERIFY(editor);
            QCOMPARE(editor->signStr(), handedOver);
        }

        // Coming back loads the profile again and shows what changed.
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("新名字", "新签名")));
        e.stage.nav->popViewController(false);
        e.waitForReplies();
        // One request from opening the screen and one from coming back to it.
        QCOMPARE(e.stage.requestsOf(kProfile).size(), 2);
        QCOMPARE(e.rowValue(0), QString("新名字"));
        QCOMPARE(e.rowValue(1), QString("新签名"));
    }

    void anUnreachableServerLeavesEmptyRows_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        // Three kinds of failure with the same outcome: an answer with a failing code, an answer
        // that is not JSON, and no answer at all.
        QTest::newRow("failing code") << LoopbackServer::envelope(7002, "用户不存在");
        QTest::newRow("HTML page") << LoopbackServer::html("<div>Bad Gateway</div>", 502);
        QTest::newRow("closed") << testsupport::closedReply();
    }
    void anUnreachableServerLeavesEmptyRows()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Edit e;
        e.stage.server->setReply(kProfile, reply);
        e.open();
        QCOMPARE(e.edit->headImg()->image(), platform::imageNamed("vy_defaultx"));
        QVERIFY(e.rowValue(0).isEmpty());
        QVERIFY(e.rowValue(1).isEmpty());
        // A failed load stays silent, unlike a failed upload, which shows a text.
        QVERIFY(e.toasts().isEmpty());
        // The row still opens its editor without a profile; the name is then simply empty.
        e.edit->didSelectRowAtIndexPath(e.edit->tableV(), IndexPath::forRow(0));
        Stage::settle();
        auto *editor = qobject_cast<V5EditNameViewController *>(e.stage.nav->topViewController());
        QVERIFY(editor);
        QVERIFY(editor->userName()->text().isEmpty());
    }

    void aCroppedPictureIsWrittenShownAndUploaded()
    {
        Edit e;
        // The old head address is not empty on purpose: the later reload then brings an address
        // that could push the fresh crop off the screen.
        e.stage.server->setReply(
            kProfile,
            LoopbackServer::envelope(7001, {},
                                     profile("夜猫子", "x", "http://127.0.0.1:9/old.png")));
        e.stage.server->setReply(kEdit, LoopbackServer::envelope(8006, "修改成功"));
        platform::ImagePickerController::setCameraImage(photo(640, 480, Qt::red, Qt::blue));
        e.open();
        e.pickFromCamera();
        QVERIFY(e.stage.services.analytics->events().contains("MineHead"));
        // The status bar must not stay hidden once the picker and the crop screen are gone.
        QVERIFY(!platform::Application::shared().isStatusBarHidden());
        e.waitForReplies();

        QCOMPARE(e.edit->imgPath(), e.headFile());
        QImageReader reader(e.headFile());
        // The reader reports the format it finds in the content, so this holds in spite of the
        // file's png ending.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The crop has a fixed size that does not follow the source: the 640 by 480 picture ends
        // as 800 by 800, and so does the one on the screen.
        QCOMPARE(reader.size(), QSize(800, 800));
        QCOMPARE(e.edit->headImg()->image().size(), QSize(800, 800));

        const QList<wire::WireRequest> uploads = e.stage.requestsOf(kEdit);
        QCOMPARE(uploads.size(), 1);
        const wire::WireRequest &up = uploads.first();
        QVERIFY(up.isMultipart);
        // Nickname and label travel empty and type names the one field that is meant, here the
        // head picture.
        QCOMPARE(
            up.params,
            QVariantMap(
                {{"user_id", "7"}, {"nickname", ""}, {"label", ""}, {"type", "headportrait"}}));
        QCOMPARE(up.files.size(), 1);
        QCOMPARE(up.files.first().name, QString("file"));
        QCOMPARE(up.files.first().fileName, QString("7.png"));
        QFile written(e.headFile());
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The bytes sent equal the bytes on disk, so the picture is not encoded a second time for
        // the upload.
        QCOMPARE(up.files.first().content, written.readAll());
        QVERIFY(e.toasts().isEmpty());

        // The reload after the presentation still reports the old address: the crop stays.
        QVERIFY(e.stage.requestsOf(kProfile).size() >= 2);
        QCOMPARE(e.edit->headImg()->image().size(), QSize(800, 800));
        testsupport::saveScreen(e.stage.window.get(), "profile_edit_new_head");

        // A second crop overwrites the file and sends its own upload.
        platform::ImagePickerController::setCameraImage(photo(300, 300, Qt::green, Qt::yellow));
        // The uploads list was taken before this second crop, so up still refers to the first
        // upload and its content can be compared with the new file.
        const QByteArray first = up.files.first().content;
        e.pickFromCamera();
        e.waitForReplies();
        QCOMPARE(e.stage.requestsOf(kEdit).size(), 2);
        QFile again(e.headFile());
        QVERIFY(again.open(QIODevice::ReadOnly));
        const QByteArray second = again.readAll();
        QVERIFY(second != first);
        // The second upload has to carry the overwritten file and not the content of the first.
        QCOMPARE(e.stage.requestsOf(kEdit).last().files.first().content, second);
    }

    // The counterpart of the reload that keeps the crop: when the profile cannot be loaded after
    // cropping, the head image falls back to the placeholder, while the rows keep the values
    // loaded before.
    void aFailedReloadAfterACropShowsThePlaceholder()
    {
        Edit e;
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("夜猫子", "x")));
        e.stage.server->setReply(kEdit, LoopbackServer::envelope(8006, "修改成功"));
        platform::ImagePickerController::setCameraImage(photo(640, 480, Qt::red, Qt::blue));
        e.open();
        // Swapped after open(), so the first load succeeds and fills the rows and only the reload
        // fails.
        e.stage.server->setReply(kProfile, LoopbackServer::envelope(7002, "用户不存在"));
        e.pickFromCamera();
        e.waitForReplies();
        QCOMPARE(e.edit->headImg()->image(), platform::imageNamed("vy_defaultx"));
        QCOMPARE(e.rowValue(0), QString("夜猫子"));
    }

    void aFailedUploadIsToldAndTheCropStays_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::newRow("HTML page")
            << LoopbackServer::html("<div>Request Entity Too Large</div>", 413);
        QTest::newRow("connection lost") << testsupport::closedReply();
        // The connection works here and a body arrives, but without JSON it still counts as a
        // failed upload.
        QTest::newRow("no JSON") << LoopbackServer::raw("OK", "text/plain");
    }
    void aFailedUploadIsToldAndTheCropStays()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Edit e;
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("夜猫子", "x")));
        e.stage.server->setReply(kEdit, reply);
        platform::ImagePickerController::setCameraImage(photo(640, 480, Qt::red, Qt::blue));
        e.open();
        e.pickFromCamera();
        e.waitForReplies();
        QCOMPARE(e.toasts(), QStringList {"头像上传失败"});
        // The file is written and shown before the upload ends, so a failure takes back neither
        // the image nor the file.
        QCOMPARE(e.edit->headImg()->image().size(), QSize(800, 800));
        QVERIFY(QFile::exists(e.headFile()));
        testsupport::saveScreen(e.stage.window.get(), "profile_edit_upload_failed");
    }

    void aFailedWriteUploadsNothing()
    {
        Edit e;
        e.stage.server->setReply(kProfile,
                                 LoopbackServer::envelope(7001, {}, profile("夜猫子", "x")));
        platform::ImagePickerController::setCameraImage(photo(640, 480, Qt::red, Qt::blue));
        // A folder where the picture should go: the write cannot succeed.
        QVERIFY(QDir().mkpath(e.headFile()));
        e.open();
        e.pickFromCamera();
        e.waitForReplies();
        // Writing comes before uploading and showing, so its failure ends the whole step: no
        // request goes out, no path is stored and the placeholder stays. The upload path therefore
        // needs no reply in this test.
        QVERIFY(e.stage.requestsOf(kEdit).isEmpty());
        QCOMPARE(e.toasts(), QStringList {"头像保存失败"});
        QVERIFY(e.edit->imgPath().isEmpty());
        QCOMPARE(e.edit->headImg()->image(), platform::imageNamed("vy_defaultx"));
    }
};

QTEST_MAIN(TestEditProfile)
#include "tst_editprofile.moc"
