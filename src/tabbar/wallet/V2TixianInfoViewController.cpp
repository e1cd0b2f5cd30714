/*
 * Builds a form for a phone number and a text-message code, then sends both with the stored user
 * id to the server. viewDidLoad() draws the form and wires its signals; after that, user edits run
 * through textChange(), which decides whether the next button can be used. The code button
 * requests a message for the number currently typed, and goNext() submits the pair. A good reply
 * pushes V2TixianInfo2ViewController, so this page stays beneath it in the stack; a bad one shows
 * a toast and leaves the typed text in place.
 */
#include "V2TixianInfoViewController.h"

#include "CodeButton.h"
#include "StepHeader.h"
#include "V2TixianInfo2ViewController.h"
#include "WalletForm.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "common/TextLimit.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QLineEdit>

using platform::Screen;

V2TixianInfoViewController::V2TixianInfoViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2TixianInfoViewController");
}

void V2TixianInfoViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    WalletForm::setNav(this, QStringLiteral("填写信息"), [this] { goBack(); });
    setviews();
}

void V2TixianInfoViewController::setviews()
{
    QWidget *root = view();
    platform::ViewHelpers::setBackgroundColor(
        root, Extension::colorWithHexString(QStringLiteral("#f2f2f2")));
    StepHeader::build(root, 1);

    QWidget *phoneRow = WalletForm::whiteRow(root, 0, 50, 320, 50);
    m_phone = WalletForm::field(phoneRow, 15, 5, 290, 40, QStringLiteral("请输入您的手机号"),
                                QStringLiteral("phone"));
    // Only a hint for the on-screen keyboard; it does not restrict what the field accepts.
    m_phone->setInputMethodHints(Qt::ImhPreferNumbers);
    // The field covers x 15 to 305 of the row and this button 270 to 284. Being created later, it
    // stacks above the field and receives the press.
    m_clear1 = new platform::Button(Screen::rect(270, 18, 14, 14), phoneRow);
    m_clear1->setObjectName("clear1");
    m_clear1->setBackgroundImage(platform::imageNamed(QStringLiteral("TXx")));
    m_clear1->setHidden(true);
    connect(m_clear1, &platform::Button::clicked, this, [this] { goClear(m_clear1); });

    QWidget *codeRow = WalletForm::whiteRow(root, 0, 101, 320, 50);
    m_phone1 = WalletForm::field(codeRow, 15, 5, 290, 40, QStringLiteral("请输入验证码"),
                                 QStringLiteral("phone1"));
    m_phone1->setInputMethodHints(Qt::ImhPreferNumbers);
    m_codeBtn = CodeButton::make(codeRow, 220, 9, 72, 32);
    // The code button (x 220 to 292) lies over the field too, so it has to be on top to be
    // pressed.
    m_codeBtn->raise();
    connect(m_codeBtn, &platform::Button::clicked, this, [this] { startTime(m_codeBtn); });

    m_nextBtn
        = WalletForm::formButton(root, 45, 200, 230, 40, QStringLiteral("下一步"),
                                 platform::ViewHelpers::systemFont(16), QStringLiteral("nextBtn"));
    connect(m_nextBtn, &platform::Button::clicked, this, &V2TixianInfoViewController::goNext);

    // textEdited reports the user's own edits, not setText(). So the cut made in textChange() does
    // not call it again, and goClear() has to update the next button itself.
    for (QLineEdit *field : {m_phone.data(), m_phone1.data()})
        connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });
}

void V2TixianInfoViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    m_phone->clearFocus();
    m_phone1->clearFocus();
}

void V2TixianInfoViewController::goBack()
{
    navigationController()->popViewController(true);
}

void V2TixianInfoViewController::textChange(QLineEdit *field)
{
    if (!isAppearing())
        return;
    if (field == m_phone) {
        m_clear1->setHidden(m_phone->text().isEmpty());
        // The cut replaces the text, so a paste of 15 digits keeps its first 11.
        TextLimit::apply(m_phone, phoneLimit);
    }
    // Tested after the cut, so an overlong paste counts as a complete number. Ten digits with a
    // code leave the button off; eleven with a code turn it on.
    WalletForm::setFormButtonEnabled(
        m_nextBtn, !m_phone1->text().isEmpty() && m_phone->text().size() == phoneLimit);
}

// Emptying the field emits no textEdited, so the steps textChange() would take for an empty number
// are done here: the clear button is hidden and the next button is disabled. The code field keeps
// its text.
void V2TixianInfoViewController::goClear(platform::Button *sender)
{
    if (!sender)
        return;
    sender->setHidden(true);
    if (sender == m_clear1)
        m_phone->setText(QString());
    WalletForm::setFormButtonEnabled(m_nextBtn, false);
}

void V2TixianInfoViewController::startTime(platform::Button *sender)
{
    CodeButton::ask(this, sender, m_phone->text(), &QDVNetworkManager::getPhoneCode,
                    Extension::colorWithHexString(QStringLiteral("#333333")));
}

void V2TixianInfoViewController::setBusy(bool busy)
{
    m_busy = busy;
    platform::ViewHelpers::setUserInteractionEnabled(m_nextBtn, !busy);
}

// One check runs at a time: m_busy turns away a second call until the reply arrives, even one that
// does not come from the button.
void V2TixianInfoViewController::goNext()
{
    if (m_busy)
        return;
    setBusy(true);
    const QVariantMap params {
        {QStringLiteral("user_id"),
         platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid))},
        {QStringLiteral("phone_number"), m_phone->text()},
        {QStringLiteral("code"), m_phone1->text()}};
    // The page may be destroyed before the reply comes; the guard then reads null and the reply is
    // dropped.
    QPointer<V2TixianInfoViewController> guard(this);
    QDVNetworkManager::share()->yanzhengshouji(
        QDV::dataForm(params),
        [guard](const QVariant &, bool ok) {
            if (!guard)
                return;
            // Released before the result is looked at, so the user can retry after a failure and
            // can also submit again after coming back from the next page.
            guard->setBusy(false);
            if (!ok) {
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("验证失败"), guard->view(),
                                 2.0f);
                return;
            }
            guard->navigationController()->pushViewController(new V2TixianInfo2ViewController,
                                                              true);
        },
        this);
}
