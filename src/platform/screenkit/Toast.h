#pragma once

#include <QFont>
#include <QString>

class QWidget;

namespace platform {
class ProgressHUD;
}

// Short self-removing messages over a screen's view, on the progress overlay. Each call makes
// a new overlay on the given view (several stack up, none replaces another) and returns at
// once; the overlay removes itself after its delay (moved by platform::Clock in tests) and
// its fade. The returned overlay is only for looking at; it deletes itself.
namespace Toast {

// Icon code "1" tick ("gou"), "2" cross ("chacha"), "3" exclamation mark ("gantanhao"),
// anything else none; the message is the main label, in the system font of size 14.
platform::ProgressHUD *showTitle(const QString &iconCode, const QString &message, QWidget *view,
                                 float delay);
// The message as the details label, custom-view mode without a custom view.
platform::ProgressHUD *showDetails(const QString &message, QWidget *view, float delay);
// Title as the main label and details in `font`, text only.
platform::ProgressHUD *showTitleFont(const QString &title, const QString &details, QWidget *view,
                                     float delay, const QFont &font);
// The message with the tick, gone after one second.
platform::ProgressHUD *showError(const QString &message, QWidget *view);
// A busy overlay with a dimmed background that stays until the caller hides it.
platform::ProgressHUD *showMessag(const QString &message, QWidget *view);

// The picture name of an icon code, or the empty text.
QString iconName(const QString &iconCode);

} // namespace Toast
