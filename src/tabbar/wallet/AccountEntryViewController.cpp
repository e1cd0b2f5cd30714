/*
 * Runs the form that binds a payment account: three text rows and a confirm button, laid out from
 * the Differences given at construction. viewDidLoad() builds the views through setviews(); after
 * that edits go to textChange(), clear presses to goClear() and the confirm press to goQue().
 * goQue() checks the account, sends it with the name and, on success, hands both to bound() in the
 * subclass. The rows, m_clears and the field lists below share the order phone, phone1, phone2,
 * and an index in one is used in the others.
 */
#include "AccountEntryViewController.h"

#include "StepHeader.h"
#include "WalletForm.h"
#include "tabbar/wallet/core/PayeeAccount.h"

#include "app/state/DefaultsKeys.h"
#include "common/Extension.h"
#include "common/QDV.h"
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

AccountEntryViewController::AccountEntryViewController(const Differences &differences,
                                                       QObject *parent)
    : RootViewController(parent)
    , m_differences(differences)
{
    setHidesTabBar(true);
    setObjectName(differences.objectName);
}

void AccountEntryViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    if (m_differences.stepHeader) {
        platform::ViewHelpers::setBackgroundColor(
            view(), Extension::colorWithHexString(QStringLiteral("#f2f2f2")));
    } else {
        // The named colour the design reads is never stored, so it comes out clear.
        const QVariantMap colours = platform::UserDefaults::standard().dictionaryForKey(
            QString(DefaultsKeys::kAllColorDict));
        platform::ViewHelpers::setBackgroundColor(
            view(),
            Extension::colorWithHexString(QDV::textValue(colours.value(QStringLiteral("Color3")))));
    }
    WalletForm::setNav(this, m_differences.title, [this] { goBack(); });
    setviews();
}

// Builds one line of the form: a white strip, its field and a clear button. The button is appended
// to m_clears, so its position there equals `index` only while setviews() calls this for 0, 1, 2
// in that order.
QLineEdit *AccountEntryViewController::row(int index, const QString &placeholder,
                                           const QString &name)
{
    // Rows are 50 high at a step of 51, which leaves a gap of 1: with a rowTop of 100 they start
    // at 100, 151 and 202.
    QWidget *line = WalletForm::whiteRow(view(), 0, m_differences.rowTop + 51 * index, 320, 50);
    QLineEdit *field = WalletForm::field(line, 15, 5, 290, 40, placeholder, name);
    QPalette palette = field->palette();
    if (m_differences.greyFields)
        palette.setColor(QPalette::Text, Extension::colorWithHexString(QStringLiteral("#666666")));
    field->setPalette(palette);
    auto *clear = new platform::Button(Screen::rect(270, 18, 14, 14), line);
    clear->setObjectName(QStringLiteral("clear%1").arg(index + 1));
    clear->setBackgroundImage(platform::imageNamed(QStringLiteral("TXx")));
    clear->setHidden(true);
    connect(clear, &platform::Button::clicked, this, [this, clear] { goClear(clear); });
    m_clears.append(clear);
    // textEdited fires for typing but not for setText(), so the setText() calls in textChange()
    // and goClear() do not come back here.
    connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });
    return field;
}

void AccountEntryViewController::setviews()
{
    if (m_differences.stepHeader)
        StepHeader::build(view(), 2);
    m_phone = row(0, QStringLiteral("请输入支付宝账号"), QStringLiteral("phone"));
    m_phone1 = row(1, QStringLiteral("请再次输入支付宝账号"), QStringLiteral("phone1"));
    m_phone2 = row(2, QStringLiteral("请输入支付宝收款人姓名（非昵称）"), QStringLiteral("phone2"));
    // The hint only suggests a numeric keyboard; letters can still be typed.
    m_phone->setInputMethodHints(Qt::ImhPreferNumbers);
    m_phone1->setInputMethodHints(Qt::ImhPreferNumbers);

    m_nextBtn = WalletForm::formButton(view(), 45, m_differences.buttonTop, 230, 40,
                                       QStringLiteral("确定"), WalletForm::cjkFont(14),
                                       QStringLiteral("nextBtn"));
    connect(m_nextBtn, &platform::Button::clicked, this, &AccountEntryViewController::goQue);

    // An area for placing toasts, passed to Toast as their parent view. It is created last and so
    // lies over the form, and without interaction switched off it would take the touches meant for
    // the rows.
    auto *xx = new platform::View(Screen::rect(0, 0, 320, m_differences.toastHeight), view());
    xx->setObjectName("xx");
    platform::ViewHelpers::setUserInteractionEnabled(xx, false);
    m_xx = xx;
}

void AccountEntryViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    for (QLineEdit *field : {m_phone.data(), m_phone1.data(), m_phone2.data()})
        field->clearFocus();
}

void AccountEntryViewController::goBack()
{
    // The first case returns to a fixed position in the navigation stack however many screens lie
    // above it; the second goes back by one.
    if (m_differences.backToAccountChoice)
        WalletForm::popToPosition(this, WalletForm::accountChoicePosition);
    else
        navigationController()->popViewController(true);
}

void AccountEntryViewController::textChange(QLineEdit *field)
{
    if (!isAppearing())
        return;
    if (field == m_phone2) {
        // The name is written back only when something was removed, because setText() moves the
        // cursor to the end and would disturb ordinary typing in the middle.
        const QString kept = QDV::removeEmoji(m_phone2->text());
        if (kept != m_phone2->text())
            m_phone2->setText(kept);
    }
    const QList<QLineEdit *> fields {m_phone.data(), m_phone1.data(), m_phone2.data()};
    const int index = int(fields.indexOf(field));
    if (index >= 0)
        m_clears.at(index)->setHidden(field->text().isEmpty());
    // Testing phone1 for text covers phone as well, since the two must be equal. "138" and "138"
    // with a name enable the button; "138" and "1380", or a missing name, disable it.
    WalletForm::setFormButtonEnabled(m_nextBtn,
                                     !m_phone1->text().isEmpty()
                                         && m_phone->text() == m_phone1->text()
                                         && !m_phone2->text().isEmpty());
}

void AccountEntryViewController::goClear(platform::Button *sender)
{
    const int index = int(m_clears.indexOf(sender));
    if (index < 0)
        return;
    sender->setHidden(true);
    const QList<QLineEdit *> fields {m_phone.data(), m_phone1.data(), m_phone2.data()};
    fields.at(index)->setText(QString());
    // No need to compare again: with any one of the three fields empty, the condition in
    // textChange() cannot hold. It has to be done here because setText() does not trigger
    // textChange().
    WalletForm::setFormButtonEnabled(m_nextBtn, false);
}

void AccountEntryViewController::goQue()
{
    // One request at a time: a call made while a reply is pending is dropped, even if it does not
    // come from the button.
    if (m_busy)
        return;
    const QString account = m_phone->text();
    // Checking the first field is enough, as the button is enabled only when both account fields
    // match. A refusal returns before m_busy is set, so the user can correct the text and press
    // again.
    if (!PayeeAccount::isAccepted(account)) {
        Toast::showTitle(QStringLiteral("3"), QStringLiteral("请输入正确支付宝账号"), m_xx, 2.0f);
        return;
    }
    m_busy = true;
    platform::ViewHelpers::setUserInteractionEnabled(m_nextBtn, false);
    // The fields stay editable during the request, so the name and account are copied now and
    // captured by value for the reply.
    const QString name = m_phone2->text();
    const QVariantMap params {
        {QStringLiteral("user_id"),
         platform::UserDefaults::standard().stringForKey(QString(DefaultsKeys::vy_userid))},
        {QStringLiteral("zhifubao"), account},
        {QStringLiteral("zhifubao_xingming"), name}};
    // The reply may arrive after the screen is gone; the guard is then null and the callback
    // touches nothing.
    QPointer<AccountEntryViewController> guard(this);
    QDVNetworkManager::share()->bindAlipay(
        QDV::dataForm(params),
        [guard, account, name](const QVariant &, bool ok) {
            if (!guard)
                return;
            // Released before the result is looked at, so a failed binding can be tried again with
            // the text still in place.
            guard->m_busy = false;
            platform::ViewHelpers::setUserInteractionEnabled(guard->m_nextBtn, true);
            if (!ok) {
                // Both screens say so: the first binding would otherwise fail in silence.
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("添加失败"), guard->m_xx,
                                 2.0f);
                return;
            }
            // Comes last, when the form is usable again, because the subclass may leave the screen
            // from here.
            guard->bound(account, name);
        },
        this);
}
