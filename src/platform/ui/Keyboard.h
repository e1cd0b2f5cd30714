#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

namespace platform {

class PhoneWindow;

// The on-screen keyboard. It rises at the bottom of the window whenever a text field or a
// text view takes the focus and goes when the focus leaves text input, posting the
// phone's notifications around it ("UIKeyboardWillShowNotification", "...DidShow...",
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

    bool isVisible() const { return m_visible; }
    int height() const { return m_visible ? keyboardHeight : 0; }
    // The keyboard's frame in its window (empty while hidden).
    QRect frame() const;

    // Takes the focus from every text input inside `view` (the phone's endEditing).
    static void endEditing(QWidget *view);
    // Takes the focus from one input (resignFirstResponder).
    static void resignFirstResponder(QWidget *input);

    // Installs the focus watch (done by the first phone window).
    static void install();

private:
    Keyboard() = default;
    void focusChanged(QWidget *old, QWidget *now);
    void showIn(PhoneWindow *window);
    void hide();

    bool m_visible = false;
    QPointer<PhoneWindow> m_window;
    QPointer<QWidget> m_panel;
};

} // namespace platform
