#pragma once

// Prints the console report and keeps each figure, so that a benchmark's main can print the
// ratio of every figure to its baseline from the same run.

#include <QtGlobal>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace vyn::bench {

// A smoke run (VYN_BENCH_SMOKE set, as the test command does) runs every benchmark once on small
// data, to show that it still works; its figures mean nothing.
inline bool Smoke()
{
    return qEnvironmentVariableIntValue("VYN_BENCH_SMOKE") != 0;
}

// Repetitions of each case: five (one in a smoke run), so that each figure is a median with a
// range.
inline int Repeats()
{
    // VYN_BENCH_REPEATS: more repetitions where the figures are small beside the noise.
    if (const int asked = qEnvironmentVariableIntValue("VYN_BENCH_REPEATS"); asked > 0 && !Smoke())
        return asked;
    return Smoke() ? 1 : 5;
}

// How every timed case runs: once per repetition, in milliseconds, its CPU time that of the whole
// process (the engine's own threads included), repeated for a median.
// Applied to a registration: BENCHMARK(BM_Case)->Apply(Timed).
inline void Timed(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(Repeats())
        ->MeasureProcessCPUTime();
}

// Initializes Google Benchmark with the repetitions of every case interleaved at random, so that
// a slow moment of the machine spreads over every case instead of one.
inline void InitializeInterleaved(int argc, char** argv)
{
    static std::vector<char*> args;
    args.assign(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                repeats[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
                cpuRepeats[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
                for (const auto& [name, counter] : run.counters)
                    counters[run.benchmark_name() + "/" + name] = counter.value;
            }
        ConsoleReporter::ReportRuns(runs);
    }

    // "label: ours X, baseline Y, ratio ours/baseline"; silent when either is missing.
    void Ratio(const char* label, const std::string& ours, const std::string& baseline) const
    {
        const auto o = times.find(ours), b = times.find(baseline);
        if (o == times.end() || b == times.end() || b->second <= 0)
            return;
        std::printf("%-44s %12.3f vs %12.3f  ratio %.2f\n", label, o->second, b->second,
                    o->second / b->second);
    }

    // Over the repetitions of each benchmark (named by its function), wall time and CPU time:
    // "label: ours median [min-max] vs baseline median [min-max], ratio of medians
    // [lowest-highest]", the CPU line beneath.
    void RatioOfMedians(const char* label, const std::string& ours, const std::string& baseline,
                        double oursScale = 1, double baselineScale = 1) const
    {
        PrintRatio(label, repeats, ours, baseline, oursScale, baselineScale);
        PrintRatio("  (CPU time)", cpuRepeats, ours, baseline, oursScale, baselineScale);
    }

    static void PrintRatio(const char* label, const std::map<std::string, std::vector<double>>& all,
                           const std::string& ours, const std::string& baseline, double oursScale,
                           double baselineScale)
    {
        const auto o = all.find(ours), b = all.find(baseline);
        if (o == all.end() || b == all.end() || o->second.empty() || b->second.empty())
            return;
        const Spread so = SpreadOf(o->second, oursScale), sb = SpreadOf(b->second, baselineScale);
        if (sb.min <= 0)
            return;
        std::printf(
            "%-40s %9.3f [%.3f-%.3f] vs %9.3f [%.3f-%.3f]  ratio %.2f [%.2f-%.2f]  (n=%zu)\n",
            label, so.median, so.min, so.max, sb.median, sb.min, sb.max, so.median / sb.median,
            so.min / sb.max, so.max / sb.min, o->second.size());
    }

    struct Spread
    {
        double median, min, max;
    };
    static Spread SpreadOf(std::vector<double> v, double scale)
    {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        return {median * scale, v.front() * scale, v.back() * scale};
    }

    std::map<std::string, double> times;
    std::map<std::string, std::vector<double>> repeats;    // wall time
    std::map<std::string, std::vector<double>> cpuRepeats; // process CPU time
    std::map<std::string, double> counters;
};

} // namespace vyn::bench
