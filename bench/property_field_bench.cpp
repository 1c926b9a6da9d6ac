// One keystroke in a property field of the editor's drawer with 50 texts selected, through the
// real store and connector: the key typed into the font size field, the commit when the field
// loses the focus, the store's update of all 50 texts and the painted canvas (and, apart, the
// rest of the window settled). Run with
// QT_SCALE_FACTOR=2 for a device pixel ratio of 2.
#include "app/containers/slide_editor_container.h"
#include "app/controls/property_field.h"
#include "app/effects/app_store.h"
#include "app/screens/editor/properties/element_properties.h"
#include "app/screens/editor/slide_editor.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/element_ref_set.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store.h"
#include "core/async/qt_clock.h"
#include "core/layout-canvas/layout_canvas.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace tavrel;

constexpr int kSelected = 50;

LayoutElementModel textElement(int i)
{
    LayoutElementModel element;
    element.uid = ElementRef::fromSingle("t" + std::to_string(i));
    element.xPos = 40.0 + (i % 10) * 185.0;
    element.yPos = 40.0 + (i / 10) * 200.0;
    element.width = 180;
    element.height = 150;
    TextElementModel text;
    text.text = "Line " + std::to_string(i) + ": the quick brown fox";
    text.style.fontSize = 24;
    element.child = text;
    return element;
}

// The editor in a shown window with one slide of 50 texts, all selected, and a button beside it
// for the click that ends an edit.
struct PanelFixture
{
    QtClock clock;
    AppStore app;
    QWidget window;
    SlideEditorContainer *container = nullptr;
    QPushButton *elsewhere = nullptr;
    testing::PaintCounter paints;

    PanelFixture()
    {
        AppStoreServices services;
        services.clock = &clock;
        app = makeAppStore(std::move(services));
        SlideModel slide;
        slide.uid = "slide-0";
        slide.backgroundColor = 0xffffffff;
        ElementRefSet all;
        for (int i = 0; i < kSelected; ++i) {
            LayoutElementModel element = textElement(i);
            slide.elements.insert(element.uid, element);
            all.insert(element.uid);
        }
        app.store->dispatch(AddNewSlide{slide});
        app.store->dispatch(SelectSlide{"slide-0"});
        app.store->dispatch(SetZoomPercent{71, false});
        app.store->dispatch(SelectElements{all});
        auto *column = new QVBoxLayout(&window);
        container = new SlideEditorContainer(*app.store, nullptr, &window);
        column->addWidget(container, 1);
        elsewhere = new QPushButton(QStringLiteral("elsewhere"), &window);
        column->addWidget(elsewhere);
        window.resize(1920 - 72, 1080 - 56);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            throw std::runtime_error("the window did not become active");
        QCoreApplication::processEvents();
    }

    PropertyField *sizeField() const
    {
        return container->editor()->elementProperties()->findChild<PropertyField *>(
            QStringLiteral("drawer.text.size"));
    }
    LayoutCanvas *canvas() const { return container->editor()->canvas(); }
};

// Until the canvas shows the change, or until the window has painted all that the change left for
// later too (the slide's miniature, the drawer's fields).
void keystroke(benchmark::State &state, bool untilSettled)
{
    PanelFixture fixture;
    PropertyField *size = fixture.sizeField();
    if (!size || size->text() != QStringLiteral("24")) {
        state.SkipWithError("the size field does not show the selection's size");
        return;
    }
    int step = 0;
    long paints = 0;
    fixture.canvas()->installEventFilter(&fixture.paints);
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(size->input(), Qt::LeftButton, {}, QPoint(4, 10));
        QTest::keyClick(size->input(), Qt::Key_End);
        QTest::keyClick(size->input(), Qt::Key_Backspace);
        QCoreApplication::processEvents();
        fixture.paints.count = 0;
        state.ResumeTiming();
        // "24" and "25" by turns, so every commit changes all 50 texts.
        QTest::keyClick(size->input(), step++ % 2 == 0 ? Qt::Key_5 : Qt::Key_4);
        QTest::mouseClick(fixture.elsewhere, Qt::LeftButton);
        // The press repaints the window at once. A canvas it left for later is painted when
        // the events come, and one that did not paint then either is painted now.
        if (fixture.paints.count == 0)
            QCoreApplication::processEvents();
        if (fixture.paints.count == 0)
            fixture.canvas()->repaint();
        if (untilSettled)
            QCoreApplication::processEvents();
        state.PauseTiming();
        paints += fixture.paints.count;
        QCoreApplication::processEvents();
        fixture.paints.count = 0;
        state.ResumeTiming();
    }
    state.counters["canvasPaints"] =
        benchmark::Counter(static_cast<double>(paints), benchmark::Counter::kAvgIterations);
    state.counters["dpr"] = fixture.canvas()->devicePixelRatioF();
    state.counters["selected"] = kSelected;
}
void BM_KeystrokeInAPropertyFieldToPaintedCanvas(benchmark::State &state)
{
    keystroke(state, false);
}
BENCHMARK(BM_KeystrokeInAPropertyFieldToPaintedCanvas)->Unit(benchmark::kMillisecond);

void BM_KeystrokeInAPropertyFieldToSettledWindow(benchmark::State &state)
{
    keystroke(state, true);
}
BENCHMARK(BM_KeystrokeInAPropertyFieldToSettledWindow)->Unit(benchmark::kMillisecond);

} // namespace
