#pragma once

#include "Summary.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <vector>

namespace benchsupport {

using SteadyClock = std::chrono::steady_clock;

inline double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// Milliseconds `fn` took.
template<typename Fn> double timed(Fn fn)
{
    const auto start = SteadyClock::now();
    fn();
    return msSince(start);
}

// Holds the calling thread on the processor it is on, for as long as it lives: a virtual
// machine's processors keep different paces, and a side moved to a slower one would pass for
// slower code. Threads and processes started meanwhile inherit the one processor.
class OneCpu
{
public:
    OneCpu()
    {
        CPU_ZERO(&m_before);
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCpu() { sched_setaffinity(0, sizeof m_before, &m_before); }
    OneCpu(const OneCpu &) = delete;
    OneCpu &operator=(const OneCpu &) = delete;

private:
    cpu_set_t m_before;
};

// Times of our path and of the reference, one of each per iteration, so that a change in the
// machine's load touches both alike. The ratio is the median of the pairs' own ratios: a pair
// that a pause of the machine made slow on one side is one pair out of many.
struct Pairs
{
    std::vector<double> ours;
    std::vector<double> reference;
    // Both sides of a pair on one processor (for sides that do their work on this thread).
    bool oneCpu = false;

    // Runs both once, in turns so that neither always has the warmer caches.
    void run(int iteration, const std::function<double()> &oursFn,
             const std::function<double()> &referenceFn)
    {
        std::optional<OneCpu> pinned;
        if (oneCpu)
            pinned.emplace();
        if (iteration % 2) {
            reference.push_back(referenceFn());
            ours.push_back(oursFn());
        } else {
            ours.push_back(oursFn());
            reference.push_back(referenceFn());
        }
    }

    // The median of ours / reference over the pairs, 0 where none was measured.
    double ratio() const
    {
        std::vector<double> ratios;
        for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
            if (ours[i] > 0 && reference[i] > 0)
                ratios.push_back(ours[i] / reference[i]);
        }
        return median(ratios);
    }

    // The sides' medians as the benchmark's counters, and the ratio against "<= limit x" in
    // the program's summary (the times in `unit`).
    void report(benchmark::State &state, const std::string &what, double limit,
                const char *unit = "ms") const
    {
        count(state);
        Summary::instance().ratio(what, median(ours), median(reference), limit, unit, ratio());
    }

    // The medians and the ratio as the benchmark's counters only, for a program that reports
    // the ratio in a summary row of its own.
    void count(benchmark::State &state) const
    {
        state.counters["ours_ms"] = median(ours);
        state.counters["ref_ms"] = median(reference);
        state.counters["ratio"] = ratio();
    }
};

} // namespace benchsupport
