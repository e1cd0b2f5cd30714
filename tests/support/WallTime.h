#pragma once

namespace testsupport {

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
