// The built-in font families are registered once per process, when the first text asks for
// one (the first slide drawn), not at start-up. Each iteration starts a fresh process
// (built_in_fonts_bench_child) and takes the time it reports for that registration; the first
// layout of a Lobster title after it is a counter.

#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

void BM_RegisterBuiltInFontsInAFreshProcess(benchmark::State &state)
{
    double layoutMs = 0.0;
    for (auto _ : state) {
        QProcess child;
        child.start(QStringLiteral(TAVREL_BUILT_IN_FONTS_BENCH_CHILD), {});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        const QStringList times = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
        if (times.size() != 2) {
            state.SkipWithError("the child printed no times");
            return;
        }
        state.SetIterationTime(times[0].toDouble() / 1e3);
        layoutMs += times[1].toDouble();
    }
    state.counters["first_layout_ms"] =
        benchmark::Counter(layoutMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RegisterBuiltInFontsInAFreshProcess)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
