#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class Animation;

// Shows a popup view over a screen (or the whole window) with the phone's spring animation,
// and takes it away again. The presenter only drives the progress: `step` receives the
// spring's value (0 at the start, 1 at rest, passing 1 on the way when the spring is under-
// damped) and the popup applies it to its own looks. Both run on platform::Clock, so tests
// move time. A dismiss of a popup that is not showing (a second one included) does nothing.
// It belongs to the popup. By default the dismissed popup is deleted; a kept popup is only
// hidden and can be presented again, over the same view.
class PopupPresenter : public QObject
{
    Q_OBJECT
public:
    struct Spring
    {
        int durationMs = 700;
        qreal damping = 0.7; // damping ratio: 1 comes to rest without passing the end
        qreal velocity = 1; // initial velocity, in whole distances per second
    };

    // `popup` becomes a child of `over`, covering it, above everything there.
    PopupPresenter(QWidget *popup, QWidget *over);

    void present(const Spring &spring, std::function<void(qreal)> step,
                 std::function<void()> completion = {});
    // Runs `step` from 0 to 1 over `durationMs` (ease in and out), then `completion`, then
    // removes the popup. A dismiss while one runs, or after it, does nothing.
    void dismiss(int durationMs, std::function<void(qreal)> step,
                 std::function<void()> completion = {});
    // The same on the spring's course: `step` gets the spring's value, 0 to 1.
    void dismiss(const Spring &spring, std::function<void(qreal)> step,
                 std::function<void()> completion = {});

    // Keeps the popup after a dismissal (hidden, still a child of the view it covers), so it
    // can be presented again. A present during a kept popup's dismissal cuts the dismissal
    // short, without its completion.
    void setKeepsPopup(bool keeps) { m_keeps = keeps; }
    bool keepsPopup() const { return m_keeps; }

    bool isShowing() const { return m_showing; }
    bool isDismissing() const { return m_dismissing; }

    // The spring's value at `t` (0 to 1 of its duration); exactly 1 at the end.
    static qreal springValue(qreal t, const Spring &spring);

private:
    void runDismissal(int durationMs, std::function<void(qreal)> step,
                      std::function<void()> completion, bool spring, const Spring &course);

    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_over;
    QPointer<Animation> m_running;
    bool m_showing = false;
    bool m_dismissing = false;
    bool m_keeps = false;
};

} // namespace platform
