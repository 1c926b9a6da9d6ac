/*
 * Holds the main function of the GUI benchmarks and the list of callbacks that destroy their
 * shared fixtures. Fixtures add themselves while the benchmarks run; main empties the list after
 * the last one, while the QApplication is still alive.
 */
#include "bench/support/shared_fixture.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace tavrel::bench {

namespace {

std::vector<std::function<void()>> &fixtureDestroyers()
{
    static std::vector<std::function<void()>> destroyers;
    return destroyers;
}

} // namespace

void destroyWithSharedFixtures(std::function<void()> destroy)
{
    fixtureDestroyers().push_back(std::move(destroy));
}

void destroySharedFixtures()
{
    // The list is moved out first, so a callback that registers another one can't disturb the
    // loop.
    std::vector<std::function<void()>> destroyers = std::move(fixtureDestroyers());
    fixtureDestroyers().clear();
    // Newest first, so a fixture goes before those registered earlier.
    for (auto it = destroyers.rbegin(); it != destroyers.rend(); ++it)
        (*it)();
}

} // namespace tavrel::bench

// Benchmarks that paint, lay out text or use widgets; headless unless told otherwise.
int main(int argc, char **argv)
{
    // Must be set before the QApplication, which picks its platform plugin as it is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tavrel::bench::destroySharedFixtures();
    return 0;
}
