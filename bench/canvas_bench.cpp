// A repaint of the editor's canvas during a drag of one element over a slide of 100 elements (20
// of them turned photos, 40 texts, 40 shapes), at device pixel ratio 1 and 2. The blocks the
// drag does not touch are cached; the uncached run paints every block on every frame. Both paint
// the whole canvas each frame; the on-screen runs paint what the window repaints, the far moves
// repaint most of the canvas at once, and the first frame of a canvas in a fresh process is
// timed by canvas_first_frame_child.
#include "bench/support/canvas_slide.h"
#include "bench/support/shared_fixture.h"
#include "bench/support/x_server.h"
#include "core/layout-canvas/layout_canvas.h"
#include "tests/support/paint_counter.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tavrel;
using tavrel::bench::canvasBenchDraggedBlock;
using tavrel::bench::canvasBenchSlide;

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
    LayoutCanvasViewModel config;
    config.interactive = true;
    config.showGrid = true;
    config.elements = canvasBenchSlide();
    const ElementRef dragged = canvasBenchDraggedBlock();
    config.selectedElements.insert(dragged);
    config.renderScale = 1.0;
    config.callbacks.onElementsChanged = [](const LayoutBlockMap &) {};
    canvas.apply(config);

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
class ShownCanvas
{
public:
    // Whether the host keeps the blocks a drag reports, as the editor's store does.
    enum class Host { keepsNoDrag, keepsDrags };

    explicit ShownCanvas(Host host = Host::keepsNoDrag)
    {
        m_frame.setAutoFillBackground(true);
        m_frame.setPalette(QPalette(Qt::white));
        m_frame.resize(1920, 1080);
        m_canvas = new LayoutCanvas(&m_frame);
        m_canvas->setGeometry(0, 0, 1920, 1080);
        LayoutCanvasViewModel config;
        config.interactive = true;
        config.showGrid = true;
        config.elements = canvasBenchSlide();
        config.selectedElements.insert(canvasBenchDraggedBlock());
        config.renderScale = 1.0;
        config.callbacks.onElementsChanged = [](const LayoutBlockMap &) {};
        if (host == Host::keepsDrags) {
            config.callbacks.onElementsChanged = [this](const LayoutBlockMap &changed) {
                for (const auto &entry : changed)
                    m_config.elements.insertPtr(entry.key, entry.value);
                m_canvas->apply(m_config);
            };
        }
        m_config = config;
        m_canvas->apply(config);
        m_frame.show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const LayoutBlock &block = config.elements.at(canvasBenchDraggedBlock());
        m_centre = QPointF(block.xPos + block.width / 2, block.yPos + block.height / 2);
        m_pointer = m_centre;
    }

    LayoutCanvas &canvas() { return *m_canvas; }

