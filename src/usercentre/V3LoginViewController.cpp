/*
 * Runs the sign-in screen: phone number and password, the ways to registration and password reset,
 * and three outside-platform buttons. Both kinds of sign-in meet in signInCompletion(), which
 * stores the user id and uploads the token; the screen closes when that upload succeeds and it is
 * still on top. goLogin() gets there from its own server call, OutsideSignIn through a hook. Edits
 * run textChange(), which matches the login button to formIsValid(), while showTip() and resume()
 * switch the tip line and the button's look for a while. SignInFlight marks a phone sign-in on its
 * way, and goLogin() ignores taps until the mark is released.
 */
#include "V3LoginViewController.h"

#include "AccountForm.h"
#include "OutsideSignIn.h"
#include "V3ForgetViewController.h"
#include "V3RegistViewController.h"
#include "usercentre/core/AccountReply.h"
#include "usercentre/core/SignInFlight.h"

#include "app/KWshare.h"
#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "network/ReplyRule.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QLineEdit>

using platform::Screen;

V3LoginViewController::V3LoginViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
}

V3LoginViewController::~V3LoginViewController() = default;

void V3LoginViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    view()->setObjectName("V3LoginView");
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
    setviews();
}

QLineEdit *V3LoginViewController::makeField(const QRect &frame, const QString &placeholder)
{
    // The view is the field's parent, so Qt deletes the field along with it.
    auto *field = new QLineEdit(view());
    field->setGeometry(frame);
    field->setPlaceholderText(placeholder);
    field->setFrame(false);
    field->setFont(platform::ViewHelpers::systemFont(14));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; color: white; border: none; }"));
    // The palette adds the placeholder and selection colours, which the style sheet does not set.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, Qt::white);
    palette.setColor(QPalette::Highlight, Qt::white);
    field->setPalette(palette);
    // textEdited reports the user's edits and not setText(), so the cut made in textChange() does
    // not call textChange() again.
    connect(field, &QLineEdit::textEdited, this, [this, field] {
        if (m_observing)
            textChange(field);
    });
    return field;
}

platform::Button *V3LoginViewController::makeTextButton(const QRect &frame, const QString &title,
                                                        qreal fontSize)
{
    auto *button = new platform::Button(frame, view());
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    button->setTitleFont(platform::ViewHelpers::systemFont(fontSize));
    return button;
}

