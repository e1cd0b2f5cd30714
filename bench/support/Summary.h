#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace benchsupport {

// The quick mode, in which the test suite runs every benchmark (the environment variable
// VELMORA_BENCH_QUICK set): each runs once, as briefly as it can, to show that every row can
// still be measured; no figure is held against its target, and a row left unmeasured still
// makes the program fail.
inline bool quick()
{
    static const bool on = [] {
        const char *value = std::getenv("VELMORA_BENCH_QUICK");
        return value && *value && std::string(value) != "0";
    }();
    return on;
}

// `count` repetitions or iterations, or one in the quick mode.
inline int runs(int count)
{
    return quick() ? 1 : count;
}

// A benchmark's least running time in seconds, or the shortest in the quick mode.
inline double minTime(double seconds)
{
    return quick() ? 0.001 : seconds;
}

// How long a run waits for work it needs (a picture, a thread's end): `ms` when timing, and
// a minute in the quick mode, which the suite runs beside other tests on a busy machine.
inline int waitMs(int ms)
{
    return quick() ? std::max(ms, 60000) : ms;
}

// The middle of the values (the mean of the two middle ones for an even count), 0 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t half = values.size() / 2;
    return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

// The figures of one benchmark program against their targets. Each is printed as it is
// known; print() ends the program with a table of them all and, where the environment
// variable VELMORA_BENCH_SUMMARY names a file, appends them to it as tab-separated rows
// (program, figure, value, target, verdict), so that a run of every program can end with
// one table.
class Summary
{
public:
    struct Row
    {
        std::string what;
        std::string value;
        std::string target;
        std::string verdict;
    };

    static Summary &instance()
    {
        static Summary summary;
        return summary;
    }

    void add(const std::string &what, const std::string &value, const std::string &target,
             const std::string &verdict)
    {
        m_rows.push_back({what, value, target, verdict});
        std::printf("%s: %s (target %s) %s\n", what.c_str(), value.c_str(), target.c_str(),
                    verdict.c_str());
        std::fflush(stdout);
    }

    // ours / reference against "<= limit x"; both in `unit`. Left as not measured where
    // either side did not run. `measured`, where given, is the ratio held against the limit
    // in place of ours / reference (the median of paired runs' ratios, beside the sides'
    // medians).
    void ratio(const std::string &what, double ours, double reference, double limit,
               const char *unit = "ms", double measured = 0)
    {
        // A limit such as 1.15 keeps its second decimal.
        const bool tenths = std::abs(limit * 10 - std::round(limit * 10)) < 1e-9;
        const std::string target = format(tenths ? "<= %.1fx" : "<= %.2fx", limit);
        if (ours <= 0 || reference <= 0) {
            add(what, "-", target, "NOT MEASURED");
            return;
        }
        const double r = measured > 0 ? measured : ours / reference;
        add(what,
            format("%.2fx (%s / %s)", r, amount(ours, unit).c_str(),
                   amount(reference, unit).c_str()),
            target, verdict(r <= limit));
    }

    // A figure of its own against "<= limit unit" (or "< limit unit" when `strict`).
    void atMost(const std::string &what, double value, const char *unit, double limit,
                bool strict = false)
    {
        const std::string target = format(strict ? "< %s" : "<= %s", amount(limit, unit).c_str());
        if (value < 0) {
            add(what, "-", target, "NOT MEASURED");
            return;
        }
        add(what, amount(value, unit), target, verdict(strict ? value < limit : value <= limit));
    }

    // How a measured figure stands against its target; the quick mode checks none.
    static std::string verdict(bool withinTarget)
    {
        return quick() ? "measured" : withinTarget ? "ok" : "OVER";
    }

    // Shown for comparison, with no target.
    void info(const std::string &what, const std::string &value) { add(what, value, "-", "info"); }

    // Prints the table and appends the rows to the run's summary file. Returns 0, or 1 when
    // a figure could not be measured, as the program's exit code.
    int print(const char *title)
    {
        size_t width = 10;
        for (const Row &row : m_rows)
            width = std::max(width, row.what.size());
        std::printf("\n%-*s  %-36s  %-12s  %s\n", int(width), title, "value", "target", "");
        bool complete = true;
        for (const Row &row : m_rows) {
            std::printf("%-*s  %-36s  %-12s  %s\n", int(width), row.what.c_str(), row.value.c_str(),
                        row.target.c_str(), row.verdict.c_str());
            complete = complete && row.verdict != "NOT MEASURED";
        }
        std::fflush(stdout);
        const QByteArray file = qgetenv("VELMORA_BENCH_SUMMARY");
        if (!file.isEmpty()) {
            QFile out(QString::fromLocal8Bit(file));
            if (out.open(QIODevice::Append)) {
                const std::string program
                    = QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
                for (const Row &row : m_rows)
                    out.write((program + '\t' + row.what + '\t' + row.value + '\t' + row.target
                               + '\t' + row.verdict + '\n')
                                  .c_str());
            }
        }
        return complete ? 0 : 1;
    }

    __attribute__((format(printf, 1, 2))) static std::string format(const char *pattern, ...)
    {
        char text[256];
        va_list args;
        va_start(args, pattern);
        std::vsnprintf(text, sizeof text, pattern, args);
        va_end(args);
        return text;
    }

    // A count as the rows name it: "1,000", "10,000".
    static std::string count(long long n)
    {
        std::string digits = std::to_string(n);
        for (int at = int(digits.size()) - 3; at > (n < 0 ? 1 : 0); at -= 3)
            digits.insert(std::size_t(at), ",");
        return digits;
    }

    static std::string amount(double value, const char *unit)
    {
        const char *pattern = value >= 100 ? "%.0f %s" : value >= 10 ? "%.1f %s" : "%.3g %s";
        return format(pattern, value, unit);
    }

private:
    std::vector<Row> m_rows;
};

} // namespace benchsupport
