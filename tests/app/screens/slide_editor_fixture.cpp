/*
 * Drives the slide editor through the application window: it opens the editor, finds its widgets
 * by object name and turns slide points into canvas pixels for mouse events. The accessors look up
 * widgets and state afresh on each call, so a test sees the current ones after every step.
 * openEditor() comes first, and addSlide() before work on a selected slide.
 */
#include "slide_editor_fixture.h"

#include "support/widget_lookup.h"

#include <QApplication>
#include <QTest>

namespace tavrel::testing {

void SlideEditorTest::openEditor(QSize windowSize)
{
    window().resize(windowSize);
    // A window manager may keep the window maximised at the size the screen leaves it.
    ASSERT_TRUE(
        eventuallyAdvancing([&] { return state().windowState->size == QSizeF(window().size()); }));
    click(QStringLiteral("home.rail.editor"));
    ASSERT_TRUE(eventually([&] { return shown(QStringLiteral("editor.canvas")) != nullptr; }));
    // Focus is awaited as well as the canvas, because tests send keys to the focused widget.
    ASSERT_TRUE(eventually([&] { return focusInCanvasArea(); }));
}

SlideEditor *SlideEditorTest::editor() const
{
    return window().findChild<SlideEditor *>(QStringLiteral("editor"));
}

LayoutCanvas *SlideEditorTest::canvas() const
{
    return window().findChild<LayoutCanvas *>(QStringLiteral("editor.canvas"));
}

const SlideModel *SlideEditorTest::selectedSlide() const
{
    return state().slidesState->slides.find(editorState().selectedSlideId);
}

QPoint SlideEditorTest::toCanvas(QPointF slidePoint) const
{
    const double scale = canvas()->config().renderScale;
    // With the content at (10, 20) and a scale of 0.5, slide point (100, 200) becomes pixel (60,
    // 120).
    return (QPointF(canvas()->contentRect().topLeft()) + slidePoint * scale).toPoint();
}

void SlideEditorTest::dispatch(const Action &action)
{
    store().dispatch(action);
    drainEvents();
}

void SlideEditorTest::addSlide()
{
    // Counted before the callback, so the wait can see the slide arrive.
    const std::size_t before = state().slidesState->slides.size();
    viewModel().toolbarViewModel.onAddSlide();
    ASSERT_TRUE(eventually([&] { return state().slidesState->slides.size() == before + 1; }));
}

void SlideEditorTest::chooseTool(SlideEditorTool tool, TrioToolSelection trio)
{
    viewModel().toolbarViewModel.onToolSelected(tool, trio);
}

void SlideEditorTest::drag(QWidget *widget, QPoint from, QPoint to, int steps)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // With zero steps no move is sent, just the press and the release.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

void SlideEditorTest::doubleClick(QWidget *widget, QPoint at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

bool SlideEditorTest::focusInCanvasArea() const
{
    return focusInside(QStringLiteral("editor.canvasArea"));
}

} // namespace tavrel::testing
