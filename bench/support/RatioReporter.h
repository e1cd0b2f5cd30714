#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Shows the runs as the console reporter does and keeps the real time of each benchmark that
// ran without an error, so the ratios can be printed once all have run. A time is kept under
// the benchmark's full name ("BM_Scroll/200/iterations:5") and under its function's name
// ("BM_Scroll"), the latter for families that run one argument set. With repetitions, the
// median stands for the benchmark.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Iteration) {
                times.try_emplace(run.run_name.str(), time);
                times.try_emplace(run.run_name.function_name, time);
            } else if (run.aggregate_name == "median") {
                times[run.run_name.str()] = time;
                times[run.run_name.function_name] = time;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of a benchmark in its own unit, 0 where it did not run.
    double time(const std::string &name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    // One line "what  ours/bare x (target <= target x)", left out where either did not run.
    void printRatio(const char *what, const std::string &ours, const std::string &bare,
                    double target, int width = 52) const
    {
        const double o = time(ours);
        const double b = time(bare);
        if (o <= 0 || b <= 0)
            return;
        std::printf("%-*s %.3fx (target <= %.1fx)\n", width, what, o / b, target);
    }

    std::map<std::string, double> times;
};

} // namespace benchsupport
