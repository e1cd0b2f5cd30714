#pragma once

#include "Summary.h"

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

// Shows the runs as the console reporter does and keeps the real time of each benchmark that
// ran without an error, so the ratios can be reported once all have run. A time is kept under
// the benchmark's full name ("BM_Scroll/200/iterations:5/repeats:5") and under its function's
// name ("BM_Scroll"), the latter for families that run one argument set. With repetitions,
// the median stands for the benchmark.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const double time = run.GetAdjustedRealTime();
            const char *unit = benchmark::GetTimeUnitString(run.time_unit);
            const bool median = run.run_type != Run::RT_Iteration;
            if (median && run.aggregate_name != "median")
                continue;
            const std::string &function = run.run_name.function_name;
            keep(run.run_name.str(), time, unit, median);
            if (!run.run_name.args.empty())
                keep(function + '/' + run.run_name.args, time, unit, median);
            keep(function, time, unit, median);
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of a benchmark in its own unit, 0 where it did not run.
    double time(const std::string &name) const
    {
        const auto found = times.find(name);
        return found == times.end() ? 0.0 : found->second;
    }

    // Reports ours / bare against "<= target x" in the program's summary.
    void printRatio(const char *what, const std::string &ours, const std::string &bare,
                    double target) const
    {
        const auto unit = units.find(ours);
        Summary::instance().ratio(what, time(ours), time(bare), target,
                                  unit == units.end() ? "" : unit->second.c_str());
    }

    // Reports ours / bare as information, without a target; as not measured where either side
    // did not run.
    void printInfo(const char *what, const std::string &ours, const std::string &bare) const
    {
        const auto unit = units.find(ours);
        const char *u = unit == units.end() ? "" : unit->second.c_str();
        const double a = time(ours);
        const double b = time(bare);
        if (a <= 0 || b <= 0) {
            Summary::instance().add(what, "-", "-", "NOT MEASURED");
            return;
        }
        Summary::instance().info(what,
                                 Summary::format("%.2fx (%s / %s)", a / b,
                                                 Summary::amount(a, u).c_str(),
                                                 Summary::amount(b, u).c_str()));
    }

    std::map<std::string, double> times;
    std::map<std::string, std::string> units;

private:
    void keep(const std::string &name, double time, const char *unit, bool replace)
    {
        if (replace)
            times[name] = time;
        else
            times.try_emplace(name, time);
        units[name] = unit;
    }
};

// Runs the program's benchmarks with `reporter`. Repetitions of different benchmarks run
// interleaved in a random order, so a change in the machine's load between them does not
// pass for a difference of the code.
inline void runBenchmarks(int argc, char **argv, benchmark::BenchmarkReporter *reporter)
{
    std::vector<char *> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
}

} // namespace benchsupport
