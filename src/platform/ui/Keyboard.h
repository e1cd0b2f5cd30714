#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

class PhoneWindow;
struct Notification;

// The on-screen keyboard. It rises at the bottom of the window whenever a text field, a
// text view or another view that takes typed text gets the focus and goes when the focus leaves
// text input, posting the phone's notifications around it ("UIKeyboardWillShowNotification",
// "...DidShow...",
// "...WillHide...", "...DidHide...") with the keyboard's end frame (a QRect in window
// coordinates) and the animation's length in seconds in their user information.
class Keyboard : public QObject
{
    Q_OBJECT
public:
    static Keyboard &shared();

    static constexpr int keyboardHeight = 216;
    static constexpr double animationDuration = 0.25;

    static const QString willShowNotification;
    static const QString didShowNotification;
    static const QString willHideNotification;
    static const QString didHideNotification;
    static const QString frameEndUserInfoKey;
    static const QString animationDurationUserInfoKey;

    // The keys shown: letters, a page of digits and symbols (the first page of a field that
    // prefers numbers), or the number pad of a field that takes digits only.
    enum class Page { Letters, Symbols, NumberPad };

    bool isVisible() const { return m_visible; }
    // The keyboard's widget while it is up; its keys type into the field being edited.
    QWidget *panel() const;
    Page page() const;
    // A key's rectangle in the panel by what it shows ("a", "1", "⌫", "space", "return",
    // "123", "ABC", "⇧"), or an empty rectangle; and every key shown, row by row.
    QRect keyRect(const QString &title) const;
    QStringList keyTitles() const;
    int height() const { return m_visible ? keyboardHeight : 0; }
    // The keyboard's frame in its window (empty while hidden).
    QRect frame() const;

    // Takes the focus from every text input inside `view` (the phone's endEditing).
    static void endEditing(QWidget *view);
    // Gives `input` the focus (becomeFirstResponder), bringing the keyboard it asks for; an
    // input not on the screen yet takes the focus as it shows, so a screen that makes a field
    // first responder while it is built has the keyboard up when it appears.
    static void becomeFirstResponder(QWidget *input);
    // Takes the focus from one input (resignFirstResponder).
    static void resignFirstResponder(QWidget *input);

    // Has `owner` told when the keyboard is about to rise and to go, in place of whatever it
    // observed before; it stops with NotificationCenter::removeObserver(owner).
    static void observe(QObject *owner, std::function<void(const Notification &)> willShow,
                        std::function<void(const Notification &)> willHide);

    // Installs the focus watch (done by the first phone window).
    static void install();

private:
    Keyboard() = default;
    void focusChanged(QWidget *old, QWidget *now);
    void showIn(PhoneWindow *window);
    void hide();

    bool m_visible = false;
    // A plain widget pointer: the window may be half destroyed when the focus leaves it.
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_panel;
};

} // namespace platform
