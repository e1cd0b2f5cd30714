#pragma once

#include "Summary.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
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

// Times of our path and of the reference, one of each per iteration, so that a change in the
// machine's load touches both alike.
struct Pairs
{
    std::vector<double> ours;
    std::vector<double> reference;

    // Runs both once, in turns so that neither always has the warmer caches.
    void run(int iteration, const std::function<double()> &oursFn,
             const std::function<double()> &referenceFn)
    {
        if (iteration % 2) {
            reference.push_back(referenceFn());
            ours.push_back(oursFn());
        } else {
            ours.push_back(oursFn());
            reference.push_back(referenceFn());
        }
    }

    // The medians as the benchmark's counters, and their ratio against "<= limit x" in the
    // program's summary (the times in `unit`).
    void report(benchmark::State &state, const std::string &what, double limit,
                const char *unit = "ms") const
    {
        count(state);
        Summary::instance().ratio(what, median(ours), median(reference), limit, unit);
    }

    // The medians and their ratio as the benchmark's counters only, for a program that reports
    // the ratio in a summary row of its own.
    void count(benchmark::State &state) const
    {
        state.counters["ours_ms"] = median(ours);
        state.counters["ref_ms"] = median(reference);
        state.counters["ratio"] = median(ours) / median(reference);
    }
};

} // namespace benchsupport
