// The first frame of the benchmarks' canvas in this fresh process:
//   canvas_first_frame_child [--warm]
// The canvas appears in a window already on the screen, as the editor's canvas takes the place
// of the splash screen in the main window. With --warm, the warm-up the splash screen starts runs
// first and the canvas is shown once it has finished, as after the splash's pause. Prints
// "<first frame ms> <warm-up ms> <device pixel ratio>": the first frame counts from showing the
// canvas to the end of its first paint.
#include "bench/support/canvas_slide.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/rendering/rendering_warm_up.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPalette>

#include <cstdio>
#include <cstring>

namespace {

// The filter counts a paint as it arrives; the loop looks again once it has been handled.
void waitForPaint(const tavrel::testing::PaintCounter &painted)
{
    while (painted.count == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool warm = argc > 1 && std::strcmp(argv[1], "--warm") == 0;
    QWidget window;
    window.setAutoFillBackground(true);
    window.setPalette(QPalette(Qt::white));
    window.resize(1920, 1080);
    tavrel::testing::PaintCounter windowPainted;
    window.installEventFilter(&windowPainted);
    window.show();
    waitForPaint(windowPainted);
    // The photos stand for pictures the show's storage has decoded already.
    tavrel::LayoutCanvasViewModel config;
    config.interactive = true;
    config.showGrid = true;
    config.elements = tavrel::bench::canvasBenchSlide();
    config.selectedElements.insert(tavrel::bench::canvasBenchDraggedBlock());
    config.renderScale = 1.0;
    config.callbacks.onElementsChanged = [](const tavrel::LayoutBlockMap &) {};

    QElapsedTimer timer;
    double warmUpMs = 0.0;
    if (warm) {
        timer.start();
        tavrel::warmUpSlideRendering().waitForFinished();
        warmUpMs = double(timer.nsecsElapsed()) / 1e6;
    }

    timer.start();
    auto *canvas = new tavrel::LayoutCanvas(&window);
    canvas->setGeometry(0, 0, 1920, 1080);
    tavrel::testing::PaintCounter painted;
    canvas->installEventFilter(&painted);
    canvas->apply(config);
    canvas->show();
    waitForPaint(painted);
    const double firstFrameMs = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%.3f %.3f %g\n", firstFrameMs, warmUpMs, canvas->devicePixelRatioF());
    return 0;
}
