/*
 * Collects an account, a payee name, a phone number and a text-message code, and submits the four
 * together with the stored user id. The previous page must call setCodeStr() and setPhoneNum()
 * before the view loads, since setviews() reads them once to fill the form. Edits go through
 * textChange(), which tidies the input, slides the view up for the lower fields and sets the next
 * button; the keyboard's hide notification slides it back. goNext() sends the form, and a good
 * reply pushes V2TXPWSViewController.
 */
#include "V2Yan2ViewController.h"

#include "CodeButton.h"
#include "V2TXPWSViewController.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/AccountMask.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "common/TextLimit.h"
#include "network/QDVNetworkManager.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"

#include <QLineEdit>

using platform::Screen;

V2Yan2ViewController::V2Yan2ViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
    setObjectName("V2Yan2ViewController");
}

// Covers a page that is destroyed while its observer is still registered; the callback captures
// this and must not run afterwards.
V2Yan2ViewController::~V2Yan2ViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void V2Yan2ViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    platform::ViewHelpers::setBackgroundColor(
        view(), Extension::colorWithHexString(QStringLiteral("#f2f2f2")));
    WalletForm::setNav(this, QStringLiteral("身份验证"), [this] { goBack(); });
    setviews();
}

void V2Yan2ViewController::setviews()
{
    QWidget *root = view();
    const QString grey = QStringLiteral("#666666");
    WalletForm::label(root, 15, 10, 320, 20, QStringLiteral("请输入完整的支付宝账号"), grey, 14);
    QWidget *accountRow = WalletForm::whiteRow(root, 0, 40, 320, 50);
    m_zhifubao
        = WalletForm::label(accountRow, 15, 15, 85, 20, QStringLiteral("支付宝账号"), grey, 14);
    m_zhifubao->setObjectName("zhifubao");
    // The known account appears only as a hint made by AccountMask. The field itself starts empty,
    // and the user has to type the account in full.
    m_zhifuStr = WalletForm::field(accountRow, 110, 15, 210, 20, AccountMask::hint(m_codeStr),
                                   QStringLiteral("zhifuStr"));

    WalletForm::label(root, 15, 100, 320, 20, QStringLiteral("请输入完整的支付宝收款人姓名"), grey,
                      14);
    QWidget *nameRow = WalletForm::whiteRow(root, 0, 130, 320, 50);
    WalletForm::label(nameRow, 15, 15, 85, 20, QStringLiteral("支付宝收款人"), grey, 14);
    m_nameField
        = WalletForm::field(nameRow, 110, 15, 210, 20, QStringLiteral("请输入支付宝收款人姓名"),
                            QStringLiteral("nameField"));

    WalletForm::label(root, 15, 190, 320, 20, QStringLiteral("请验证手机号"), grey, 14);
    QWidget *phoneRow = WalletForm::whiteRow(root, 0, 220, 320, 50);
    WalletForm::label(phoneRow, 15, 15, 85, 20, QStringLiteral("发送短信至"), grey, 14);
    m_phoneText
        = WalletForm::field(phoneRow, 110, 15, 120, 20, QString(), QStringLiteral("phoneText"));
    // Filled in by code, so textEdited is not emitted and textChange() does not run; the length is
    // first checked at the user's next edit of a field.
    m_phoneText->setText(m_phoneNum);
    m_phoneText->setInputMethodHints(Qt::ImhPreferNumbers);
    m_codeBtn = CodeButton::make(phoneRow, 220, 9, 72, 32);
    connect(m_codeBtn, &platform::Button::clicked, this, [this] { startTime(m_codeBtn); });

    QWidget *codeRow = WalletForm::whiteRow(root, 0, 271, 320, 50);
    WalletForm::label(codeRow, 15, 15, 85, 20, QStringLiteral("验证码"), grey, 14);
    m_codeText = WalletForm::field(codeRow, 110, 15, 140, 20, QStringLiteral("请输入收到的验证码"),
                                   QStringLiteral("codeText"));
    m_codeText->setInputMethodHints(Qt::ImhPreferNumbers);

    // Colours the typed text grey in these three fields; the name field keeps its default colour.
    for (QLineEdit *field : {m_zhifuStr.data(), m_phoneText.data(), m_codeText.data()}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Extension::colorWithHexString(grey));
        field->setPalette(palette);
    }
    for (QLineEdit *field :
         {m_zhifuStr.data(), m_nameField.data(), m_phoneText.data(), m_codeText.data()})
        connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });

    m_nextBtn
        = WalletForm::formButton(root, 45, 350, 230, 40, QStringLiteral("下一步"),
                                 platform::ViewHelpers::systemFont(16), QStringLiteral("nextBtn"));
    connect(m_nextBtn, &platform::Button::clicked, this, &V2Yan2ViewController::goNext);
}

