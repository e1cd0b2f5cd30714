/*
 * Plays the registration screen from the user's side: typing, the agreement tick, the code
 * countdown, the head picture, the request and the way back through the stack. open() stacks
 * Opener, sign-in and registration, and Form finds the widgets by object name on each call. Tests
 * set the server's reply first, act through keys and clicks or call the screen's methods, then
 * compare the widgets, the recorded requests and the signed-in user id. Countdowns, tips and the
 * keyboard movement advance only as far as platform::Clock is stepped, while replies are awaited
 * in real time.
 */
#include "AccountFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageCropViewController.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/View.h"
#include "usercentre/AccountForm.h"
#include "usercentre/HeadPicturePicker.h"
#include "usercentre/V3ForgetViewController.h"
#include "usercentre/V3LoginViewController.h"
#include "usercentre/V3RegistViewController.h"
#include "usercentre/V5xieyiViewController.h"

#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>

using namespace accounttest;
using platform::ViewHelpers::isUserInteractionEnabled;

namespace {

// The same constants choose the canned reply and filter the recorded requests, so the two always
// speak of one path.
const QString codePath = QStringLiteral("Code/SendOut");
const QString registerPath = QStringLiteral("MobileRegister/Register");

// A new QImage holds undefined pixels, so the first fill covers all of it. The yellow block takes
// the middle half each way: for 640 x 480 it is 320 x 240 at (160, 120).
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor("#3366cc"));
    painter.fillRect(QRect(w / 4, h / 4, w / 2, h / 2), QColor("#ffcc00"));
    return image;
}

// A thin handle that owns nothing; `screen` must be alive whenever a member is called. It is cheap
// to copy, and open() returns it by value.
struct Form
{
    V3RegistViewController *screen = nullptr;

    // Nothing is cached, so each call searches the live view again. An unknown name or a wrong
    // type gives null, which means a renamed widget shows up as a null pointer in the tests.
    template<class T> T *find(const char *name) const
    {
        return screen->view()->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *nickname() const { return find<QLineEdit>("TFUserName"); }
    QLineEdit *phone() const { return find<QLineEdit>("TFphone"); }
    QLineEdit *code() const { return find<QLineEdit>("TFCode"); }
    QLineEdit *password() const { return find<QLineEdit>("TFPW"); }
    platform::Button *button() const { return find<platform::Button>("BtnLogin"); }
    platform::Button *codeButton() const { return find<platform::Button>("codeButton"); }
    platform::Button *tick() const { return find<platform::Button>("xieyiTick"); }
    platform::Label *tip() const { return find<platform::Label>("tipMes"); }
    platform::ImageView *head() const { return find<platform::ImageView>("headView"); }

    // The defaults make a form that passes the rule: an eleven-digit number, and a password of six
    // characters where five are too few. Going through typeKeys() matters, because setText() alone
    // does not run the enabling rule.
    void fill(const QString &name = QStringLiteral("夜猫"),
              const QString &number = QStringLiteral("13800138000"),
              const QString &digits = QStringLiteral("4321"),
              const QString &secret = QStringLiteral("abc123"))
    {
        typeKeys(nickname(), name);
        typeKeys(phone(), number);
        typeKeys(code(), digits);
        typeKeys(password(), secret);
    }
    // active() and idle() are not opposites. While a failure tip is up the button has lost its
    // active look but still takes touches, and then both are false.
    bool active() const
    {
        return AccountForm::hasActiveLook(button()) && isUserInteractionEnabled(button());
    }
    bool idle() const
    {
        return !AccountForm::hasActiveLook(button()) && !isUserInteractionEnabled(button());
    }
    // With no HUD on the view this is an empty string, which is what tests compare with to show
    // that nothing was announced.
    QString toast() const
    {
        const auto huds = platform::ProgressHUD::allHUDsForView(screen->view());
        return huds.isEmpty() ? QString() : huds.last()->labelText();
    }
};

// The opener of sign-in, sign-in, and registration over them.
Form open(Stage &stage, platform::ViewController **opener = nullptr)
{
    auto *bottom = new Opener;
    Form form {new V3RegistViewController};
    // The stack from the bottom is Opener, sign-in, registration. Going back therefore reveals
    // sign-in, while a successful registration has to pass it and end on the opener.
    stage.show(bottom, {new V3LoginViewController, form.screen});
    if (opener)
        *opener = bottom;
    return form;
}

} // namespace

