// The slide image export of a 30-slide deck of busy slides (photos, shadows, containers) at the
// export scale: every slide rendered at 7680 x 4320, shrunk to 1920 x 1080, encoded and written,
// with the share of each stage reported as counters (summed over the threads, so they add up to
// more than the wall time when the stages overlap). The machine's load is reported with each
// figure, and each run with several workers reports its parallel efficiency against the one
// worker run before it: one worker's time over the workers times their time.

#include "bench/support/busy_slide.h"
#include "core/slide_export/slide_file_names.h"
#include "core/slide_export/slide_image_export.h"

#include <QTemporaryDir>
#include <QThread>

#include <stdlib.h>
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

using namespace tavrel;
using namespace tavrel::bench;

namespace {

constexpr int kSlides = 30;

// User and system time of the whole process, all threads.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The mean number of runnable threads over the last minute, all users of the machine.
double loadAverage()
{
    double load = 0.0;
    return getloadavg(&load, 1) == 1 ? load : -1.0;
}

// Wall seconds per deck of the one worker run, once it has run.
double oneWorkerSeconds = 0.0;

SlideExportRequest busyDeck(const std::filesystem::path &directory)
{
    const BusySlide &busy = busySlide();
    SlideExportRequest request;
    request.player = busy.player;
    request.player.renderScale = kSlideExportRenderScale;
    request.player.renderSize = request.player.slideSize.toSize() * kSlideExportRenderScale;
    request.player.slides = {};
    const SlideModel &model = busy.player.slides.at("busy");
    for (int i = 0; i < kSlides; ++i) {
        SlideModel slide = model;
        slide.uid = "busy-" + std::to_string(i);
        slide.index = i;
        slide.name = "Busy slide " + std::to_string(i + 1);
        request.player.slides.insert(slide.uid, slide);
        request.jobs.push_back({slide.uid, getSlideName(&slide), getSlideFileName(&slide)});
    }
    request.outputSize = request.player.slideSize.toSize().toSize();
    request.directory = directory;
    request.images = &busy.images;
    return request;
}

void BM_ExportBusyDeck(benchmark::State &state)
{
    QTemporaryDir folder;
    SlideExportRequest request = busyDeck(folder.path().toStdString());
    request.parallelSlides = int(state.range(0));
    const int workers =
        request.parallelSlides > 0 ? request.parallelSlides : QThread::idealThreadCount();
    auto timings = std::make_shared<SlideExportTimings>();
    const double loadBefore = loadAverage();
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QFuture<void> running = exportSlideImages(request, timings);
        running.waitForFinished();
    }
    const double runs = double(state.iterations());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count() / runs;
    state.counters["workers"] = workers;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
    if (workers == 1)
        oneWorkerSeconds = seconds;
    else if (oneWorkerSeconds > 0.0)
        state.counters["parallel_efficiency"] = oneWorkerSeconds / (workers * seconds);
    // On a machine shared with other work the wall time says little; this says what a deck costs.
    state.counters["cpu_s_per_deck"] = (processCpuSeconds() - cpuBefore) / runs;
    const double total =
        double(timings->renderNs + timings->shrinkNs + timings->encodeNs + timings->writeNs);
    state.counters["render_share"] = double(timings->renderNs) / total;
    state.counters["shrink_share"] = double(timings->shrinkNs) / total;
    state.counters["encode_share"] = double(timings->encodeNs) / total;
    state.counters["write_share"] = double(timings->writeNs) / total;
    state.counters["render_ms"] = double(timings->renderNs) / runs / 1e6;
    state.counters["shrink_ms"] = double(timings->shrinkNs) / runs / 1e6;
    state.counters["encode_ms"] = double(timings->encodeNs) / runs / 1e6;
    state.counters["write_ms"] = double(timings->writeNs) / runs / 1e6;
    // The workers' first slides against the others: what the caches cost to fill, and how much
    // the workers hold each other up afterwards.
    double firstNs = 0.0;
    double laterNs = 0.0;
    double laterMostNs = 0.0;
    int firsts = 0;
    for (const SlideExportTimings::Slide &slide : timings->slides) {
        if (slide.firstOfWorker) {
            firstNs += double(slide.ns);
            ++firsts;
        } else {
            laterNs += double(slide.ns);
            laterMostNs = std::max(laterMostNs, double(slide.ns));
        }
    }
    const auto later = timings->slides.size() - std::size_t(firsts);
    state.counters["first_slide_ms"] = firsts ? firstNs / firsts / 1e6 : 0.0;
    state.counters["later_slide_ms"] = later ? laterNs / double(later) / 1e6 : 0.0;
    state.counters["later_slide_max_ms"] = laterMostNs / 1e6;
}
// Slides in hand at once: 0 is one per core, as the application exports. One worker first, the
// base of the efficiency of the others.
BENCHMARK(BM_ExportBusyDeck)
    ->ArgName("parallel")
    ->Arg(1)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// As many exports at once as there are cores, each of the whole deck with one worker and caches
// of its own: nothing is shared but the machine. Their time against the one worker row's says
// how much a core slows once every core is busy, which bounds the parallel efficiency any export
// reaches on this machine (busy_core_efficiency, compared with parallel_efficiency above).
void BM_ExportBusyDeckOnEveryCoreAlone(benchmark::State &state)
{
    const int exports = QThread::idealThreadCount();
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    std::vector<SlideExportRequest> requests;
    for (int i = 0; i < exports; ++i) {
        folders.push_back(std::make_unique<QTemporaryDir>());
        requests.push_back(busyDeck(folders.back()->path().toStdString()));
        requests.back().parallelSlides = 1;
    }
    const double loadBefore = loadAverage();
    const auto wallBefore = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<QFuture<void>> running;
        for (const SlideExportRequest &request : requests)
            running.push_back(exportSlideImages(request));
        for (QFuture<void> &export_ : running)
            export_.waitForFinished();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count() /
        double(state.iterations());
    state.counters["exports"] = exports;
    state.counters["load_before"] = loadBefore;
    state.counters["load_after"] = loadAverage();
    if (oneWorkerSeconds > 0.0)
        state.counters["busy_core_efficiency"] = oneWorkerSeconds / seconds;
}
BENCHMARK(BM_ExportBusyDeckOnEveryCoreAlone)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