    // On the dragged block, which stays where it was: the host keeps none of the drags.
    void press()
    {
        m_pointer = m_centre;
        m_direction = 1.0;
        m_step = 0;
        send(*m_canvas, QEvent::MouseButtonPress, m_pointer, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void pressAt(QPointF position)
    {
        m_pointer = position;
        send(*m_canvas, QEvent::MouseButtonPress, m_pointer, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    void release()
    {
        send(*m_canvas, QEvent::MouseButtonRelease, m_pointer, Qt::NoButton);
        QCoreApplication::processEvents();
    }

    // Where the press took the dragged block, and a point towards the far corner of the slide
    // from it: a move between them carries the block across most of the canvas.
    QPointF centre() const { return m_centre; }
    QPointF farPoint() const
    {
        return m_centre + QPointF(m_centre.x() < 960 ? 900 : -900, m_centre.y() < 540 ? 500 : -500);
    }

    void moveTo(QPointF position)
    {
        m_pointer = position;
        send(*m_canvas, QEvent::MouseMove, m_pointer, Qt::LeftButton);
    }

    // One move of six pixels, a grid step, and the repaint it causes; seconds. The drag turns
    // back every 40 moves.
    double timedMove()
    {
        if (++m_step % 40 == 0)
            m_direction = -m_direction;
        m_pointer += QPointF(6.0 * m_direction, 0.0);
        const auto start = std::chrono::steady_clock::now();
        send(*m_canvas, QEvent::MouseMove, m_pointer, Qt::LeftButton);
        QCoreApplication::processEvents();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

private:
    QWidget m_frame;
    LayoutCanvas *m_canvas = nullptr;
    LayoutCanvasViewModel m_config;
    QPointF m_centre;
    QPointF m_pointer;
    double m_direction = 1.0;
    int m_step = 0;
};

// Milliseconds at the fraction (0.5 the median) of the sorted seconds.
double percentileMs(std::vector<double> seconds, double fraction)
{
    if (seconds.empty())
        return 0.0;
    std::sort(seconds.begin(), seconds.end());
    const auto index =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(seconds.size())) - 1.0);
    return seconds[std::min(index, seconds.size() - 1)] * 1e3;
}

// The frames of a drag under way; the first frame of the drag, which sets up what the drag
// reuses, is the counter first_frame_ms and not among the timed ones.
void BM_CanvasDragFrameOnScreen(benchmark::State &state)
{
    ShownCanvas shown;
    shown.press();
    const double first = shown.timedMove();
    testing::PaintCounter counter;
    shown.canvas().installEventFilter(&counter);
    std::vector<double> frames;
    for (auto _ : state) {
        const double seconds = shown.timedMove();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
    }
    shown.canvas().removeEventFilter(&counter);
    shown.release();
    state.counters["dpr"] = shown.canvas().devicePixelRatioF();
    state.counters["paintsPerFrame"] = static_cast<double>(counter.count) /
                                       static_cast<double>(std::max<std::size_t>(1, frames.size()));
    state.counters["first_frame_ms"] = first * 1e3;
    state.counters["median_ms"] = percentileMs(frames, 0.5);
    state.counters["p99_ms"] = percentileMs(frames, 0.99);
}
BENCHMARK(BM_CanvasDragFrameOnScreen)
    ->UseManualTime()
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

// The first frame of each new drag: press, the first move and its repaint (the release between
// drags is not timed).
void BM_CanvasDragStartOnScreen(benchmark::State &state)
{
    ShownCanvas shown;
    std::vector<double> frames;
    for (auto _ : state) {
        shown.press();
        const double seconds = shown.timedMove();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        shown.release();
    }
    state.counters["dpr"] = shown.canvas().devicePixelRatioF();
    state.counters["median_ms"] = percentileMs(frames, 0.5);
    state.counters["p99_ms"] = percentileMs(frames, 0.99);
}
BENCHMARK(BM_CanvasDragStartOnScreen)
    ->UseManualTime()
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// Takes the canvas's paint events in its place and keeps what they would repaint.
class RepaintRecorder final : public QObject
{
public:
    QRegion region;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        region += static_cast<QPaintEvent *>(event)->region();
        return true;
    }
};

// A flick: one move that carries the dragged photo across the slide, so that what it repaints
// (where the photo was and is now) covers more than a quarter of the canvas, and that repaint at
// device pixel ratio 1 and 2: the window's own repaint region, painted onto a picture of the
// ratio. The moves go back and forth within one drag (fresh 0), or each is the one move of a new
// drag whose result the host keeps, as a flick in the editor is (fresh 1). The counter
// repaint_fraction is the share of the canvas repainted; release_ms (fresh drags) the median of
// the release that follows and its repaint, not timed.
void BM_CanvasFarMoveDuringDrag(benchmark::State &state)
{
    const qreal ratio = static_cast<qreal>(state.range(0));
    const bool fresh = state.range(1) != 0;
    ShownCanvas shown(fresh ? ShownCanvas::Host::keepsDrags : ShownCanvas::Host::keepsNoDrag);
    LayoutCanvas &canvas = shown.canvas();
    RepaintRecorder recorder;
    canvas.installEventFilter(&recorder);
    QImage target(QSize(1920, 1080) * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);
    target.fill(Qt::white);
    // The repaint the window asked for, onto the picture.
    auto paintRecorded = [&] {
        QPainter painter(&target);
        painter.setClipRegion(recorder.region);
        painter.fillRect(recorder.region.boundingRect(), Qt::white);
        canvas.paintCanvas(painter);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    };
    std::vector<double> frames;
    std::vector<double> releases;
    double repainted = 0.0;
    bool far = false;
    if (!fresh)
        shown.press();
    for (auto _ : state) {
        // Fresh drags start where the last one left the block.
        if (fresh)
            shown.pressAt(far ? shown.farPoint() : shown.centre());
        far = !far;
        recorder.region = QRegion();
        const auto start = std::chrono::steady_clock::now();
        shown.moveTo(far ? shown.farPoint() : shown.centre());
        QCoreApplication::processEvents();
        paintRecorded();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        const QRect box = recorder.region.boundingRect() & QRect(0, 0, 1920, 1080);
        repainted += double(box.width()) * double(box.height()) / (1920.0 * 1080.0);
        if (fresh) {
            recorder.region = QRegion();
            const auto released = std::chrono::steady_clock::now();
            shown.release();
            paintRecorded();
            releases.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count());
        }
    }
    if (!fresh)
        shown.release();
    canvas.removeEventFilter(&recorder);
    state.counters["median_ms"] = percentileMs(frames, 0.5);
    state.counters["p99_ms"] = percentileMs(frames, 0.99);
    if (fresh)
        state.counters["release_ms"] = percentileMs(releases, 0.5);
    state.counters["repaint_fraction"] =
        repainted / double(std::max<std::size_t>(1, frames.size()));
}
BENCHMARK(BM_CanvasFarMoveDuringDrag)
    ->ArgNames({"dpr", "fresh"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

enum class FirstFrameDisplay { theBenchmarks, xvfb };

// The first frame of the canvas in a fresh process, at device pixel ratio 1 and 2, straight
// after start-up (warm 0) or after the warm-up the splash screen runs while it waits (warm 1).
// Each iteration is a new canvas_first_frame_child, which prints its own timing. The child paints
// on the benchmarks' own platform, or on an X server of a 3840 by 2160 screen with a window
// manager, which the benchmark starts.
void canvasFirstFrameInAFreshProcess(benchmark::State &state, FirstFrameDisplay display)
{
    const auto ratio = state.range(0);
    const bool warm = state.range(1) != 0;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
    if (display == FirstFrameDisplay::xvfb) {
        const QString x = bench::sharedFixture<bench::XServer>().display();
        if (x.isEmpty()) {
            state.SkipWithError("Xvfb is not installed or did not start");
            return;
        }
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), x);
    }
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    double warmUpMs = 0.0;
    std::vector<double> frames;
    for (auto _ : state) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QStringLiteral(TAVREL_CANVAS_FIRST_FRAME_CHILD),
                    warm ? QStringList{QStringLiteral("--warm")} : QStringList{});
        if (!child.waitForFinished(60000) || child.exitCode() != 0) {
            state.SkipWithError("the child process failed");
            return;
        }
        const QStringList times =
            QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        if (times.size() != 3 || times[2].toDouble() != double(ratio)) {
            state.SkipWithError("the child printed no times, or painted at another ratio");
            return;
        }
        const double seconds = times[0].toDouble() / 1e3;
        state.SetIterationTime(seconds);
        frames.push_back(seconds);
        warmUpMs += times[1].toDouble();
    }
    state.counters["median_ms"] = percentileMs(frames, 0.5);
    state.counters["warm_up_ms"] = benchmark::Counter(warmUpMs, benchmark::Counter::kAvgIterations);
}

void BM_CanvasFirstFrameInAFreshProcess(benchmark::State &state)
{
    canvasFirstFrameInAFreshProcess(state, FirstFrameDisplay::theBenchmarks);
}

void BM_CanvasFirstFrameInAFreshProcessUnderXvfb(benchmark::State &state)
{
    canvasFirstFrameInAFreshProcess(state, FirstFrameDisplay::xvfb);
}

BENCHMARK(BM_CanvasFirstFrameInAFreshProcess)
    ->ArgNames({"dpr", "warm"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFirstFrameInAFreshProcessUnderXvfb)
    ->ArgNames({"dpr", "warm"})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->Args({2, 1})
    ->UseManualTime()
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

} // namespace
