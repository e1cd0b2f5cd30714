#pragma once

#include <QFont>
#include <QString>
#include <QVariantMap>
#include <functional>

class QLineEdit;
class QWidget;

namespace platform {
class Button;
class Label;
class ViewController;
} // namespace platform

// What the withdrawal screens share: their navigation bar, the looks of their form buttons,
// their text fields, and the return to a screen by its place in the stack. Frames are design
// rectangles (320-unit design).
namespace WalletForm {

// The stack positions the flow returns to.
constexpr int walletHomePosition = 1;
constexpr int accountChoicePosition = 2;

// A centred title label (80 × 40, "#333333", system font 20) as the title view and a 40 × 40
// back button with "V3back" on the left whose tap calls `goBack`.
void setNav(platform::ViewController *screen, const QString &title, std::function<void()> goBack);

// The project's CJK font at `size`, standing in for the application's own font.
QFont cjkFont(qreal size);

// A form button ("下一步", "确定", "申请提现"): white title, corner radius 20, clipped, and
// the disabled grey look until the form is complete.
platform::Button *formButton(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                             const QString &title, const QFont &font, const QString &name);
// Enabled on "#333333", or disabled on the grey of 0.88.
void setFormButtonEnabled(platform::Button *button, bool enabled);
QColor disabledGrey();

// A borderless field in system font 14 with a placeholder.
QLineEdit *field(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                 const QString &placeholder, const QString &name);
// A white row (a design rectangle).
QWidget *whiteRow(QWidget *parent, qreal x, qreal y, qreal width, qreal height);
// A label in system font `size`.
platform::Label *label(QWidget *parent, qreal x, qreal y, qreal width, qreal height,
                       const QString &text, const QString &colour, qreal size);

// Sends the withdrawal `params` for `screen`. Once the server takes it the pending account
// details are dropped, even if the screen has gone; then the success screen is pushed. A
// refusal toasts "提现失败" on the screen and calls `failed`; a screen that has gone hears
// nothing.
void sendWithdrawal(platform::ViewController *screen, const QVariantMap &params,
                    std::function<void()> failed);

// Pops back to the screen at `position` of the stack that holds `screen`. A position that
// is not below the top pops one screen instead and logs it; a screen that left its stack
// moves nothing.
void popToPosition(platform::ViewController *screen, int position);

} // namespace WalletForm
