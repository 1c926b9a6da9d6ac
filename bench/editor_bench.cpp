// The slide editor on a 200-slide deck of busy slides, through the real store and connector:
// one element edit from the dispatch to the painted frame, and a slide opened to its first
// painted frame. Run with QT_SCALE_FACTOR=2 for a device pixel ratio of 2.
#include "app/containers/slide_editor_container.h"
#include "app/effects/app_store.h"
#include "app/screens/editor/slide_editor.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store.h"
#include "core/async/qt_clock.h"
#include "core/layout-canvas/layout_canvas.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace tavrel;

// Times two steps of the slide editor against a store filled by dispatching the same actions the
// program uses. Each benchmark builds its own fixture: the slides go into the store first, then a
// container is made over that store and shown. A timed step dispatches one action, lets the event
// loop handle what that queued, and repaints at once, so the painting falls inside the measured
// time.
LayoutElementModel busyElement(int slide, int i)
{
    LayoutElementModel element;
    element.uid = ElementRef::fromSingle("e" + std::to_string(slide) + "-" + std::to_string(i));
    // Six columns and five rows for 30 elements: element 29 lands in column 5, row 4, at (1540,
    // 720). The steps of 300 and 170 leave 20 between neighbours of 280 by 150, so none overlap.
    element.xPos = 40.0 + (i % 6) * 300.0;
    element.yPos = 40.0 + (i / 6) * 170.0;
    element.width = 280;
    element.height = 150;
    // Elements 0, 3, 6 and so on are shapes, which gives 10 shapes and 20 texts on a slide of 30.
    if (i % 3 == 0) {
        ShapeElementModel shape;
        shape.fill = 0xff3366cc;
        element.child = shape;
    } else {
        TextElementModel text;
        text.text = "Scene " + std::to_string(slide) + ", line " + std::to_string(i) +
                    ": the quick brown fox jumps over the lazy dog";
        element.child = text;
    }
    return element;
}

// A shown editor over a deck of 200 slides with 30 elements each, the first slide selected.
struct EditorFixture
{
    // The order of the members matters: the container refers to the store and the services hold
    // the clock's address, so destruction in reverse order takes the container first and the clock
    // last.
    QtClock clock;
    AppStore app;
    std::unique_ptr<SlideEditorContainer> container;

    EditorFixture()
    {
        AppStoreServices services;
        services.clock = &clock;
        app = makeAppStore(std::move(services));
        for (int s = 0; s < 200; ++s) {
            SlideModel slide;
            slide.uid = "slide-" + std::to_string(s);
            slide.index = s;
            slide.backgroundColor = 0xffffffff;
            for (int i = 0; i < 30; ++i) {
                LayoutElementModel element = busyElement(s, i);
                slide.elements.insert(element.uid, element);
            }
            app.store->dispatch(AddNewSlide{slide});
        }
        app.store->dispatch(SelectSlide{"slide-0"});
        app.store->dispatch(SetZoomPercent{71, false});
        container = std::make_unique<SlideEditorContainer>(*app.store);
        container->resize(1920 - 72, 1080 - 56);
        container->show();
        settle();
    }

    // Handles the events that are pending now and returns; it does not wait for later ones.
    void settle() { QCoreApplication::processEvents(); }

    LayoutCanvas *canvas() const { return container->editor()->canvas(); }
};

void BM_ElementEditToPaintedFrame(benchmark::State &state)
{
    EditorFixture fixture;
    const ElementRef ref = ElementRef::fromSingle("e0-1");
    int step = 0;
    for (auto _ : state) {
        // The text alternates between 100 and 105, so no edit repeats the value before it. Element
        // e0-1 starts at 340, which makes the first edit a change too.
        const std::string x = std::to_string(100 + (step++ % 2) * 5);
        fixture.app.store->dispatch(UpdateElementProperties{
            {ref}, "slide-0", ElementProperty::xPos, ElementPropertyValue::text(x)});
        fixture.settle();
        // repaint() paints before it returns, where update() would only queue a paint for a later
        // pass of the loop.
        fixture.container->repaint();
    }
}
BENCHMARK(BM_ElementEditToPaintedFrame)->Unit(benchmark::kMillisecond);

void BM_SlideOpenedToFirstFrame(benchmark::State &state)
{
    EditorFixture fixture;
    int step = 0;
    for (auto _ : state) {
        // Runs through slide-1 to slide-199 and starts over at slide-1. Slide-0 is left out
        // because the fixture has selected it already, so each dispatch opens another slide than
        // the current one.
        fixture.app.store->dispatch(SelectSlide{"slide-" + std::to_string(1 + step++ % 199)});
        fixture.settle();
        fixture.canvas()->repaint();
    }
    state.counters["dpr"] = fixture.canvas()->devicePixelRatioF();
}
BENCHMARK(BM_SlideOpenedToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