void V3LoginViewController::setviews()
{
    QWidget *root = view();
    // Created first, so that everything added later lies above the picture.
    auto *background = new platform::ImageView(platform::imageNamed("log"), root);
    background->setObjectName("background");
    background->setGeometry(root->rect());

    auto *title = new platform::Label(Screen::rect(140, 30, 40, 20), root);
    title->setObjectName("titleLab");
    title->setText(QStringLiteral("登录"));
    title->setTextColor(Qt::white);
    title->setFontSize(18);
    title->setAlignment(Qt::AlignCenter);

    registerBtn = makeTextButton(Screen::rect(270, 30, 40, 20), QStringLiteral("注册"), 16);
    registerBtn->setObjectName("registerBtn");

    platform::Button *back = AccountForm::backButton(root);
    back->setObjectName("backBtn");
    connect(back, &platform::Button::clicked, this, [this] { goBack(); });

    AccountForm::fieldFrame(root, 48, 128, 224, 38)->setObjectName("phoneFrame");
    TFphone = makeField(Screen::rect(65, 128, 128, 38), QStringLiteral("请输入手机号"));
    TFphone->setObjectName("TFphone");
    TFphone->setInputMethodHints(Qt::ImhPreferNumbers);

    AccountForm::fieldFrame(root, 48, 190, 224, 38)->setObjectName("passwordFrame");
    // The field sits 17 units inside its frame on both sides: it starts at 48 + 17 = 65 and ends
    // at 65 + 190 = 255, while the frame ends at 48 + 224 = 272.
    TFPW = makeField(Screen::rect(65, 190, 190, 38), QStringLiteral("请输入密码"));
    TFPW->setObjectName("TFPW");
    TFPW->setEchoMode(QLineEdit::Password);

    tipMes = AccountForm::tipLine(root, 0, 238, 320, 20);
    BtnLogin = AccountForm::mainButton(root, 48, 270, 224, 38, QStringLiteral("登录"),
                                       QStringLiteral("BtnLogin"));
    connect(BtnLogin, &platform::Button::clicked, this, [this] { goLogin(); });

    forgetBtn = makeTextButton(Screen::rect(0, 318, 320, 20), QStringLiteral("忘记密码?"), 12);
    forgetBtn->setObjectName("forgetBtn");

    // The platform buttons keep their places; one that is not offered leaves its gap.
    wechatBtn = new platform::Button(Screen::rect(67, 376, 35, 35), root);
    wechatBtn->setObjectName("wechatBtn");
    wechatBtn->setBackgroundImage(platform::imageNamed("wechat"));
    // Decided once, when the view is built. OutsideSignIn asks the share service again at the tap,
    // so a visible button can still do nothing.
    wechatBtn->setHidden(!KWshare::share().isWxInstall());
    // The buttons stand 76 units apart, at 67, 143 and 219. This one has no installation test and
    // is shown in every case.
    sinaBtn = new platform::Button(Screen::rect(143, 376, 35, 35), root);
    sinaBtn->setObjectName("sinaBtn");
    sinaBtn->setBackgroundImage(platform::imageNamed("sina"));
    qqBtn = new platform::Button(Screen::rect(219, 376, 35, 35), root);
    qqBtn->setObjectName("qqBtn");
    qqBtn->setBackgroundImage(platform::imageNamed("QQ"));
    qqBtn->setHidden(!KWshare::share().isQQInstall());

    // Registration, password reset and the outside platforms.
    connect(registerBtn, &platform::Button::clicked, this, [this] {
        navigationController()->pushViewController(new V3RegistViewController, true);
    });
    connect(forgetBtn, &platform::Button::clicked, this, [this] {
        navigationController()->pushViewController(new V3ForgetViewController, true);
    });
    // The braces fill Hooks in its declaration order: endEditing, showTip, signedIn. The new
    // object has this screen as its parent and is deleted with it, so the lambdas can hold a plain
    // `this`.
    auto *outside = new OutsideSignIn(this,
                                      {[this] { platform::Keyboard::endEditing(view()); },
                                       [this](const QString &tip) { showTip(tip); },
                                       [this](const QVariantMap &reply) {
                                           // The returned bool can be dropped, because
                                           // OutsideSignIn calls this hook only after it has found
                                           // a usable id and written it into `info`.
                                           signInCompletion(reply);
                                       }});
    connect(wechatBtn, &platform::Button::clicked, outside, &OutsideSignIn::weixin);
    connect(sinaBtn, &platform::Button::clicked, outside, &OutsideSignIn::sina);
    connect(qqBtn, &platform::Button::clicked, outside, &OutsideSignIn::qq);
}

void V3LoginViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    // The screen draws its own title and back button, so the navigation bar is hidden while it is
    // in front; viewWillDisappear() brings the bar back for the next screen.
    navigationController()->setNavigationBarHidden(true, animated);
    m_observing = true;
}

void V3LoginViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    navigationController()->setNavigationBarHidden(false, animated);
    // Edits are ignored from here until the screen appears again.
    m_observing = false;
}

void V3LoginViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    // Either field may hold the focus, so both are asked to give it up.
    platform::Keyboard::resignFirstResponder(TFphone);
    platform::Keyboard::resignFirstResponder(TFPW);
}

