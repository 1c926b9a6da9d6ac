// An element drag written back by the slides reducer: one element three groups deep in a slide
// of 200 elements, in a deck with 10, 100 or 1000 other slides. The reducer copies only the path
// it changes, so the time should not grow with the number of untouched slides.

#include "app/store/slides/slides_actions.h"
#include "app/store/slides/slides_state_reducer.h"
#include "core/rendering/layout_block.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace tavrel;

namespace {

constexpr int kElementsPerLevel = 50;
const std::string kEditedSlide = "edited-slide";

LayoutElementModel shape(const ElementRef &ref, int i)
{
    LayoutElementModel e;
    e.uid = ref;
    e.xPos = 10.0 + 7.0 * i;
    e.yPos = 20.0 + 3.0 * i;
    e.width = 60.0;
    e.height = 40.0;
    e.child = ShapeElementModel{};
    return e;
}

// 50 shapes under parent, and below them the next level's group, three levels deep: 200 shapes
// and three groups. The groups hold their children at positions relative to their corner.
ElementMap level(const ElementRef &parent, int depth)
{
    ElementMap elements;
    for (int i = 0; i < kElementsPerLevel; ++i) {
        const ElementRef ref =
            parent.withSuffix("e" + std::to_string(depth) + "-" + std::to_string(i));
        elements.insert(ref, shape(ref, i));
    }
    if (depth < 3) {
        const ElementRef ref = parent.withSuffix("g" + std::to_string(depth + 1));
        LayoutElementModel g;
        g.uid = ref;
        g.xPos = 15.0;
        g.yPos = 25.0;
        g.child = GroupElementModel{level(ref, depth + 1)};
        // Sized to its children, which start at its corner's offset (10, 20) and reach
        // (10 + 7 * 49 + 60, 20 + 3 * 49 + 40) or the next group's extent.
        g.width = 413.0 + 15.0 * (3 - depth - 1);
        g.height = 207.0 + 25.0 * (3 - depth - 1);
        elements.insert(ref, std::move(g));
    }
    return elements;
}

SlideModel slide(const std::string &uid, int index, ElementMap elements)
{
    SlideModel s;
    s.uid = uid;
    s.index = index;
    s.elements = std::move(elements);
    return s;
}

SlidesStatePtr deck(int otherSlides)
{
    auto state = std::make_shared<SlidesState>();
    for (int i = 0; i < otherSlides; ++i) {
        ElementMap elements;
        for (int j = 0; j < 20; ++j) {
            const ElementRef ref =
                ElementRef::fromSingle("s" + std::to_string(i) + "-" + std::to_string(j));
            elements.insert(ref, shape(ref, j));
        }
        state->slides.insert("slide-" + std::to_string(i),
                             slide("slide-" + std::to_string(i), i, elements));
    }
    state->slides.insert(kEditedSlide, slide(kEditedSlide, otherSlides, level(ElementRef(), 0)));
    return state;
}

void BM_DragElementThreeGroupsDeep(benchmark::State &bench)
{
    const int otherSlides = static_cast<int>(bench.range(0));
    SlidesStatePtr state = deck(otherSlides);
    const ElementRef dragged = ElementRef::fromString("g1/g2/g3/e3-20");

    // The first drag refits the groups once; the measured ones then move the element to and fro
    // inside them, as the canvas reports it during a gesture.
    int step = 0;
    const auto drag = [&](const SlidesStatePtr &from) {
        OrderedMap<ElementRef, LayoutBlock> blocks;
        LayoutBlock block;
        block.id = dragged;
        block.xPos = 150.0 + (step++ % 2);
        block.yPos = 80.0;
        block.width = 60.0;
        block.height = 40.0;
        blocks.insert(dragged, block);
        return slidesStateReducer(from, UpdateElementDimensions{kEditedSlide, blocks});
    };
    state = drag(state);
    for (auto _ : bench) {
        SlidesStatePtr next = drag(state);
        benchmark::DoNotOptimize(next.get());
        state = std::move(next);
    }
    bench.counters["other slides"] = otherSlides;
}

} // namespace

BENCHMARK(BM_DragElementThreeGroupsDeep)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
