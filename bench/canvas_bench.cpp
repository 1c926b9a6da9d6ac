// A repaint of the editor's canvas during a drag of one element over a slide of 100 elements (20
// of them turned photos, 40 texts, 40 shapes), at device pixel ratio 1 and 2. The blocks the
// drag does not touch are cached; the uncached run paints every block on every frame. Both paint
// the whole canvas each frame; the on-screen run paints what the window repaints.
#include "core/layout-canvas/layout_canvas.h"
#include "core/rendering/element_views.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using namespace tavrel;

QImage photo(int seed)
{
    QImage image(1200, 900, QImage::Format_RGB32);
    std::mt19937 random(static_cast<unsigned>(seed));
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1200, 900);
    gradient.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 120, 220));
    gradient.setColorAt(1, QColor::fromHsv(seed * 91 % 360, 200, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i) {
        painter.setBrush(QColor::fromRgb(random() & 0xffffff));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(random() % 1200, random() % 900), 20 + random() % 60,
                            20 + random() % 60);
    }
    return image;
}

LayoutBlockMap slide()
{
    LayoutBlockMap blocks;
    std::mt19937 random(7);
    for (int i = 0; i < 100; ++i) {
        LayoutBlock block;
        block.id = ElementRef::fromSingle("element-" + std::to_string(i));
        block.xPos = random() % 1700;
        block.yPos = random() % 900;
        if (i % 5 == 0) {
            block.width = 240;
            block.height = 180;
            block.rotation = ((random() % 60) - 30) * 0.01;
            block.child = makeView(ImageElement{photo(i)});
        } else if (i % 5 == 1 || i % 5 == 3) {
            block.width = 400;
            block.height = 80;
            TextElementStyle style;
            style.fontSize = 36;
            style.color = 0xff202040;
            block.child = makeView(TextElement::make("Tonight the role is played by", style));
        } else {
            block.width = 150;
            block.height = 100;
            block.child =
                makeView(ShapeElement{i % 2 ? ShapeElementType::circle : ShapeElementType::square,
                                      0xff3070c0, 0xff000000, 2.0});
        }
        blocks.insert(block.id, block);
    }
    return blocks;
}

void send(QWidget &widget, QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, position, widget.mapToGlobal(position),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

void canvasRepaintDuringDrag(benchmark::State &state, bool cached)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    LayoutCanvas canvas;
    canvas.resize(1920, 1080);
    LayoutCanvasConfig config;
    config.interactive = true;
    config.showGrid = true;
    config.elements = slide();
    // A photo in the middle of the stack, so blocks lie both below and above it.
    const ElementRef dragged = ElementRef::fromSingle("element-50");
    config.selectedElements.insert(dragged);
    config.renderScale = 1.0;
    config.callbacks.onElementsChanged = [](const LayoutBlockMap &) {};
    canvas.setConfig(config);

    const LayoutBlock &block = config.elements.at(dragged);
    QPointF pointer(block.xPos + block.width / 2, block.yPos + block.height / 2);
    send(canvas, QEvent::MouseButtonPress, pointer, Qt::LeftButton);

    QImage target(QSize(1920, 1080) * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    double direction = 1.0;
    int step = 0;
    for (auto _ : state) {
        // Six pixels a frame: every frame moves the block by a grid step.
        if (++step % 40 == 0)
            direction = -direction;
        pointer += QPointF(6.0 * direction, 0.0);
        send(canvas, QEvent::MouseMove, pointer, Qt::LeftButton);
        if (!cached)
            canvas.setPaintContext(PaintContext{});
        target.fill(Qt::white);
        QPainter painter(&target);
        canvas.paintCanvas(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    send(canvas, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
}

void BM_CanvasRepaintDuringDrag(benchmark::State &state)
{
    canvasRepaintDuringDrag(state, true);
}

void BM_CanvasRepaintDuringDragUncached(benchmark::State &state)
{
    canvasRepaintDuringDrag(state, false);
}

BENCHMARK(BM_CanvasRepaintDuringDrag)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasRepaintDuringDragUncached)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same drag as the screen paints it: a shown canvas on a filled frame, each move followed by
// the window's own repaint of what changed. The device pixel ratio is the screen's: run with
// QT_SCALE_FACTOR=2 for 2.
void BM_CanvasDragFrameOnScreen(benchmark::State &state)
{
    QWidget frame;
    frame.setAutoFillBackground(true);
    frame.setPalette(QPalette(Qt::white));
    frame.resize(1920, 1080);
    auto *canvas = new LayoutCanvas(&frame);
    canvas->setGeometry(0, 0, 1920, 1080);
    LayoutCanvasConfig config;
    config.interactive = true;
    config.showGrid = true;
    config.elements = slide();
    const ElementRef dragged = ElementRef::fromSingle("element-50");
    config.selectedElements.insert(dragged);
    config.renderScale = 1.0;
    config.callbacks.onElementsChanged = [](const LayoutBlockMap &) {};
    canvas->setConfig(config);
    frame.show();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();

    const LayoutBlock &block = config.elements.at(dragged);
    QPointF pointer(block.xPos + block.width / 2, block.yPos + block.height / 2);
    send(*canvas, QEvent::MouseButtonPress, pointer, Qt::LeftButton);
    QCoreApplication::processEvents();
    testing::PaintCounter counter;
    canvas->installEventFilter(&counter);
    double direction = 1.0;
    int step = 0;
    for (auto _ : state) {
        if (++step % 40 == 0)
            direction = -direction;
        pointer += QPointF(6.0 * direction, 0.0);
        send(*canvas, QEvent::MouseMove, pointer, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    canvas->removeEventFilter(&counter);
    send(*canvas, QEvent::MouseButtonRelease, pointer, Qt::NoButton);
    state.counters["dpr"] = canvas->devicePixelRatioF();
    state.counters["paintsPerFrame"] =
        static_cast<double>(counter.count) / static_cast<double>(std::max<int>(1, step));
}
BENCHMARK(BM_CanvasDragFrameOnScreen)->Unit(benchmark::kMillisecond);

} // namespace
