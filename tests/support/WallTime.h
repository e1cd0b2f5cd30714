#pragma once

namespace testsupport {

// How long a test waits for real work to show (a reply, a decoded picture, a child's line, a
// thread's report) before it calls the work lost. Such a wait ends as soon as the work shows,
// so its length costs nothing where the work is done; it has to outlast a sanitized build run
// beside a saturated machine, where a step that takes a tenth of a second alone takes
// seconds. What a test bounds is that the work comes, not how soon.
inline constexpr int kWorkWaitMs = 60000;

// Wall-clock limits in tests (a destructor that must not block, a lock that must give up)
// mean something only in a build that runs at its real speed: under the sanitizers every
// step is several times slower, so such a limit is checked only outside them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool wallTimesHold = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool wallTimesHold = false;
#else
inline constexpr bool wallTimesHold = true;
#endif
#else
inline constexpr bool wallTimesHold = true;
#endif

} // namespace testsupport
