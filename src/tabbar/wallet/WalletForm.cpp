/*
 * Supplies free functions that build form widgets in design units, send a withdrawal and move back
 * through the navigation stack. Nothing is kept here between calls; the shared state touched is
 * PublicData's alipayInfo, cleared after a successful withdrawal. Form buttons start disabled and
 * are switched through setFormButtonEnabled(), which changes state and colour together.
 * sendWithdrawal() gets its outcome in a network callback and therefore reaches the screen through
 * a guarded pointer.
 */
#include "WalletForm.h"

#include "V2TixianSuccessViewController.h"

#include "app/state/PublicData.h"
#include "common/Extension.h"
#include "common/QDV.h"
#include "network/QDVNetworkManager.h"
#include "platform/screenkit/PlainField.h"
#include "platform/screenkit/Toast.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "usercentre/CentreNavBar.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcWallet, "velmora.wallet", QtInfoMsg)

using platform::Screen;

namespace WalletForm {

void setNav(platform::ViewController *screen, const QString &title, std::function<void()> goBack)
{
    CentreNavBar::setTitle(screen, title, Extension::colorWithHexString(QStringLiteral("#333333")));
    CentreNavBar::setBackButton(screen, std::move(goBack));
}

QFont cjkFont(qreal size)
{
    // The application's own typeface is not packaged; the CJK face that fontconfig gives for
    // Chinese text stands in at the same size.
    QFont font = platform::ViewHelpers::systemFont(size);
    // Replaces only the family list, tried in this order; the size set by systemFont() stays.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Zen Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    return font;
}

QColor disabledGrey()
{
    return QColor::fromRgbF(0.88f, 0.88f, 0.88f, 1.0f);
}

platform::Button *formButton(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                             const QString &title, const QFont &font, const QString &name)
{
    auto *button = new platform::Button(Screen::rect(x, y, width, height), parent);
    button->setObjectName(name);
    button->setTitle(title);
    button->setTitleColor(Qt::white);
    // White is set for the disabled state too, so the background alone shows whether the button
    // can be used.
    button->setTitleColor(Qt::white, platform::Button::Disabled);
    button->setTitleFont(font);
    button->setCornerRadius(Screen::w(20));
    setFormButtonEnabled(button, false);
    return button;
}

void setFormButtonEnabled(platform::Button *button, bool enabled)
{
    // A null button is accepted, so a caller need not test a guarded pointer whose widget has
    // gone.
    if (!button)
        return;
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? Extension::colorWithHexString(QStringLiteral("#333333"))
                                       : disabledGrey());
}

QLineEdit *field(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                 const QString &placeholder, const QString &name)
{
    return plainField(parent, Screen::rect(x, y, width, height), placeholder, name);
}

QWidget *whiteRow(QWidget *parent, qreal x, qreal y, qreal width, qreal height)
{
    auto *row = new platform::View(Screen::rect(x, y, width, height), parent);
    row->setBackgroundColor(Qt::white);
    return row;
}

platform::Label *label(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                       const QString &text, const QString &colour, qreal size)
{
    auto *label = new platform::Label(Screen::rect(x, y, width, height), parent);
    label->setText(text);
    label->setTextColor(Extension::colorWithHexString(colour));
    label->setFontSize(size);
    return label;
}

void sendWithdrawal(platform::ViewController *screen, const QVariantMap &params,
                    std::function<void()> failed)
{
    // The reply can arrive after the user has left. The guard turns null once the screen is
    // deleted, and the callback tests it before touching the screen.
    QPointer<platform::ViewController> guard(screen);
    QDVNetworkManager::share()->tixianMoney(
        QDV::dataForm(params),
        [guard, failed = std::move(failed)](const QVariant &, bool ok) {
            // Must stay ahead of the guard test: after it, a screen closed early would leave the
            // used account details in place.
            if (ok)
                PublicData::share().alipayInfo.clear();
            if (!guard)
                return;
            if (!ok) {
                // Reached only while the screen exists, so the callback may use it. It must hold a
                // function, as calling an empty std::function throws.
                failed();
                Toast::showTitle(QStringLiteral("2"), QStringLiteral("提现失败"), guard->view(),
                                 2.0f);
                return;
            }
            guard->navigationController()->pushViewController(new V2TixianSuccessViewController,
                                                              true);
        },
        screen);
}

void popToPosition(platform::ViewController *screen, int position)
{
    if (!screen || !screen->isInNavigationStack())
        return;
    platform::NavigationController *nav = screen->navigationController();
    const QList<platform::ViewController *> stack = nav->viewControllers();
    // Positions count from the bottom, with the first screen at 0. In a stack of four, size() - 1
    // is 3, so 0, 1 and 2 are popped to, while 3, anything larger or a negative number falls
    // through to the single pop.
    if (position >= 0 && position < stack.size() - 1) {
        nav->popToViewController(stack.at(position), true);
        return;
    }
    qCInfo(lcWallet, "stack of %d screens has no position %d below the top: one screen popped",
           int(stack.size()), position);
    nav->popViewController(true);
}

} // namespace WalletForm
