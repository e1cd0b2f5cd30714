/*
 * Builds the password-reset form, keeps its main button in step with the fields and sends the
 * reset. setviews() creates the four fields and hands them to watchFields(); textChange() cuts
 * overlong text and enables the button once the form looks complete. goResume() then checks the
 * values more strictly, makes the server call and stores the returned user id before it leaves the
 * screen. Failed checks and failed calls end in showTip(), and resume() hides the tip line and
 * gives the button its active look again.
 */
#include "V3ForgetViewController.h"

#include "AccountForm.h"
#include "common/TextLimit.h"
#include "usercentre/core/AccountReply.h"

#include "app/state/DefaultsKeys.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QEvent>
#include <QLineEdit>

using platform::Screen;
using platform::ViewHelpers::setUserInteractionEnabled;

V3ForgetViewController::V3ForgetViewController(QObject *parent)
    : AccountFormViewController(parent)
{
    setObjectName("V3ForgetViewController");
}

void V3ForgetViewController::setviews()
{
    QWidget *root = layHead(QStringLiteral("修改密码"));

    m_TFphone = AccountForm::framedField(root, 127, QStringLiteral("请输入手机号"),
                                         QStringLiteral("TFphone"));
    // This is a hint to the on-screen keyboard and does not restrict what can be entered.
    m_TFphone->setInputMethodHints(Qt::ImhPreferNumbers);
    platform::Button *code = AccountForm::codeButton(root, 127);
    connect(code, &platform::Button::clicked, this, [this, code] { startTime(code); });

    m_TFCode = AccountForm::framedField(root, 189, QStringLiteral("请输入验证码"),
                                        QStringLiteral("TFCode"));

    m_TFPW = AccountForm::framedField(root, 251, QStringLiteral("请输入新的密码"),
                                      QStringLiteral("TFPW"));
    m_TFPW->setEchoMode(QLineEdit::Password);

    m_TFREPW = AccountForm::framedField(root, 313, QStringLiteral("请再次输入新的密码"),
                                        QStringLiteral("TFREPW"));
    m_TFREPW->setEchoMode(QLineEdit::Password);

    m_tipMes = AccountForm::tipLine(root, 0, 365, 320, 20);
    m_BtnLogin = AccountForm::mainButton(root, 48, 399, 224, 38, QStringLiteral("完成"),
                                         QStringLiteral("BtnLogin"));
    connect(m_BtnLogin, &platform::Button::clicked, this, &V3ForgetViewController::goResume);

    // Comes last because textChange() reads all four fields and the button, which must exist
    // before edits are watched.
    watchFields({m_TFphone.data(), m_TFCode.data(), m_TFPW.data(), m_TFREPW.data()});
}

void V3ForgetViewController::textChange(QLineEdit *field)
{
    // Changes count only while the screen is in front, as the phone's observer does.
    if (!isAppearing())
        return;
    // The code field has no limit here, but an edit to it still counts for the completeness test
    // below.
    if (field == m_TFphone)
        TextLimit::apply(m_TFphone, phoneLimit);
    else if (field == m_TFPW)
        TextLimit::apply(m_TFPW, passwordLimit);
    else if (field == m_TFREPW)
        TextLimit::apply(m_TFREPW, passwordLimit);
    // Tested after the cuts, so the lengths are those of the shortened texts. Any non-empty
    // passwords are enough to enable the button; their minimum length is left to goResume().
    const bool complete = m_TFphone->text().size() == phoneLimit && !m_TFPW->text().isEmpty()
        && !m_TFREPW->text().isEmpty() && !m_TFCode->text().isEmpty();
    AccountForm::setActiveLook(m_BtnLogin, complete);
    setUserInteractionEnabled(m_BtnLogin, complete);
}

void V3ForgetViewController::startTime(platform::Button *button)
{
    AccountForm::askCode(this, m_TFphone->text(), button, &QDVNetworkManager::yanCode);
}

void V3ForgetViewController::goResume()
{
    const QString password = m_TFPW->text();
    const QString repeat = m_TFREPW->text();
    const QString phone = m_TFphone->text();
    const QString code = m_TFCode->text();
    // "> 5" and ">= 6" accept the same lengths, so both passwords need six characters. One of five
    // enables the button in textChange() but is turned away here.
    if (!(password.size() > 5 && repeat.size() >= 6 && phone.size() == phoneLimit
          && !code.isEmpty())) {
        showTip(QStringLiteral("请填写正确信息"));
        return;
    }
    // Reached only with two passwords of sufficient length, so the user hears about a mismatch
    // after the basic checks have passed.
    if (repeat != password) {
        showTip(QStringLiteral("两次密码不一致"));
        return;
    }
    const QVariantMap params {{QStringLiteral("phone_number"), phone},
                              {QStringLiteral("password"), password},
                              {QStringLiteral("code"), code}};
    const QVariantMap dic = QDV::dataForm(params);
    QPointer<V3ForgetViewController> guard(this);
    QDVNetworkManager::share()->wangjiMima(
        dic,
        [guard](const QVariant &result, bool success) {
            if (!guard)
                return;
            // The id is looked up in the reply itself, whereas the sign-in screen looks in the
            // reply's `info`. A failed call and a reply without a usable id share the exit below.
            const QString userId = success ? AccountReply::userId(result) : QString();
            if (userId.isEmpty()) {
                guard->showTip(QStringLiteral("修改密码失败，请重新修改"));
                return;
            }
            // Stored before leaving, so the screen that comes to the front can already read the
            // new id.
            platform::UserDefaults::standard().setObject(userId, QString(DefaultsKeys::vy_userid));
            guard->goBackToOrign();
        },
        this);
}

void V3ForgetViewController::resume()
{
    m_tipMes->setHidden(true);
    AccountForm::setActiveLook(m_BtnLogin, true);
}

bool V3ForgetViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The two password fields shift the view when they get the focus: the new centre is 251 - 40 =
    // 211 design units for the first and 313 - 40 = 273 for the second.
    if (event->type() == QEvent::FocusIn && (watched == m_TFPW || watched == m_TFREPW)) {
        // The field's top edge, less 40 units, becomes the view's centre.
        const qreal top = watched == m_TFPW ? Screen::w(251) : Screen::w(313);
        AccountForm::moveCentre(view(), top - Screen::w(40), this);
    }
    // The event is still handed to the base class, so the move does not swallow the focus change.
    return AccountFormViewController::eventFilter(watched, event);
}
