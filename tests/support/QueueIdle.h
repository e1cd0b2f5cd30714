#pragma once

#include "WallTime.h"

#include <functional>

namespace testsupport {

// Runs the event loop until the network manager's request queue and the alternative manager's
// hold no request, waiting or running, no plain download (pictures, voice clips) runs, no
// decoding runs on the thread pool, and the work posted so far has run; the answers have then
// reached their screens. False after `timeoutMs`. A test that checks that nothing was sent,
// or that a late answer changed nothing, waits on this instead of sleeping. `held` tells how
// many requests its server holds unanswered on purpose: that many may stay out.
bool waitForIdleQueue(int timeoutMs = kWorkWaitMs, const std::function<int()> &held = {});

} // namespace testsupport
