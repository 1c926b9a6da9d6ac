// The editor's slide list on a deck of 200 busy slides (texts with blurred shadows, a container
// of trios, headshots, shapes, three pictures, on a background picture), its pictures read from
// an unpacked show on disk:
// - the first paint: a new list given the deck and painted once, in the column a 1080-high
//   window leaves it (goal within 150 ms), with the show's pictures still to decode (at the
//   miniatures' size) and with them already decoded;
// - one element moved on one slide: the apply and the repaint, with the miniatures rendered per
//   edit as a counter (it must stay 1, not the deck).
#include "app/screens/editor/slide_list/slide_list.h"
#include "app/services/show_slide_images.h"
#include "bench/support/busy_slide_parts.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace tavrel;
using tavrel::bench::addHeadshotsAndShapes;
using tavrel::bench::castTrios;
using tavrel::bench::element;
using tavrel::bench::picture;
using tavrel::bench::shadowed;

namespace {

constexpr int kSlides = 200;
constexpr int kListHeight = 1080 - 56 - 72 - 24;
// Twice the frame's width: sharp at a device pixel ratio of 2.
constexpr int kMiniaturePictureSide = 200;

ElementMap busyElements(int seed)
{
    ElementMap elements;
    auto add = [&](LayoutElementModel model) {
        const ElementRef key = model.uid;
        elements.insert(key, std::move(model));
    };
    add(element("cast", castTrios(false), 60, 330, 1800, 700));
    for (int i = 0; i < 14; ++i) {
        TextElementModel text;
        text.text = "Slide " + std::to_string(seed) + " notice line " + std::to_string(i);
        text.style = shadowed(i == 0 ? 96 : 36 + (i % 4) * 6, 8 + (i % 3) * 6);
        add(element("text-" + std::to_string(i), text, 40 + (i % 2) * 940, 20 + (i / 2) * 44, 900,
                    i == 0 ? 120 : 60));
    }
    addHeadshotsAndShapes(add);
    for (int i = 0; i < 3; ++i)
        add(element("image-" + std::to_string(i),
                    ImageElementModel{ImageRef{"image-" + std::to_string((seed + i) % 6), ".jpg"}},
                    1300 + i * 200, 850, 180, 135));
    return elements;
}

// An unpacked show on disk with six pictures and four backgrounds, and the deck.
struct BusyShow
{
    BusyShow()
    {
        paths.createDirectories();
        for (int i = 0; i < 6; ++i)
            picture(1920, 1080, 50 + i)
                .save(QString::fromStdString(
                          (paths.images / ("image-" + std::to_string(i) + ".jpg")).string()),
                      "JPG", 90);
        for (int i = 0; i < 4; ++i)
            picture(3840, 2160, 90 + i)
                .save(QString::fromStdString(
                          (paths.backgrounds / ("background-" + std::to_string(i) + ".jpg"))
                              .string()),
                      "JPG", 90);
        for (int s = 0; s < kSlides; ++s) {
            SlideModel slide;
            slide.uid = "slide-" + std::to_string(s);
            slide.index = s;
            slide.holdTime = 5.0 + (s % 4) * 0.5;
            slide.backgroundColor = 0xff101020;
            // Every fourth slide has a picture of its own, the others follow it.
            if (s % 4 == 0)
                slide.backgroundRef = ImageRef{"background-" + std::to_string((s / 4) % 4), ".jpg"};
            else
                slide.usePreviousBackground = true;
            slide.elements = busyElements(s);
            slides.insert(slide.uid, slide);
        }
    }

    QTemporaryDir dir;
    ShowStoragePaths paths{std::filesystem::path(dir.path().toStdString()) / "show"};
    SlideMap slides;
};

BusyShow &busyShow()
{
    static BusyShow show;
    return show;
}

SlideListViewModel paramsFor(const SlideMap &slides)
{
    SlideListViewModel params;
    params.slides = slides;
    params.selectedSlideId = "slide-0";
    params.onSlideSelected = [](const std::string &) {};
    params.onSlidesReordered = [](std::int64_t, std::int64_t) {};
    return params;
}

// A new list in the window, given the deck and painted once; its pictures are decoded at the
// miniatures' size.
std::uint64_t firstPaint(QWidget &window, const ShowSlideImages &images, const SlideMap &slides)
{
    const ShrunkSlideImages miniatures(images, kMiniaturePictureSide);
    auto list = std::make_unique<SlideList>(&miniatures, &window);
    list->setGeometry(0, 0, 160, kListHeight);
    list->apply(paramsFor(slides));
    list->show();
    QCoreApplication::sendPostedEvents();
    list->repaint();
    return list->thumbnails().renderCount();
}

void BM_SlideListFirstPaint(benchmark::State &state, bool picturesDecoded)
{
    BusyShow &show = busyShow();
    QWidget window;
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();
    ShowSlideImages warm(show.paths);
    if (picturesDecoded)
        firstPaint(window, warm, show.slides);
    std::uint64_t renders = 0;
    for (auto _ : state) {
        if (picturesDecoded) {
            renders = firstPaint(window, warm, show.slides);
        } else {
            ShowSlideImages cold(show.paths);
            renders = firstPaint(window, cold, show.slides);
        }
    }
    state.counters["miniatures"] = double(renders);
}
BENCHMARK_CAPTURE(BM_SlideListFirstPaint, cold_pictures, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SlideListFirstPaint, decoded_pictures, true)->Unit(benchmark::kMillisecond);

void BM_SlideListOneElementEdit(benchmark::State &state)
{
    BusyShow &show = busyShow();
    ShowSlideImages images(show.paths);
    const ShrunkSlideImages miniatures(images, kMiniaturePictureSide);
    QWidget window;
    window.resize(1920, 1080);
    window.show();
    QApplication::processEvents();
    SlideList list(&miniatures, &window);
    list.setGeometry(0, 0, 160, kListHeight);
    SlideMap slides = show.slides;
    list.apply(paramsFor(slides));
    list.show();
    QCoreApplication::sendPostedEvents();
    list.repaint();

    const ElementRef moved = ElementRef::fromString("shape-0");
    std::uint64_t edits = 0;
    const std::uint64_t before = list.thumbnails().renderCount();
    for (auto _ : state) {
        // One element of the second slide moves, as a drag on the canvas ends.
        SlideModel slide = *slides.find("slide-1");
        LayoutElementModel element = *slide.elements.find(moved);
        element.xPos = 31 + double(edits % 50);
        slide.elements.insert(moved, element);
        slides.insert(slide.uid, slide);
        list.apply(paramsFor(slides));
        list.repaint();
        ++edits;
    }
    state.counters["miniatures_per_edit"] =
        double(list.thumbnails().renderCount() - before) / double(edits);
}
BENCHMARK(BM_SlideListOneElementEdit)->Unit(benchmark::kMillisecond);

} // namespace