// Registered on each appearance and removed on each disappearance, so the page holds one observer
// while it shows and does not slide in answer to a keyboard used on another page.
void V2Yan2ViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::Keyboard::didHideNotification,
        [this](const platform::Notification &) { hideKeyboard(); });
}

void V2Yan2ViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void V2Yan2ViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    for (QLineEdit *field : {m_phoneText.data(), m_nameField.data(), m_codeText.data()})
        field->clearFocus();
}

void V2Yan2ViewController::goBack()
{
    navigationController()->popViewController(true);
}

// The target is always measured from the resting top, not from the current position, so repeated
// calls do not add up. With a resting top of 64 and a scale of 1, slideTo(-144) aims at -80 and
// passes -8 halfway; a further call at -80 moves nothing, and slideTo(0) returns to 64.
void V2Yan2ViewController::slideTo(qreal offset)
{
    QPointer<QWidget> target = view();
    // Where the view rests is known only once it is laid out in its stack.
    if (!m_hasRestingTop) {
        // Recorded on the first call, before anything has moved the view; a later reading could
        // take a shifted position for the resting one.
        m_restingTop = target->y();
        m_hasRestingTop = true;
    }
    const int from = target->y();
    const int to = m_restingTop + qRound(Screen::w(offset));
    // The view can be destroyed during the 200 ms of the move, so each step checks the pointer
    // before using it.
    platform::Animation::start(this, moveMs, [target, from, to](qreal t) {
        if (target)
            target->move(0, qRound(from + (to - from) * t));
    });
}

void V2Yan2ViewController::textChange(QLineEdit *field)
{
    if (!isAppearing())
        return;
    if (field == m_phoneText)
        TextLimit::apply(m_phoneText, phoneLimit);
    if (field == m_nameField) {
        // The text is written back only if something was removed, because setText() puts the
        // cursor at the end and would disturb editing in the middle of a name.
        const QString kept = QDV::removeEmoji(m_nameField->text());
        if (kept != m_nameField->text())
            m_nameField->setText(kept);
    }
    // The design moves the view's top from 64 to −80 while these fields are edited.
    if (field == m_phoneText || field == m_codeText)
        slideTo(-144);
    // Evaluated after the clean-up above: a name made only of emoji counts as empty, and a
    // twelve-digit paste has already been cut to the eleven that are required.
    WalletForm::setFormButtonEnabled(m_nextBtn,
                                     !m_nameField->text().isEmpty()
                                         && m_phoneText->text().size() == phoneLimit
                                         && !m_codeText->text().isEmpty());
}

// Also runs if the view was never shifted; slideTo(0) then records the resting top and moves by
// nothing.
void V2Yan2ViewController::hideKeyboard()
{
    slideTo(0);
}

// Uses the number as it stands in the field, which the user may have changed from the one handed
// over by the previous page.
void V2Yan2ViewController::startTime(platform::Button *sender)
{
    CodeButton::ask(this, sender, m_phoneText->text(), &QDVNetworkManager::forgetCode,
                    WalletForm::disabledGrey());
}

// m_busy and the disabled button together keep a second request from starting before the reply.
// Both are undone before the result is examined, so a failed check can be retried with the fields
// as typed, and the form works again when the user returns from the next page.
void V2Yan2ViewController::goNext()
{
    if (m_busy)
        return;
    m_busy = true;
    platform::ViewHelpers::setUserInteractionEnabled(m_nextBtn, false);
    const QVariantMap params {
        {QStringLiteral("user_id"),
         platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid))},
        {QStringLiteral("zhifubao"), m_zhifuStr->text()},
        {QStringLiteral("zhifubao_xingming"), m_nameField->text()},
        {QStringLiteral("phone_number"), m_phoneText->text()},
        {QStringLiteral("code"), m_codeText->text()}};
    QPointer<V2Yan2ViewController> guard(this);
    QDVNetworkManager::share()->forgetAlipayCode(
        QDV::dataForm(params),
        [guard](const QVariant &, bool ok) {
            // The reply can arrive after the page is gone; nothing of it may be touched then.
            if (!guard)
                return;
            guard->m_busy = false;
            platform::ViewHelpers::setUserInteractionEnabled(guard->m_nextBtn, true);
            if (!ok) {
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("验证失败"), guard->view(),
                                 2.0f);
                return;
            }
            guard->navigationController()->pushViewController(new V2TXPWSViewController, true);
        },
        this);
}
