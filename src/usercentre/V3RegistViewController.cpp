/*
 * Builds the registration form and takes it from typing to a stored user id. setviews() lays out
 * and connects the widgets; textChange() trims an edited field and lets applyRule() decide whether
 * the main button responds. goZhuce() checks the form again, adds the head picture's path if there
 * is one, sends the request and on success writes the user id before leaving the screen. m_ticked
 * and m_imgPath carry the tick and the picture from their own handlers to that request. The
 * methods use the fields without a null check, so setviews() must have run first.
 */
#include "V3RegistViewController.h"

#include "AccountForm.h"
#include "HeadPicturePicker.h"
#include "V5xieyiViewController.h"
#include "common/TextLimit.h"
#include "usercentre/core/AccountReply.h"

#include "app/state/DefaultsKeys.h"
#include "app/state/PublicData.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/Toast.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLineEdit>

using platform::Screen;
using platform::ViewHelpers::setUserInteractionEnabled;

V3RegistViewController::V3RegistViewController(QObject *parent)
    : AccountFormViewController(parent)
{
    setObjectName("V3RegistViewController");
}

void V3RegistViewController::setviews()
{
    QWidget *root = layHead(QStringLiteral("注册"));

    m_headView = new platform::ImageView(platform::imageNamed(QStringLiteral("vy_defaultx")), root);
    m_headView->setObjectName("headView");
    m_headView->setGeometry(Screen::rect(126, 70, 68, 68));
    m_headView->setContentMode(platform::ContentMode::ScaleAspectFill);
    // Half the width as radius turns the square into a circle, and clipping cuts off what
    // ScaleAspectFill lets run over the edge.
    m_headView->setCornerRadius(m_headView->width() / 2.0);
    m_headView->setClipsToBounds(true);
    m_headView->setBorder(Screen::w(1), Qt::white);
    setUserInteractionEnabled(m_headView, true);

    // The shade takes over the picture's geometry and so covers it exactly. Created later, it lies
    // above the picture, and the plus button, created later still, lies above both. Alpha 51 of
    // 255 is 20% black.
    auto *shade = new platform::View(root);
    shade->setObjectName("headShade");
    shade->setGeometry(m_headView->geometry());
    shade->setBackgroundColor(QColor(0, 0, 0, 51));
    shade->setCornerRadius(shade->width() / 2.0);
    shade->setClipsToBounds(true);

    auto *plus = new platform::Button(root);
    plus->setObjectName("headButton");
    const int side = qRound(Screen::w(22));
    // QRect::center() rounds down for an even width, hence the + 1. With one pixel per unit the
    // picture covers x 126 to 193 and its centre comes out as 159; 159 - 11 + 1 = 149 puts the
    // middle of the 22-pixel button at 160, the true middle.
    plus->setGeometry(m_headView->geometry().center().x() - side / 2 + 1,
                      m_headView->geometry().center().y() - side / 2 + 1, side, side);
    plus->setBackgroundImage(platform::imageNamed(QStringLiteral("V5jia")));
    connect(plus, &platform::Button::clicked, this, &V3RegistViewController::modifyHeadPic);

    m_TFUserName = AccountForm::framedField(root, 150, QStringLiteral("请输入昵称"),
                                            QStringLiteral("TFUserName"));

    m_TFphone = AccountForm::framedField(root, 212, QStringLiteral("请输入手机号"),
                                         QStringLiteral("TFphone"));
    m_TFphone->setInputMethodHints(Qt::ImhPreferNumbers);
    platform::Button *code = AccountForm::codeButton(root, 212);
    connect(code, &platform::Button::clicked, this, [this, code] { startTime(code); });

    m_TFCode = AccountForm::framedField(root, 274, QStringLiteral("请输入验证码"),
                                        QStringLiteral("TFCode"));

    m_TFPW
        = AccountForm::framedField(root, 336, QStringLiteral("请输入密码"), QStringLiteral("TFPW"));
    m_TFPW->setEchoMode(QLineEdit::Password);

    m_tipMes = AccountForm::tipLine(root, 0, 384, 320, 20);
    m_BtnLogin = AccountForm::mainButton(root, 48, 412, 224, 38, QStringLiteral("注册"),
                                         QStringLiteral("BtnLogin"));
    connect(m_BtnLogin, &platform::Button::clicked, this, &V3RegistViewController::goZhuce);

    m_tick = new platform::Button(root);
    m_tick->setObjectName("xieyiTick");
    m_tick->setGeometry(Screen::rect(70, 460, 10, 10));
    // changeXieyi() reads the current state from this tag, so the tag, the image and the initial
    // m_ticked = true have to agree.
    platform::ViewHelpers::setTag(m_tick, tickedTag);
    m_tick->setBackgroundImage(platform::imageNamed(QStringLiteral("V5gou1")));
    connect(m_tick, &platform::Button::clicked, this, [this] { changeXieyi(m_tick); });

    auto *link = new platform::Button(root);
    link->setObjectName("xieyiLink");
    link->setGeometry(Screen::rect(85, 460, 160, 10));
    link->setTitle(QStringLiteral("已阅读《Velmora用户使用协议》"));
    link->setTitleColor(Qt::white);
    link->setTitleFont(platform::ViewHelpers::systemFont(12));
    connect(link, &platform::Button::clicked, this, &V3RegistViewController::goXieyi);

    // Has to follow the creation of all four fields, since their raw pointers are handed over
    // here.
    watchFields({m_TFUserName.data(), m_TFphone.data(), m_TFCode.data(), m_TFPW.data()});

    m_headPicker = new HeadPicturePicker(this, QStringLiteral("RegistHead"));
    m_headPicker->setPickedHandler(
        [this](const QImage &picture, const QString &path, bool written) {
            if (!written) {
                // Whatever lies at the path is missing or an older picture: nothing is sent
                // with the registration, and the picture shown stays as it was.
                m_imgPath.clear();
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("头像保存失败"), view(), 2.0f);
                return;
            }
            // Reached only once the file is written, so the path kept for goZhuce() belongs to the
            // picture on screen.
            m_headView->setImage(picture);
            m_imgPath = path;
        });
}