QString V3LoginViewController::cutTo(const QString &text, int limit)
{
    if (text.size() <= limit)
        return text;
    // With a limit of 3, "ab" followed by an emoji outside the basic plane is four code units
    // long. The unit at index 2 is the emoji's first half, so `end` drops to 2 and "ab" is
    // returned.
    int end = limit;
    // Half a surrogate pair is no character; keep the pair whole by cutting before it.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

void V3LoginViewController::textChange(QLineEdit *field)
{
    // Only a text that is too long is set again, because setText() moves the cursor to the end and
    // would disturb typing in the middle.
    if (field == TFphone && TFphone->text().size() > kPhoneLength)
        TFphone->setText(cutTo(TFphone->text(), kPhoneLength));
    if (field == TFPW && TFPW->text().size() > kPasswordMax)
        TFPW->setText(cutTo(TFPW->text(), kPasswordMax));
    // Tested after the cuts, since validity depends on the lengths: one digit too many is cut off
    // again and the number stays valid.
    const bool valid = formIsValid();
    AccountForm::setActiveLook(BtnLogin, valid);
    platform::ViewHelpers::setUserInteractionEnabled(BtnLogin, valid);
}

bool V3LoginViewController::formIsValid() const
{
    // Only lengths are compared. The phone number must match its length exactly; the password has
    // just its lower bound here, the upper one being kept by textChange().
    return TFPW->text().size() >= kPasswordMin && TFphone->text().size() == kPhoneLength;
}

void V3LoginViewController::goLogin()
{
    // A tap while this screen's sign-in is on its way does nothing.
    if (SignInFlight::inFlight(this))
        return;
    // Logged before the form is checked, so the event also counts taps with an incomplete form.
    platform::Services::analytics().event("LogPhone");
    // resume() gives the button its active look without looking at the fields, so the values are
    // tested again before anything is sent.
    if (!formIsValid()) {
        showTip(QStringLiteral("请填写正确信息"));
        return;
    }
    const QVariantMap params {
        {"phone_number", TFphone->text()}, {"password", TFPW->text()}, {"is_ios", "1"}};
    SignInFlight::begin(this);
    // Noted before the call goes out; by the time the answer comes, the current user may be a
    // different one.
    const QString sentUserId = SignInFlight::currentUserId();
    QDVNetworkManager::share()->phoneLog(
        QDV::dataForm(params),
        [this, sentUserId](const QVariant &result, bool success) {
            // Released first, whatever the outcome, so the user can try again after a failure.
            SignInFlight::end(this);
            // A successful call is not enough: signInCompletion() returns false for a reply
            // without a usable id. That case goes on below like a refused sign-in and gets the
            // message about a wrong account or password.
            if (success && signInCompletion(result))
                return;
            SignInFlight::signOutAfterFailure(sentUserId);
            // A reply that never came says nothing about the account: the user is told the
            // connection failed, not that the password is wrong.
            const bool transport = !success && result.toString() == ReplyRule::timeoutText();
            showTip(transport ? ReplyRule::timeoutText()
                              : QStringLiteral("输入账号或密码不正确，请重新尝试"));
        },
        this);
}

void V3LoginViewController::showTip(const QString &text)
{
    tipMes->setText(text);
    tipMes->show();
    // The button looks inactive for as long as the tip is up; resume() ends both.
    AccountForm::setActiveLook(BtnLogin, false);
    // Bound to this screen: a screen that is gone by then is not touched.
    platform::Timer::singleShot(kTipMs, this, [this] { resume(); });
}

void V3LoginViewController::resume()
{
    tipMes->hide();
    AccountForm::setActiveLook(BtnLogin, true);
}

void V3LoginViewController::goBack()
{
    navigationController()->popViewController(true);
}

// A reply that is not a map becomes an empty one, so it is treated like a reply without `info`.
QString V3LoginViewController::userIdFromReply(const QVariant &reply)
{
    // The same rule as registration and password reset: a usable id or none.
    return AccountReply::userId(reply.toMap().value(QStringLiteral("info")));
}

bool V3LoginViewController::signInCompletion(const QVariant &reply)
{
    const QString userId = userIdFromReply(reply);
    // Nothing has been stored or sent at this point, so the caller can treat the reply as a
    // failure.
    if (userId.isEmpty())
        return false;
    platform::UserDefaults::standard().setObject(userId, DefaultsKeys::vy_userid);
    PublicData &state = PublicData::share();
    if (state.tokenid.isEmpty())
        state.tokenid = QStringLiteral("1");
    const QVariantMap params {{"user_id", userId}, {"token", state.tokenid}, {"is_ios", "1"}};
    QDVNetworkManager::share()->putToken(
        QDV::dataForm(params),
        [this](const QVariant &, bool success) {
            // After a failed upload the screen stays open, while the user id stored above is kept.
            if (!success)
                return;
            qDebug().noquote() << QStringLiteral("token上传成功");
            // Only this screen is closed: never a screen the user opened over it, and a
            // second sign-in answer finds it gone.
            if (navigationController()->topViewController() == this)
                goBack();
        },
        this);
    // The result speaks for the stored id and not for the upload, whose outcome only decides
    // whether the screen closes.
    return true;
}
