/*
 * Lays out a prompt above a focused six-digit box on a screen's root view and returns the box,
 * whose entryChanged signal the caller has to connect to learn what is typed.
 */
#include "PasswordScreen.h"

#include "SixDigitEntry.h"
#include "WalletForm.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

using platform::Screen;

namespace PasswordScreen {

SixDigitEntry *build(platform::ViewController *screen, const QString &prompt)
{
    QWidget *root = screen->view();
    platform::Label *label
        = WalletForm::label(root, 0, 80, 320, 20, prompt, QStringLiteral("#333333"), 16);
    label->setObjectName("prompt");
    label->setAlignment(Qt::AlignCenter);
    // Matches the x of 35 below, leaving equal margins on both sides.
    const qreal width = Screen::bounds().width() - 70;
    auto *entry = new SixDigitEntry(width, 20, root);
    entry->move(35, qRound(Screen::w(120)));
    entry->becomeFirstResponder();
    return entry;
}

} // namespace PasswordScreen
