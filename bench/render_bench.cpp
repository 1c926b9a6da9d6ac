// Building and painting a busy slide: 40 elements (texts with blurred shadows, headshots with
// photos, a container of 12 trios, shapes, pictures) on a background picture. Scale 4 is the
// slide export's frame (7680 x 4320 RGBA, pictures unsmoothed), scale 1 the editor at full size,
// scale 0.1 a miniature.

#include "bench/support/busy_slide.h"
#include "core/rendering/player.h"
#include "core/rendering/render_caches.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <map>
#include <string>

using namespace tavrel;
using namespace tavrel::bench;

namespace {

Player at(double scale)
{
    Player player = busySlide().player;
    player.renderScale = scale;
    player.renderSize = player.slideSize.toSize() * scale;
    return player;
}

void BM_BuildBusySlide(benchmark::State &state)
{
    const BusySlide &busy = busySlide();
    const SlideModel &slide = busy.player.slides.at("busy");
    for (auto _ : state) {
        SlideViewport viewport =
            busy.player.buildSlideViewport(busy.player.renderSize, 1.0, slide, &busy.images);
        benchmark::DoNotOptimize(viewport);
    }
}
BENCHMARK(BM_BuildBusySlide)->Unit(benchmark::kMillisecond);

// Build and paint one frame into a fresh RGBA image.
void BM_ExportFrame(benchmark::State &state)
{
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    const Player player = at(scale);
    const BusySlide &busy = busySlide();
    // The export's own caches, warmed by a first frame.
    RenderCaches caches;
    benchmark::DoNotOptimize(renderPlayerImage(player, &busy.images, {}, {}, &caches));
    for (auto _ : state) {
        QImage frame = renderPlayerImage(player, &busy.images, {}, {}, &caches);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ExportFrame)
    ->ArgName("scale_x10")
    ->Arg(10)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same, handing each frame back for the next one, as the export of several slides does.
void BM_ExportFrameReused(benchmark::State &state)
{
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    const Player player = at(scale);
    const BusySlide &busy = busySlide();
    RenderCaches caches;
    QImage frame = renderPlayerImage(player, &busy.images, {}, {}, &caches);
    for (auto _ : state) {
        frame = renderPlayerImage(player, &busy.images, {}, std::move(frame), &caches);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_ExportFrameReused)
    ->ArgName("scale_x10")
    ->Arg(10)
    ->Arg(40)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Built and painted at a scale with smoothed pictures onto a surface that stays, as the editor's
// canvas (scale 1) and the slide list's miniatures (scale 0.1) draw.
void BM_PaintOnScreen(benchmark::State &state)
{
    const double scale = static_cast<double>(state.range(0)) / 10.0;
    const BusySlide &busy = busySlide();
    const Player player = at(scale);
    QImage surface(player.renderSize.toSize(), QImage::Format_ARGB32_Premultiplied);
    RenderCaches caches;
    auto paint = [&] {
        QPainter painter(&surface);
        paintPlayer(painter, player, &busy.images, ImageFilterQuality::medium, {}, &caches);
    };
    paint();
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(surface.constBits());
    }
}
BENCHMARK(BM_PaintOnScreen)
    ->ArgName("scale_x10")
    ->Arg(10)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
