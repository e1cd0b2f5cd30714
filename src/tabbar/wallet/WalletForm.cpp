#include "WalletForm.h"

#include "common/Extension.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QLineEdit>
#include <QLoggingCategory>
#include <QPalette>

Q_LOGGING_CATEGORY(lcWallet, "velmora.wallet", QtInfoMsg)

using platform::Screen;

namespace WalletForm {

void setNav(platform::ViewController *screen, const QString &title, std::function<void()> goBack)
{
    auto *titleLabel = new platform::Label(Screen::rect(0, 0, 80, 40), nullptr);
    titleLabel->setObjectName("titleLabel");
    titleLabel->setText(title);
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setTextColor(Extension::colorWithHexString(QStringLiteral("#333333")));
    titleLabel->setFontSize(20);
    screen->navigationItem()->setTitleView(titleLabel);

    auto *back = new platform::Button(Screen::rect(0, 30, 40, 40), nullptr);
    back->setObjectName("backBtn");
    back->setImage(platform::imageNamed(QStringLiteral("V3back")));
    back->setImageEdgeInsets(Screen::w(6), 0, Screen::w(7), Screen::w(30));
    QObject::connect(back, &platform::Button::clicked, screen,
                     [goBack = std::move(goBack)] { goBack(); });
    screen->navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(back));
}

QFont cjkFont(qreal size)
{
    // The application's own typeface is not packaged; the CJK face that fontconfig gives for
    // Chinese text stands in at the same size.
    QFont font = platform::ViewHelpers::systemFont(size);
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
    button->setTitleColor(Qt::white, platform::Button::Disabled);
    button->setTitleFont(font);
    button->setCornerRadius(Screen::w(20));
    setFormButtonEnabled(button, false);
    return button;
}

void setFormButtonEnabled(platform::Button *button, bool enabled)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? Extension::colorWithHexString(QStringLiteral("#333333"))
                                       : disabledGrey());
}

QLineEdit *field(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                 const QString &placeholder, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(Screen::rect(x, y, width, height));
    edit->setFrame(false);
    edit->setPlaceholderText(placeholder);
    edit->setFont(platform::ViewHelpers::systemFont(14));
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    return edit;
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

void popToPosition(platform::ViewController *screen, int position)
{
    if (!screen || !screen->isInNavigationStack())
        return;
    platform::NavigationController *nav = screen->navigationController();
    const QList<platform::ViewController *> stack = nav->viewControllers();
    if (position >= 0 && position < stack.size() - 1) {
        nav->popToViewController(stack.at(position), true);
        return;
    }
    qCInfo(lcWallet, "stack of %d screens has no position %d below the top: one screen popped",
           int(stack.size()), position);
    nav->popViewController(true);
}

} // namespace WalletForm