class TestRegister : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this after each test function and each data row. The camera image is static and
    // would otherwise leak into the next test. Objects released with deleteLater() are destroyed
    // here instead of at some later turn of the event loop.
    void cleanup()
    {
        platform::ImagePickerController::setCameraImage({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void typingLimitsAndTheEnablingRule()
    {
        Stage stage;
        Form form = open(stage);
        QVERIFY(stage.nav->isNavigationBarHidden());
        QVERIFY(form.idle());
        // Twelve digits are typed and eleven stay.
        typeKeys(form.phone(), "138001380001");
        QCOMPARE(form.phone()->text(), QString("13800138000"));
        typeKeys(form.password(), "abcdefghijk");
        QCOMPARE(form.password()->text(), QString("abcdefghij"));
        form.password()->clear();
        // Nine digits and a surrogate pair make eleven units, one over the password limit of ten.
        // Cutting at ten would split the pair, so it is dropped whole and nine are left.
        typeKeys(form.password(), QString("123456789") + QString::fromUtf8("😀"));
        QCOMPARE(form.password()->text(), QString("123456789"));
        // The code and the nickname keep 30 and 40 characters here, so neither is cut the way the
        // phone number and password are. The form stays idle until the nickname, the last empty
        // field, is filled.
        typeKeys(form.code(), QString(30, '7'));
        QCOMPARE(form.code()->text().size(), 30);
        QVERIFY(form.idle());
        typeKeys(form.nickname(), QString(40, QChar(0x732B)));
        QCOMPARE(form.nickname()->text().size(), 40);
        QVERIFY(form.active());
        testsupport::saveScreen(stage.window.get(), "account_register_filled");

        // Deleting the nickname takes the button's look and its touches.
        form.nickname()->selectAll();
        QTest::keyClick(form.nickname(), Qt::Key_Backspace);
        QVERIFY(form.idle());
        typeKeys(form.nickname(), "a");
        QVERIFY(form.active());
        // Five password characters are too few.
        form.password()->setText("12345");
        // setText() does not run the rule, so a key in another field is needed. That the button
        // then goes idle shows that a change in one field makes the rule look at the others too.
        QTest::keyClick(form.code(), Qt::Key_8);
        QVERIFY(form.idle());
    }

    void theAgreementTickIsPartOfTheRule()
    {
        Stage stage;
        Form form = open(stage);
        // The box is ticked from the start: filling the fields is enough to wake the button, and
        // the first tap takes the tick away. The tag records the state, 100 for ticked and 200 for
        // unticked.
        form.fill();
        QVERIFY(form.active());
        QTest::mouseClick(form.tick(), Qt::LeftButton);
        QCOMPARE(platform::ViewHelpers::tag(form.tick()), 200);
        QCOMPARE(form.tick()->backgroundImage(), platform::imageNamed("V5noGou"));
        QVERIFY(form.idle());
        // Even asked directly, an unticked form registers nothing and says why.
        form.screen->goZhuce();
        // Gives a request time to arrive, so that the empty list below means none was sent.
        Stage::drain();
        QVERIFY(stage.requestsOf(registerPath).isEmpty());
        QVERIFY(!form.tip()->isHidden());
        QCOMPARE(form.tip()->text(), QStringLiteral("请填写正确数据"));
        platform::Clock::instance().advance(2000);
        QVERIFY(form.tip()->isHidden());
        // Typing keeps the rule with the tick in it.
        QTest::keyClick(form.code(), Qt::Key_9);
        QVERIFY(form.idle());

        QTest::mouseClick(form.tick(), Qt::LeftButton);
        QCOMPARE(platform::ViewHelpers::tag(form.tick()), 100);
        QVERIFY(form.active());

        // Ticking an incomplete form does not wake the button.
        form.nickname()->selectAll();
        QTest::keyClick(form.nickname(), Qt::Key_Backspace);
        // Two taps bring the box back to ticked, so the missing nickname is the only thing that
        // can keep the button idle.
        QTest::mouseClick(form.tick(), Qt::LeftButton);
        QTest::mouseClick(form.tick(), Qt::LeftButton);
        QVERIFY(form.idle());
    }

    void theCodeButtonNeedsElevenCharacters()
    {
        Stage stage;
        Form form = open(stage);
        // Ten digits, one short. The tap has to leave no trace: no countdown, no request and no
        // number in PublicData, where an accepted tap writes it at once.
        typeKeys(form.phone(), "1380013800");
        QTest::mouseClick(form.codeButton(), Qt::LeftButton);
        QCOMPARE(form.toast(), QStringLiteral("请输入正确手机号"));
        QCOMPARE(form.codeButton()->title(), QStringLiteral("获取验证码"));
        QVERIFY(isUserInteractionEnabled(form.codeButton()));
        Stage::drain();
        QCOMPARE(stage.server->count(), 0);
        QCOMPARE(PublicData::share().tel, QString());
    }

    void theCodeCountsDownFiftyNineSeconds()
    {
        Stage stage;
        stage.server->setReply(codePath, LoopbackServer::envelope(3002, "验证码已发送"));
        Form form = open(stage);
        typeKeys(form.phone(), "13800138000");
        QTest::mouseClick(form.codeButton(), Qt::LeftButton);
        // The countdown starts with the tap and not with the reply, and its first title is already
        // 59.
        QCOMPARE(form.codeButton()->title(), QStringLiteral("59秒"));
        QVERIFY(!isUserInteractionEnabled(form.codeButton()));
        QCOMPARE(PublicData::share().tel, QString("13800138000"));
        QVERIFY(stage.waitFor(codePath));
        QCOMPARE(stage.requestsOf(codePath).first().arg("phone_number"), QString("13800138000"));
        Stage::drain();
        // Code 3002 passes in silence, whereas the 3001 in aRefusedCodeStillCountsDown() shows its
        // message.
        QCOMPARE(form.toast(), QString());

        platform::Clock::instance().advance(1000);
        QCOMPARE(form.codeButton()->title(), QStringLiteral("58秒"));
        // From 58, another 57 seconds lead to 1, shown with two digits as 01. The next second
        // brings the original title back, so 00 is not shown and the whole run takes 59 seconds.
        platform::Clock::instance().advance(57000);
        QCOMPARE(form.codeButton()->title(), QStringLiteral("01秒"));
        QVERIFY(!isUserInteractionEnabled(form.codeButton()));
        platform::Clock::instance().advance(1000);
        QCOMPARE(form.codeButton()->title(), QStringLiteral("获取验证码"));
        QVERIFY(isUserInteractionEnabled(form.codeButton()));
        QCOMPARE(form.codeButton()->currentTitleColor(), QColor(Qt::white));
    }

    void aRefusedCodeStillCountsDown()
    {
        Stage stage;
        stage.server->setReply(codePath, LoopbackServer::envelope(3001, "该手机号已注册"));
        Form form = open(stage);
        typeKeys(form.phone(), "13800138000");
        QTest::mouseClick(form.codeButton(), Qt::LeftButton);
        // The refusal arrives while the count is running; it neither stops the count nor takes
        // back the stored number.
        QTRY_COMPARE(form.toast(), QStringLiteral("该手机号已注册"));
        platform::Clock::instance().advance(1000);
        QCOMPARE(form.codeButton()->title(), QStringLiteral("58秒"));
        QCOMPARE(PublicData::share().tel, QString("13800138000"));
    }

    void aCountdownOfAClosedScreenTouchesNothing()
    {
        Stage stage;
        stage.server->setReply(codePath, LoopbackServer::envelope(3002, "ok"));
        Form form = open(stage);
        // A QPointer turns null when its object is destroyed, which is how the test knows that the
        // old screen is really gone and not merely popped.
        QPointer<V3RegistViewController> old = form.screen;
        typeKeys(form.phone(), "13800138000");
        QTest::mouseClick(form.codeButton(), Qt::LeftButton);
        QVERIFY(stage.waitFor(codePath));
        // The reply is dealt with before the screen closes, so what remains pending is the
        // countdown and, after goZhuce() on the incomplete form, the tip.
        Stage::drain();
        // A tip is pending too when the screen goes.
        form.screen->goZhuce();
        QVERIFY(!form.tip()->isHidden());
        form.screen->back();
        Stage::settle();
        // deleteLater() takes effect only when its event is delivered; without this the screen
        // could still be alive at the check below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());

        Form again {new V3RegistViewController};
        stage.nav->pushViewController(again.screen, false);
        QCOMPARE(again.codeButton()->title(), QStringLiteral("获取验证码"));
        // Sixty seconds outlast both the 59-second countdown and the two-second tip. Anything the
        // old screen left on the clock would fire now, on a destroyed object or into the new
        // screen's title.
        platform::Clock::instance().advance(60000);
        QCOMPARE(again.codeButton()->title(), QStringLiteral("获取验证码"));
    }

    void registeringWithoutAPicture()
    {
        Stage stage;
        // The id comes as a number here and as a string in the picture tests; both must end up as
        // the same kind of text id.
        stage.server->setReply(
            registerPath,
            LoopbackServer::envelope(4004, "注册成功", QVariantMap {{"user_id", 901}}));
        platform::ViewController *opener = nullptr;
        Form form = open(stage, &opener);
        form.fill();
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QTRY_COMPARE(Stage::userId(), QString("901"));
        const wire::WireRequest request = stage.requestsOf(registerPath).first();
        QCOMPARE(request.arg("phone_number"), QString("13800138000"));
        QCOMPARE(request.arg("password"), QString("abc123"));
        QCOMPARE(request.arg("code"), QString("4321"));
        QCOMPARE(request.arg("nickname"), QStringLiteral("夜猫"));
        // Without a picture the file part is left out altogether, rather than sent empty.
        QVERIFY(request.files.isEmpty());
        QVERIFY(!request.hasField("file"));
        QCOMPARE(stage.events().count("Regist"), 1);
        // toast() reads the registration view, so it is asked before settle() lets the stack
        // finish unwinding.
        QCOMPARE(form.toast(), QStringLiteral("注册成功"));
        Stage::settle();
        QCOMPARE(stage.nav->topViewController(), opener);
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        // Draining first makes the empty list meaningful: registering does not set off a
        // Token/Information request. The navigation bar, hidden on the registration screen, is
        // visible again on the opener.
        Stage::drain();
        QVERIFY(stage.requestsOf("Token/Information").isEmpty());
        QVERIFY(!stage.nav->isNavigationBarHidden());
    }

    void registeringWithACameraPicture()
    {
        Stage stage;
        stage.server->setReply(
            registerPath,
            LoopbackServer::envelope(4004, "注册成功", QVariantMap {{"user_id", "77"}}));
        // The picker has no real camera here; the shutter delivers this image. It has to be set
        // before the picture is taken.
        platform::ImagePickerController::setCameraImage(photo(640, 480));
        Form form = open(stage);
        QTest::mouseClick(form.find<platform::Button>("headButton"), Qt::LeftButton);
        QCOMPARE(stage.events(), QStringList {"RegistHead"});
        HeadPicturePicker *routine = form.screen->headPicturePicker();
        QVERIFY(routine->actionSheet());
        QCOMPARE(routine->actionSheet()->buttonTitleAtIndex(0), QStringLiteral("拍照"));
        QCOMPARE(routine->actionSheet()->buttonTitleAtIndex(1), QStringLiteral("从相册中选取"));
        QCOMPARE(routine->actionSheet()->buttonTitleAtIndex(2), QStringLiteral("取消"));
        testsupport::saveScreen(stage.window.get(), "account_register_sheet");
        // Index 0 is the camera and 1 the album, in the order of the titles checked above. The
        // other picture tests pass these bare indexes.
        QTest::mouseClick(routine->actionSheet()->buttonAtIndex(0), Qt::LeftButton);
        Stage::settle();
        QVERIFY(routine->picker());
        QCOMPARE(form.screen->presentedViewController(), routine->picker());
        QTest::mouseClick(routine->picker()->shutterButton(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(routine->cropViewController());
        // The status bar is hidden for the crop and must come back when the crop closes.
        QVERIFY(platform::Application::shared().isStatusBarHidden());
        testsupport::saveScreen(stage.window.get(), "account_register_crop");
        QTest::mouseClick(routine->cropViewController()->chooseButton(), Qt::LeftButton);
        Stage::settle();
        QVERIFY(!form.screen->presentedViewController());
        QVERIFY(!platform::Application::shared().isStatusBarHidden());

        // The name ends in .png, but the bytes are JPEG. QImageReader reports the format that can
        // really decode the file, so the suffix does not mislead it.
        const QString file = platform::Paths::documents() + "/TaviAmr/0.png";
        QCOMPARE(form.screen->imgPath(), file);
        QImageReader reader(file);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The crop gives 800 x 800 whatever the source size: 640 x 480 here, 300 x 300 in the next
        // test.
        QCOMPARE(reader.size(), QSize(800, 800));
        QCOMPARE(form.head()->image().size(), QSize(800, 800));
        testsupport::saveScreen(stage.window.get(), "account_register_with_picture");

        form.fill();
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QTRY_COMPARE(Stage::userId(), QString("77"));
        const wire::WireRequest request = stage.requestsOf(registerPath).first();
        QCOMPARE(request.files.size(), 1);
        QCOMPARE(request.files.first().name, QString("file"));
        QCOMPARE(request.files.first().fileName, QString("0.png"));
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The upload must match the file byte for byte, so the picture is not encoded a second
        // time on its way out.
        QCOMPARE(request.files.first().content, written.readAll());
    }

    void aPictureThatCannotBeWrittenIsNotSent()
    {
        Stage stage;
        stage.server->setReply(
            registerPath,
            LoopbackServer::envelope(4004, "注册成功", QVariantMap {{"user_id", "78"}}));
        Form form = open(stage);
        HeadPicturePicker *routine = form.screen->headPicturePicker();
        // Runs the whole picture path once: sheet, camera, shutter, crop, choose. The settle()
        // calls between the steps are needed because each step works on a controller that the step
        // before has presented.
        auto pick = [&](const QImage &picture) {
            platform::ImagePickerController::setCameraImage(picture);
            routine->modifyHeadPic();
            routine->actionSheet()->dismissWithClickedButtonIndex(0);
            Stage::settle();
            routine->picker()->takePicture();
            Stage::settle();
            QTest::mouseClick(routine->cropViewController()->chooseButton(), Qt::LeftButton);
            Stage::settle();
        };
        const QString file = platform::Paths::documents() + "/TaviAmr/0.png";

        // A first picture is written and shown.
        pick(photo(300, 300));
        QCOMPARE(form.screen->imgPath(), file);
        const QImage first = form.head()->image();
        QCOMPARE(first.size(), QSize(800, 800));

        // The second cannot be written (a folder stands in its way): the file there is not
        // that picture, so the screen forgets the path, says so and keeps the first picture.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        // Plain green differs from photo(), so the comparison below can tell which picture the
        // head view holds; QImage's == compares the pixels.
        QImage other(300, 300, QImage::Format_RGB32);
        other.fill(Qt::green);
        pick(other);
        QVERIFY(form.screen->imgPath().isEmpty());
        QCOMPARE(form.head()->image(), first);
        QCOMPARE(form.toast(), QStringLiteral("头像保存失败"));
        QVERIFY(!form.screen->presentedViewController());

        // Losing the picture does not block registration. The request goes out as if none had been
        // chosen.
        form.fill();
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QTRY_COMPARE(Stage::userId(), QString("78"));
        const wire::WireRequest request = stage.requestsOf(registerPath).first();
        QVERIFY(request.files.isEmpty());
        QVERIFY(!request.hasField("file"));
    }

    void theBackArrowTakesItsTap_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("registration") << false;
        QTest::newRow("password reset") << true;
    }

    void theBackArrowTakesItsTap()
    {
        QFETCH(bool, reset);
        Stage stage;
        auto *login = new V3LoginViewController;
        // The cast gives both branches of the conditional a common pointer type; two unrelated
        // subclass pointers would not compile.
        platform::ViewController *screen = reset
            ? static_cast<platform::ViewController *>(new V3ForgetViewController)
            : new V3RegistViewController;
        stage.show(new Opener, {login, screen});
        auto *back = screen->view()->findChild<platform::Button *>("backButton");
        QVERIFY(back);
        // Where the arrow is drawn, as a finger finds it: the title laid over it lets it be.
        QWidget *window = stage.window.get();
        // The centre of the drawn image is taken instead of the button's centre, since the two can
        // differ, and is mapped into window coordinates for childAt().
        const QPoint at = back->mapTo(window, back->imageRect().center().toPoint());
        // childAt() returns the topmost visible child and passes over widgets that are transparent
        // for mouse events. A title that took touches would be returned here in place of the
        // button.
        QWidget *hit = window->childAt(at);
        QCOMPARE(hit, back);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(window, at));
        Stage::settle();
        QCOMPARE(stage.nav->topViewController(), login);
    }

    void cancellingTheCropReturnsToThePickerOnlyAfterTheAlbum()
    {
        Stage stage;
        platform::ImagePickerController::setCameraImage(photo(300, 300));
        QTemporaryDir album;
        QVERIFY(photo(200, 150).save(album.filePath("a.png")));
        platform::ImagePickerController::setAlbumDirectory(album.path());
        Form form = open(stage);
        // The same routine object serves all the rounds below, and its isxiangce() flag carries
        // over between them. It is false until the album is used, then stays in force for a later
        // camera round, which decides where a cancelled crop returns to.
        HeadPicturePicker *routine = form.screen->headPicturePicker();

        // Camera first: cancelling the crop comes back to the screen.
        routine->modifyHeadPic();
        routine->actionSheet()->dismissWithClickedButtonIndex(0);
        Stage::settle();
        routine->picker()->takePicture();
        Stage::settle();
        routine->cropViewController()->cancelCrop();
        Stage::settle();
        QVERIFY(!form.screen->presentedViewController());
        QVERIFY(!routine->isxiangce());

        // The album: cancelling the crop comes back to the album.
        routine->modifyHeadPic();
        routine->actionSheet()->dismissWithClickedButtonIndex(1);
        Stage::settle();
        QVERIFY(routine->isxiangce());
        routine->picker()->pickFile(album.filePath("a.png"));
        // The crop screen need not exist as soon as pickFile() returns, so it is awaited.
        QTRY_VERIFY(routine->cropViewController());
        Stage::settle();
        routine->cropViewController()->cancelCrop();
        Stage::settle();
        // The picker is still presented by the screen and has nothing presented over it, so only
        // the crop was closed.
        QCOMPARE(form.screen->presentedViewController(), routine->picker());
        QVERIFY(!routine->picker()->presentedViewController());
        routine->picker()->cancel();
        Stage::settle();
        QVERIFY(!form.screen->presentedViewController());

        // Once the album was used, the camera's crop cancels back to the camera.
        routine->modifyHeadPic();
        routine->actionSheet()->dismissWithClickedButtonIndex(0);
        Stage::settle();
        routine->picker()->takePicture();
        Stage::settle();
        routine->cropViewController()->cancelCrop();
        Stage::settle();
        QCOMPARE(form.screen->presentedViewController(), routine->picker());
        // The shutter button shows that the picker came back as a camera and not as the album. The
        // empty path after it shows that no cancelled crop has stored a picture.
        QVERIFY(routine->picker()->shutterButton());
        QVERIFY(form.screen->imgPath().isEmpty());

        // The sheet's cancel button does nothing.
        routine->picker()->cancel();
        Stage::settle();
        routine->modifyHeadPic();
        routine->actionSheet()->dismissWithClickedButtonIndex(2);
        Stage::settle();
        QVERIFY(!form.screen->presentedViewController());
    }

    void failuresShowATipForTwoSeconds_data()
    {
        QTest::addColumn<LoopbackServer::Reply>("reply");
        QTest::newRow("wrong code") << LoopbackServer::envelope(4005, "验证码错误");
        QTest::newRow("error page") << LoopbackServer::html("<div>500</div>");
        // Code 4004 alone is not enough. Without a user_id, or with one such as 1.5 that is not a
        // whole number, there is nobody to sign in, and the reply counts as a failure.
        QTest::newRow("success without an id")
            << LoopbackServer::envelope(4004, "ok", QVariantMap {});
        QTest::newRow("success with a fraction")
            << LoopbackServer::envelope(4004, "ok", QVariantMap {{"user_id", 1.5}});
    }

    void failuresShowATipForTwoSeconds()
    {
        QFETCH(LoopbackServer::Reply, reply);
        Stage stage;
        // Starts from a known id, so that the check at the end can show that a failed registration
        // leaves it unchanged.
        Stage::signIn("0");
        stage.server->setReply(registerPath, reply);
        Form form = open(stage);
        form.fill();
        QTest::mouseClick(form.button(), Qt::LeftButton);
        QTRY_VERIFY(!form.tip()->isHidden());
        QCOMPARE(form.tip()->text(), QStringLiteral("注册失败，请重新注册"));
        // The button looks inactive while the tip is up, yet its touches stay on, unlike the idle
        // state of an incomplete form.
        QVERIFY(!AccountForm::hasActiveLook(form.button()));
        QVERIFY(isUserInteractionEnabled(form.button()));
        testsupport::saveScreen(stage.window.get(), "account_register_tip");
        // Stepping 1999 ms and then 1 pins the hiding to exactly 2000 ms. Time spent waiting for
        // the reply does not count, as it does not move this clock.
        platform::Clock::instance().advance(1999);
        QVERIFY(!form.tip()->isHidden());
        platform::Clock::instance().advance(1);
        QVERIFY(form.tip()->isHidden());
        QVERIFY(AccountForm::hasActiveLook(form.button()));
        QCOMPARE(Stage::userId(), QString("0"));
        // The user stays on the form with the entries kept, ready to try again.
        QCOMPARE(stage.nav->topViewController(), form.screen);
        QCOMPARE(form.nickname()->text(), QStringLiteral("夜猫"));
    }

    void anIncompleteFormIsNotSent()
    {
        Stage stage;
        Form form = open(stage);
        // Texts set without a change of the user's: the rule never ran.
        form.phone()->setText("1380013800");
        form.password()->setText("abc123");
        form.code()->setText("1");
        form.nickname()->setText("a");
        // goZhuce() checks the fields itself and does not rely on the button having been disabled.
        // The number is one digit short of eleven.
        form.screen->goZhuce();
        QCOMPARE(form.tip()->text(), QStringLiteral("请填写正确数据"));
        QVERIFY(!form.tip()->isHidden());
        Stage::drain();
        QVERIFY(stage.requestsOf(registerPath).isEmpty());
    }

    void returningPastSignInOnAShortStack_data()
    {
        QTest::addColumn<int>("below");
        QTest::addColumn<int>("left");
        // The way back drops two screens but always leaves the root: one screen stays one, two
        // become one, and four become two.
        QTest::newRow("alone") << 0 << 1;
        QTest::newRow("one below") << 1 << 1;
        QTest::newRow("three below") << 3 << 2;
    }

    void returningPastSignInOnAShortStack()
    {
        QFETCH(int, below);
        QFETCH(int, left);
        Stage stage;
        Form form {new V3RegistViewController};
        if (below == 0) {
            stage.show(form.screen);
        } else {
            QList<platform::ViewController *> screens;
            // The loop starts at 1 because the Opener given to show() is already one of the
            // screens below. For three below it adds two, which makes four with the form; for one
            // below it adds none.
            for (int i = 1; i < below; ++i)
                screens << new Opener;
            screens << form.screen;
            stage.show(new Opener, screens);
        }
        form.screen->goBackToOrign();
        Stage::settle();
        QCOMPARE(stage.nav->viewControllers().size(), left);
    }

    void theKeyboardMovesTheFormUp()
    {
        Stage stage;
        Form form = open(stage);
        // Focus changes reach the fields only in an active window, and the movement is set off by
        // focus.
        stage.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        QWidget *view = form.screen->view();
        const qreal k = 375.0 / 320.0;
        form.code()->setFocus();
        platform::Clock::instance().advance(AccountForm::moveMs);
        // k is 1.171875, so 90 becomes 105.47 and rounds to 105. The 0.5 stands on both sides and
        // does not change the outcome; it only makes both values floating point.
        QCOMPARE(view->geometry().center().y() + 0.5, qRound(90 * k) + 0.5);
        // The nickname field leaves the view where it is.
        form.nickname()->setFocus();
        platform::Clock::instance().advance(AccountForm::moveMs);
        QCOMPARE(view->geometry().center().y() + 0.5, qRound(90 * k) + 0.5);
        // A touch on the background puts it back.
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(10, 620));
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, 620));
        platform::Clock::instance().advance(AccountForm::moveMs);
        QCOMPARE(view->y(), 0);
        QVERIFY(!form.nickname()->hasFocus());
    }

    void theAgreementOpensFromItsLink()
    {
        Stage stage;
        Form form = open(stage);
        QTest::mouseClick(form.find<platform::Button>("xieyiLink"), Qt::LeftButton);
        Stage::settle();
        QVERIFY(qobject_cast<V5xieyiViewController *>(stage.nav->topViewController()));
        QVERIFY(!stage.nav->isNavigationBarHidden());
        // Following the link must not toggle the tick beside it.
        QCOMPARE(platform::ViewHelpers::tag(form.tick()), 100);
        stage.nav->popViewController(false);
        Stage::settle();
        // The agreement shows the navigation bar, so registration has to hide it again whenever it
        // reappears, not just the first time.
        QVERIFY(stage.nav->isNavigationBarHidden());
    }
};

// The macro creates the QApplication that widgets need before it runs the slots.
QTEST_MAIN(TestRegister)
#include "tst_register.moc"