bool V3RegistViewController::isComplete() const
{
    // Only lengths count: at least 6 for the password, exactly phoneLimit for the phone number,
    // anything but empty for code and nickname. The tick is not looked at here; applyRule() adds
    // it.
    return m_TFPW->text().size() >= 6 && m_TFphone->text().size() == phoneLimit
        && !m_TFCode->text().isEmpty() && !m_TFUserName->text().isEmpty();
}

// The agreement is part of the rule: the button looks active and responds only with a
// complete form and the tick set.
void V3RegistViewController::applyRule()
{
    const bool enabled = isComplete() && m_ticked;
    AccountForm::setActiveLook(m_BtnLogin, enabled);
    setUserInteractionEnabled(m_BtnLogin, enabled);
}

void V3RegistViewController::textChange(QLineEdit *field)
{
    // Changes count only while the screen is in front, as the phone's observer does.
    if (!isAppearing())
        return;
    // The limits come before applyRule() so that it judges the trimmed text. Code and nickname are
    // not limited here.
    if (field == m_TFphone)
        TextLimit::apply(m_TFphone, phoneLimit);
    else if (field == m_TFPW)
        TextLimit::apply(m_TFPW, passwordLimit);
    applyRule();
}

void V3RegistViewController::startTime(platform::Button *button)
{
    // Read once, so the number kept in PublicData is the one the code was asked for. It is kept
    // only when askCode() returns true.
    const QString phone = m_TFphone->text();
    if (AccountForm::askCode(this, phone, button, &QDVNetworkManager::postCode))
        PublicData::share().tel = phone;
}

// Tests the whole rule again, whatever state the button is in. The bound > 5 equals the >= 6 of
// isComplete(): five characters end at the tip, six pass. A change to one condition has to be made
// in the other too.
void V3RegistViewController::goZhuce()
{
    const QString password = m_TFPW->text();
    const QString phone = m_TFphone->text();
    const QString code = m_TFCode->text();
    const QString nickname = m_TFUserName->text();
    // A form without the agreement ticked never registers; the user is told as for any
    // form that is not ready.
    if (!m_ticked
        || !(password.size() > 5 && phone.size() == phoneLimit && !code.isEmpty()
             && !nickname.isEmpty())) {
        showTip(QStringLiteral("请填写正确数据"));
        return;
    }
    const QVariantMap params {{QStringLiteral("phone_number"), phone},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("nickname"), nickname}};
    // The path is inserted after dataForm() has built the form from the text values, so it does
    // not pass through that call. Without a picture the `file` key is absent.
    QVariantMap dic = QDV::dataForm(params);
    if (!m_imgPath.isEmpty())
        dic.insert(QStringLiteral("file"), m_imgPath);
    platform::Services::analytics().event(QStringLiteral("Regist"));
    // The guard turns null when the controller is destroyed, so a late reply ends at the first
    // check instead of reaching a dead object.
    QPointer<V3RegistViewController> guard(this);
    QDVNetworkManager::share()->zhuce(
        dic,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            // A reply without a user id counts as a failure even when `success` is true; nothing
            // is stored then and the form stays open.
            const QString userId = success ? AccountReply::userId(result) : QString();
            if (userId.isEmpty()) {
                guard->showTip(QStringLiteral("注册失败，请重新注册"));
                return;
            }
            Toast::showTitle(QStringLiteral("1"), QStringLiteral("注册成功"), guard->view(), 2.0f);
            platform::UserDefaults::standard().setObject(userId, QString(DefaultsKeys::vy_userid));
            guard->goBackToOrign();
        },
        this);
}

void V3RegistViewController::resume()
{
    m_tipMes->setHidden(true);
    // The look follows the tick alone, whatever the fields hold. setUserInteractionEnabled() is
    // not called here; applyRule() does that.
    AccountForm::setActiveLook(m_BtnLogin, m_ticked);
}

void V3RegistViewController::changeXieyi(platform::Button *tick)
{
    if (!tick)
        return;
    // The tag decides, not m_ticked: a tag of 100 gives false and becomes 200, and at the next tap
    // 200 gives true and becomes 100 again.
    m_ticked = platform::ViewHelpers::tag(tick) != tickedTag;
    platform::ViewHelpers::setTag(tick, m_ticked ? tickedTag : untickedTag);
    tick->setBackgroundImage(
        platform::imageNamed(m_ticked ? QStringLiteral("V5gou1") : QStringLiteral("V5noGou")));
    // The tick is one half of the button's rule, so the button has to be judged again without
    // waiting for an edit.
    applyRule();
}

void V3RegistViewController::goXieyi()
{
    navigationController()->pushViewController(new V5xieyiViewController, true);
}

void V3RegistViewController::modifyHeadPic()
{
    m_headPicker->modifyHeadPic();
}

bool V3RegistViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only the two lower fields, at 274 and 336 units, move the view. The event is not consumed:
    // the base class still gets it and decides the result.
    if (event->type() == QEvent::FocusIn && (watched == m_TFCode || watched == m_TFPW))
        AccountForm::moveCentre(view(), Screen::w(90), this);
    return AccountFormViewController::eventFilter(watched, event);
}
