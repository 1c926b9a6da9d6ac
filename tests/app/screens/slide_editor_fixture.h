#pragma once

#include "app_window_fixture.h"

#include "app/screens/editor/slide_editor.h"
#include "core/layout-canvas/layout_canvas.h"

#include <QPoint>
#include <QPointF>

namespace tavrel::testing {

// The real window with the editor destination open on the real store, reducers and storage.
class SlideEditorTest : public AppWindowTest
{
protected:
    // Resizes the window, opens the editor and waits until the canvas area holds the focus.
    void openEditor(QSize windowSize = QSize(1920, 1080));

    SlideEditor *editor() const;
    LayoutCanvas *canvas() const;
    const SlideEditorViewModel &viewModel() const { return editor()->viewModel(); }
    const SlideEditorState &editorState() const { return *state().editorState; }
    const SlideModel *selectedSlide() const;

    // A point of the selected slide, slide units, as a pixel of the canvas.
    QPoint toCanvas(QPointF slidePoint) const;
    // Dispatches to the store and lets the screens apply the new state, as they do after the
    // store's queued notice.
    void dispatch(const Action &action);
    // Adds a slide through the editor's add-slide callback; it becomes the selected slide.
    void addSlide();
    // Chooses a tool as the tool bar does.
    void chooseTool(SlideEditorTool tool, TrioToolSelection trio = {});
    // A drag with the left button in small steps, as a hand makes it.
    void drag(QWidget *widget, QPoint from, QPoint to, int steps = 10);
    // What the window system sends for a double click: press, release, double click, release.
    void doubleClick(QWidget *widget, QPoint at);
    bool focusInCanvasArea() const;
};

} // namespace tavrel::testing
