/*
 * Drives the life of an account form whose content a subclass supplies. Loading the view calls
 * setviews, where the subclass can use layHead and watchFields; from then on the user's edits
 * arrive in textChange, and a tip ends in resume. The subclass has to set m_tipMes before showTip
 * is called, and the screen has to be in a navigation stack, since the bar and the way back go
 * through it.
 */
#include "AccountFormViewController.h"

#include "platform/core/Clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"

#include <QLineEdit>

AccountFormViewController::AccountFormViewController(QObject *parent)
    : RootViewController(parent)
{
    setHidesTabBar(true);
}

void AccountFormViewController::viewDidLoad()
{
    RootViewController::viewDidLoad();
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent);
    // Called from here and not from the constructor, where the subclass's override could not be
    // reached yet.
    setviews();
}

void AccountFormViewController::viewWillAppear(bool animated)
{
    RootViewController::viewWillAppear(animated);
    navigationController()->setNavigationBarHidden(true);
}

// Undoes viewWillAppear, so the bar is back for whichever screen comes next.
void AccountFormViewController::viewWillDisappear(bool animated)
{
    RootViewController::viewWillDisappear(animated);
    navigationController()->setNavigationBarHidden(false);
}

QWidget *AccountFormViewController::layHead(const QString &title)
{
    QWidget *root = view();
    // The background goes in first so that the arrow and the title lie above it.
    AccountForm::background(root);
    connect(AccountForm::backButton(root), &platform::Button::clicked, this,
            &AccountFormViewController::back);
    AccountForm::title(root, title);
    return root;
}

void AccountFormViewController::watchFields(const QList<QLineEdit *> &fields)
{
    for (QLineEdit *field : fields) {
        m_fields.append(field);
        // textEdited does not fire for setText, so textChange can cut a text to its limit without
        // being called again.
        connect(field, &QLineEdit::textEdited, this, [this, field] { textChange(field); });
        field->installEventFilter(this);
    }
}

void AccountFormViewController::showTip(const QString &tip)
{
    m_tipMes->setText(tip);
    m_tipMes->setHidden(false);
    // Changes the look only; whether the button responds is left as it was.
    AccountForm::setActiveLook(m_BtnLogin, false);
    platform::Timer::singleShot(tipMs, this, [this] { resume(); });
}

// With the stack home, sign-in, this form, the index is 2 and the pop goes to home at 0. With
// sign-in at the root the index is 1, so the root is the target. A form no longer in the stack
// does nothing.
void AccountFormViewController::goBackToOrign()
{
    platform::NavigationController *navigation = navigationController();
    const QList<platform::ViewController *> stack = navigation->viewControllers();
    const qsizetype index = stack.indexOf(this);
    if (index < 0)
        return;
    // Past the sign-in screen below; on a shorter stack, back to its root.
    if (index >= 2)
        navigation->popToViewController(stack.at(index - 2), true);
    else
        navigation->popToRootViewController(true);
}

void AccountFormViewController::back()
{
    navigationController()->popViewController(true);
}

void AccountFormViewController::touchesBegan(QMouseEvent *event)
{
    RootViewController::touchesBegan(event);
    for (const QPointer<QLineEdit> &field : std::as_const(m_fields))
        platform::Keyboard::resignFirstResponder(field);
    // For a view as high as the screen this centre means top 0. Passing `this` lets it replace a
    // move started with the same context.
    AccountForm::moveCentre(view(), platform::Screen::bounds().height() / 2.0, this);
}
