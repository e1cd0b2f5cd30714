/*
 * Two sources feed one small state machine: the application's state and the watched window's
 * visibility both end in moveTo(), which compares the new phase with m_phase and makes the
 * delegate calls for that step. Either source may report a change the other has already made, so a
 * repeated phase is dropped there. Quitting bypasses the phases and goes straight to the delegate.
 */
#include "ApplicationLifecycle.h"

#include "AppDelegate.h"

#include <QGuiApplication>
#include <QWindow>

ApplicationLifecycle::ApplicationLifecycle(AppDelegate *delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    moveTo(Phase::Active);
                else if (state == Qt::ApplicationInactive && m_phase == Phase::Active)
                    moveTo(Phase::Inactive);
                else if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
                    moveTo(Phase::Background);
            });
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, [this] {
        if (m_delegate)
            m_delegate->applicationWillTerminate();
    });
}

void ApplicationLifecycle::watchWindow(QWindow *window)
{
    if (!window)
        return;
    connect(window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility visibility) {
        if (visibility == QWindow::Minimized || visibility == QWindow::Hidden)
            moveTo(Phase::Background);
        else if (m_phase == Phase::Background)
            moveTo(QGuiApplication::applicationState() == Qt::ApplicationActive ? Phase::Active
                                                                                : Phase::Inactive);
    });
}

void ApplicationLifecycle::moveTo(Phase phase)
{
    if (!m_delegate || phase == m_phase)
        return;
    const Phase from = m_phase;
    // Stored before the delegate is called, so a moveTo() made from inside one of these calls
    // already compares with the new phase.
    m_phase = phase;
    switch (phase) {
    case Phase::Active:
        if (from == Phase::Background)
            m_delegate->applicationWillEnterForeground();
        m_delegate->applicationDidBecomeActive();
        break;
    case Phase::Inactive:
        if (from == Phase::Background)
            m_delegate->applicationWillEnterForeground();
        else
            m_delegate->applicationWillResignActive();
        break;
    case Phase::Background:
        // Coming from Inactive, the delegate has already been told that it resigned active.
        if (from == Phase::Active)
            m_delegate->applicationWillResignActive();
        m_delegate->applicationDidEnterBackground();
        break;
    }
}
