// Reading and writing "slidedata.json" for decks of 25 to 600 slides of 40 elements each. Time
// per element should stay flat as the deck grows.

#include "core/elements/layout_element_model.h"
#include "core/models/json_fields.h"
#include "core/slides/slide_data_model.h"

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <string>

using namespace tavrel;

namespace {

// A multiple of the eight kinds of content, so each slide holds exactly five of each.
constexpr int kElementsPerSlide = 40;

// Spreads elements by index so that their numbers differ: index 39 lands at x 390, y 214.5 with
// rotation 0.3. The rotation repeats every four elements. The child is taken by value and moved
// in, which spares a second copy of groups and containers.
LayoutElementModel placed(const ElementRef &ref, LayoutElementChild child, int i)
{
    LayoutElementModel element;
    element.uid = ref;
    element.xPos = 10.0 * i;
    element.yPos = 5.5 * i;
    element.width = 320.0;
    element.height = 90.0;
    element.rotation = 0.1 * (i % 4);
    element.child = std::move(child);
    return element;
}

// One of each kind in turn; groups and containers hold two children each.
LayoutElementChild contentFor(const ElementRef &ref, int i)
{
    // Derived from the element's index alone, so every slide refers to the same track names, and a
    // group's children share the track of their group.
    const TrackRef track{"track-" + std::to_string(i)};
    switch (i % 8) {
    case 0:
        return TextElementModel{"Tonight the role of {ROLE_" + std::to_string(i) + "} is played by",
                                {}};
    case 1:
        return ActorElementModel{track, 0xffffffff};
    case 2:
        return TrackElementModel{track, 0xffeeeeee};
    case 3:
        return ShapeElementModel{ShapeElementType::circle, 0x80ff0000, 0xff000000, 2.0};
    case 4:
        return ImageElementModel{ImageRef{"image-" + std::to_string(i), ".png"}};
    case 5:
        return HeadshotElementModel{track};
    case 6: {
        GroupElementModel group;
        for (int c = 0; c < 2; ++c) {
            // The suffix extends the parent's ref, so the two children differ from each other and
            // from the children of other elements. The same ref serves as map key and as uid, and
            // the two must agree.
            const ElementRef childRef = ref.withSuffix("child-" + std::to_string(c));
            group.children.insert(childRef, placed(childRef, HeadshotElementModel{track}, c));
        }
        return group;
    }
    // Takes remainder 7, and as the default it also makes every path return a value.
    default: {
        ContainerElementModel container;
        for (int c = 0; c < 2; ++c) {
            const ElementRef childRef = ref.withSuffix("item-" + std::to_string(c));
            container.children.insert(childRef, placed(childRef, TrackElementModel{track, 0}, c));
        }
        return container;
    }
    }
}

// Element refs include the slide's uid, as in "slide-3-element-5", so they are unique across the
// deck and not just within a slide.
SlideDataModel makeDeck(std::size_t slideCount)
{
    SlideDataModel data;
    data.slides.reserve(slideCount);
    for (std::size_t s = 0; s < slideCount; ++s) {
        SlideModel slide;
        slide.uid = "slide-" + std::to_string(s);
        slide.index = static_cast<std::int64_t>(s);
        slide.name = "Slide " + std::to_string(s);
        slide.backgroundRef = ImageRef{"background-" + std::to_string(s), ".jpg"};
        slide.elements.reserve(kElementsPerSlide);
        for (int e = 0; e < kElementsPerSlide; ++e) {
            const ElementRef ref =
                ElementRef::fromSingle(slide.uid + "-element-" + std::to_string(e));
            slide.elements.insert(ref, placed(ref, contentFor(ref, e), e));
        }
        // Copied out first because the slide is moved in the same call: arguments are evaluated in
        // no fixed order, so reading the uid there could find it already moved from.
        const std::string key = slide.uid;
        data.slides.insert(key, std::move(slide));
    }
    return data;
}

void setCounters(benchmark::State &state, std::size_t bytes)
{
    // N is the number of slides. With a fixed number of elements per slide, a linear fit over
    // slides is also one over elements.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // Counts top-level elements only. Five groups and five containers add 20 nested ones per
    // slide, so a deck of 600 reports 24,000 items while 36,000 elements are read or written.
    state.SetItemsProcessed(state.iterations() * state.range(0) * kElementsPerSlide);
}

// Text to records: parse, then fromMap.
void BM_ReadSlideData(benchmark::State &state)
{
    // The deck is a temporary that is gone once its text exists, so only the text stays in memory
    // beside the records being read.
    const std::string text = json::dump(makeDeck(static_cast<std::size_t>(state.range(0))).toMap());
    for (auto _ : state) {
        SlideDataModel data = SlideDataModel::fromMap(json::parseDocument(text));
        benchmark::DoNotOptimize(data);
    }
    setCounters(state, text.size());
}

// Records to text, as a save writes them.
void BM_WriteSlideData(benchmark::State &state)
{
    const SlideDataModel data = makeDeck(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Goes through toText, while the reading benchmark makes its input with json::dump, so the
        // byte counts of the two need not match.
        std::string text = data.toText();
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    setCounters(state, bytes);
}

// The records alone, without the JSON text: the part this library owns.
void BM_SlideDataFromMap(benchmark::State &state)
{
    // Built ahead of the loop and only read in it, so parsing and the making of the deck stay out
    // of the figure.
    const Json map = makeDeck(static_cast<std::size_t>(state.range(0))).toMap();
    for (auto _ : state) {
        SlideDataModel data = SlideDataModel::fromMap(map);
        benchmark::DoNotOptimize(data);
    }
    setCounters(state, 0);
}

void BM_SlideDataToMap(benchmark::State &state)
{
    const SlideDataModel data = makeDeck(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        Json map = data.toMap();
        benchmark::DoNotOptimize(map);
    }
    setCounters(state, 0);
}

// Passed to Apply, which calls it with each benchmark as it is registered, so all four run the
// same sizes and their rows can be compared. The sizes are listed because they follow no single
// multiplier.
void deckSizes(benchmark::internal::Benchmark *bench)
{
    for (const int slides : {25, 50, 100, 200, 300, 600})
        bench->Arg(slides);
    bench->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ReadSlideData)->Apply(deckSizes);
BENCHMARK(BM_WriteSlideData)->Apply(deckSizes);
BENCHMARK(BM_SlideDataFromMap)->Apply(deckSizes);
BENCHMARK(BM_SlideDataToMap)->Apply(deckSizes);

// Supplies main for this source alone; the benchmarks above register themselves during static
// initialisation, before it runs.
BENCHMARK_MAIN();
