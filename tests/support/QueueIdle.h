#pragma once

namespace testsupport {

// Runs the event loop until the network manager's request queue holds no request, waiting
// or running, and the work posted so far has run; the answers of those requests have then
// reached their screens. False after `timeoutMs`. A test that checks that nothing was sent
// waits on this instead of sleeping.
bool waitForIdleQueue(int timeoutMs = 5000);

} // namespace testsupport
