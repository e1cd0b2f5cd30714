#pragma once

#include "DemoHome.h"

#include "platform/core/Clock.h"
#include "platform/media/AudioPlayerFake.h"
#include "platform/services/Services.h"
#include "platform/ui/Screen.h"

#include <QtTest>
#include <memory>

namespace testsupport {

// The ground of a test that walks screens against the demo server: a player that plays
// nothing aloud, the server with its pictures, clips and videos made, the local outside
// services, the clock in the test's hand and a phone-sized portrait screen with the status
// bar as a fresh start shows it. Its checks fail the calling test function, which returns
// when QTest::currentTestFailed() says so. Only for tests that link the screen libraries and
// velmora_demoserver.
inline void startDemoStage(std::unique_ptr<DemoHome> &demo)
{
    resetScreenState();
    platform::AudioPlayerFake::install();
    demo = std::make_unique<DemoHome>();
    QVERIFY(demo->isListening());
    QVERIFY(demo->makeContent());
    platform::Services::installLocal();
    platform::Clock::instance().setManual(true, 1'700'000'000'000);
    platform::Screen::setPortraitSize(QSize(375, 667));
}

} // namespace testsupport
