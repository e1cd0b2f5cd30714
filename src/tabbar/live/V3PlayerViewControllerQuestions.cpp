// The live tab's questions and replies: the two bottom bars, the sign-in gate, the reply
// target chosen by a row tap and the text question.
#include "V3PlayerViewController.h"

#include "common/CurrentUser.h"
#include "common/QDVText.h"
#include "common/QDVWire.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/QuestionCommentBar.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlaceholderTextView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"
#include "tabbar/content/core/QuestionPost.h"
#include "usercentre/V3LoginViewController.h"

#include <QPointer>

void V3PlayerViewController::createKeyboard()
{
    m_bar = new QuestionCommentBar(view(), QuestionCommentBar::Look::live());
    m_bar->barView->hide();
    m_bar->shouldBeginEditing = [this] {
        return textViewShouldBeginEditing();
    };
    m_bar->shouldChange = [this](int) {
        if (!CurrentUser::isGuest())
            return true;
        pushLogin();
        return false;
    };
    m_bar->onSend = [this] {
        sendText();
    };
}

void V3PlayerViewController::change(int tag)
{
    if (m_bar)
        m_bar->change(tag);
}

void V3PlayerViewController::pushLogin()
{
    // A screen that has left its stack opens nothing.
    if (platform::NavigationController *nav = navigationController())
        nav->pushViewController(new V3LoginViewController, true);
}

bool V3PlayerViewController::textViewShouldBeginEditing()
{
    if (CurrentUser::isGuest()) {
        pushLogin();
        return false;
    }
    return true;
}

void V3PlayerViewController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                     const platform::IndexPath &path)
{
    // The host card and the guest replies take no reply.
    if (tableView != m_tabV || !m_bar)
        return;
    const PagedList::Row row = m_questions.row(path.row);
    if (!row)
        return;
    if (!m_bar->replyTo(*row, view(), &m_return_id, &m_return_user_id))
        return;
    // Taking the focus runs the sign-in gate.
    m_bar->speakInput->setFocus(Qt::OtherFocusReason);
}

void V3PlayerViewController::sendText()
{
    if (!m_bar)
        return;
    const QString text = m_bar->text();
    if (text.isEmpty())
        return;
    // A row tap fills the box for a guest too; a guest signs in before anything is posted,
    // and the text and the target stay for afterwards.
    if (CurrentUser::isGuest()) {
        pushLogin();
        return;
    }
    const QVariantMap body = QuestionPost::bodyLeavingUnset(
        CurrentUser::userId(), text, QStringLiteral(""), m_return_id, m_return_user_id,
        QStringLiteral("1"), m_demand_id);
    QPointer<V3PlayerViewController> guard(this);
    QDVNetworkManager::share()->V3postQuestion(
        QDV::dataForm(body),
        [guard](const QVariant &, bool success) {
            // A failure leaves the text in the box to be sent again.
            if (guard && success)
                guard->questionSent();
        },
        this);
}

void V3PlayerViewController::questionSent()
{
    Toast::showTitle(QStringLiteral("1"), QStringLiteral("发送成功"), view(), 2.0f);
    platform::Keyboard::resignFirstResponder(m_bar->speakInput);
    // Through the change handler, so the grown bar shrinks with its text.
    m_bar->speakInput->setPlainText(QString());
    // Both lists start again from page 1; a reply of an older load is dropped, so no page is
    // appended twice.
    loadList(List::Questions, m_questions.reload());
    if (!m_JBTable->isHidden())
        loadList(List::GuestReplies, m_guestReplies.reload());
}

void V3PlayerViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    if (m_bar)
        platform::Keyboard::resignFirstResponder(m_bar->speakInput);
}
