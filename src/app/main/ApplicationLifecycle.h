#pragma once

#include <QObject>
#include <QPointer>

class AppDelegate;
class QWindow;

// Turns the desktop's application and window states into the phone's life-cycle calls of
// the application delegate: losing focus resigns active, minimising enters the background,
// restoring comes back to the foreground, quitting terminates.
class ApplicationLifecycle : public QObject
{
    Q_OBJECT
public:
    explicit ApplicationLifecycle(AppDelegate *delegate, QObject *parent = nullptr);

    // The window whose minimising counts as going to the background.
    void watchWindow(QWindow *window);

    enum class Phase { Active, Inactive, Background };
    Phase phase() const { return m_phase; }
    // Moves to a phase with the delegate calls the phone makes on the way.
    void moveTo(Phase phase);

private:
    QPointer<AppDelegate> m_delegate;
    Phase m_phase = Phase::Active;
};
