#pragma once

#include "LoopbackServer.h"
#include "TestHome.h"

#include "app/state/DefaultsKeys.h"
#include "platform/core/Clock.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhoneWindow.h"

#include <QCoreApplication>
#include <memory>

namespace testsupport {

// The ground of a screen test: a loopback server, a fresh home that talks to it, the local
// outside services, the clock in the test's hand, a guest (user id "0") and the process-wide
// screen state of a fresh start (resetScreenState); then a phone window whose navigation stack
// the test fills. An area's fixture adds what its screens need. Only for tests that link the
// screen libraries.
struct ScreenStage
{
    std::unique_ptr<LoopbackServer> server;
    platform::LocalServices services;
    std::unique_ptr<platform::PhoneWindow> window;
    platform::NavigationController *nav = nullptr;

    ScreenStage()
    {
        resetScreenState();
        server = std::make_unique<LoopbackServer>();
        useFreshHome(server->baseUrl());
        services = platform::Services::installLocal();
        platform::Clock::instance().setManual(true, 1'700'000'000'000);
        platform::UserDefaults::standard().setObject(QString("0"), DefaultsKeys::vy_userid);
    }

    ~ScreenStage()
    {
        window.reset();
        platform::Clock::instance().setManual(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScreenStage(const ScreenStage &) = delete;
    ScreenStage &operator=(const ScreenStage &) = delete;

    int requestsTo(const QString &path) const { return int(server->requestsTo(path).size()); }
    QList<wire::WireRequest> requestsOf(const QString &path) const
    {
        return server->requestsTo(path);
    }

    static void signIn(const QString &user)
    {
        platform::UserDefaults::standard().setObject(user, DefaultsKeys::vy_userid);
    }
};

} // namespace testsupport
