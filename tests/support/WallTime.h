#pragma once

#include <QDeadlineTimer>
#include <QTest>

namespace testsupport {

// How long a test waits for real work to show (a reply, a decoded picture, a child's line, a
// thread's report) before it calls the work lost. Such a wait ends as soon as the work shows,
// so its length costs nothing where the work is done; it has to outlast a sanitized build run
// beside a saturated machine, where a step that takes a tenth of a second alone takes
// seconds. What a test bounds is that the work comes, not how soon.
inline constexpr int kWorkWaitMs = 60000;

// Runs the event loop until `done()` holds, as a wait for bulk work (hundreds of answers, a
// body of megabytes): such work may take minutes beside a saturated machine, so the limit is
// on its standing still, not on its length. False once `progress()` (what has come so far:
// bytes, answers) has not changed for kWorkWaitMs. `done()` is called before each look at
// the progress, so it may be what reads the work in.
template<class Done, class Progress> bool waitWhileItGoesOn(Done done, Progress progress)
{
    auto seen = progress();
    QDeadlineTimer still(kWorkWaitMs);
    while (!done()) {
        const auto now = progress();
        if (now != seen) {
            seen = now;
            still.setRemainingTime(kWorkWaitMs);
        } else if (still.hasExpired()) {
            return false;
        }
        QTest::qWait(5);
    }
    return true;
}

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
