#pragma once

#include "app/view_models/slide_editor_view_model.h"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QStackedWidget;

namespace tavrel {

class Clock;
class FilePanels;
class EditingInfoOverlay;
class ElementProperties;
class SlideProperties;
class ElementBlocksCache;
class LayoutCanvas;
class ShortcutArea;
class ShrunkSlideImages;
class SlideEditorBottomToolbar;
class SlideEditorTopToolbar;
class SlideEditorUnderToolbar;
class SlideList;
class SlideImageSource;
class SlideViewportWidget;
struct ElementBuildOptions;
struct LayoutCanvasViewModel;
struct PaintContext;
struct RenderCaches;

// The slide editor: tool bars above and below, the slide list, the canvas area with the selected
// slide on the layout canvas at the zoom's scale, and the properties drawer. The canvas area owns
// the editor's shortcuts and gets the focus back after a click in a panel, a list or a bar. It
// shows a view model and reports through its callbacks; it never reads the store.
class SlideEditor final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSlideListWidth = 160;
    static constexpr int kTrioBarHeight = 48;
    static constexpr int kTrioSlideMs = 250;

    // Pictures come from images, which outlives the editor (none: no pictures are drawn).
    explicit SlideEditor(const SlideImageSource *images, QWidget *parent = nullptr);
    ~SlideEditor() override;

    void apply(const SlideEditorViewModel &viewModel);
    // Times the long press and double clicks of an open container; it must outlive the editor
    // (none: a clock of the editor's own).
    void setClock(Clock *clock);
    // The open panel the slide properties' "Choose" shows (null: "Choose" is disabled); must
    // outlive the editor.
    void setFilePanels(FilePanels *panels);
    const SlideEditorViewModel &viewModel() const { return m_viewModel; }

    // Gives the focus back to the canvas area one turn later, unless an editable field or a
    // dialog has taken it meanwhile; does nothing once the editor is gone.
    std::function<void()> focusReturner();

    // The slots of the tool bars, the slide list and the drawer's panels, at their sizes.
    QWidget *toolbarSlot() const { return m_toolbar; }
    QWidget *slideListSlot() const { return m_slideList; }
    QWidget *bottomToolbarSlot() const { return m_bottomToolbar; }
    QWidget *underToolbarSlot() const { return m_underToolbar; }
    QWidget *drawerSlot() const { return m_drawer; }
    // The drawer's two pages: the slide's properties (an empty slot the slide panel goes into)
    // and the element panel; the view model's drawerDisplay chooses.
    QWidget *slidePropertiesSlot() const { return m_slidePropertiesSlot; }
    ElementProperties *elementProperties() const { return m_elementProperties; }
    SlideProperties *slideProperties() const { return m_slideProperties; }

    QWidget *canvasArea() const { return m_canvasArea; }
    LayoutCanvas *canvas() const { return m_canvas; }
    SlideViewportWidget *viewport() const { return m_viewport; }
    EditingInfoOverlay *infoOverlay() const { return m_overlay; }
    // The last pointer position over the canvas area, in window coordinates; where popups open.
    QPointF lastPointerPosition() const { return m_lastPointerPosition; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void watchPointer(QObject *object);
    void applyCanvas();
    void applyDrawer();
    void applySlideProperties();
    void bindShortcuts();
    void slideTrioBar();
    void returnFocus();
    void finishEditingGroup();
    void escapePressed();
    void elementDoubleClicked(const ElementRef &ref);
    void groupEditPressed(const ElementRef &ref);
    void secondaryClicked(const std::optional<ElementRef> &ref);
    // The main canvas's top-left corner in window coordinates; the origin before it is laid out.
    QPointF canvasOffset() const;
    std::vector<SubtitleFieldModel> subtitleFieldList() const;
    bool isTextOpen() const;
    EditingInfoOverlayStates overlayState() const;
    ElementMap::ValuePtr findElement(const ElementRef &ref) const;
    double renderScale() const;
    PaintContext paintContext() const;
    ElementBuildOptions elementOptions(bool inSlideEditor) const;
    // What the main canvas and the nested canvas of an open group share: the selection, the
    // scale and where their gestures go.
    LayoutCanvasViewModel canvasViewModel();
    // The open-element views (open_element_views.cpp).
    QWidget *buildOpenElement(QWidget *parent, const ElementRef &ref, QWidget *current);
    QWidget *buildOpenText(QWidget *parent, const ElementRef &ref, QWidget *current);
    QWidget *buildOpenContainer(QWidget *parent, const ElementRef &ref, QWidget *current);
    void containerItemClicked(const ElementRef &item);

    const SlideImageSource *m_images;
    SlideEditorViewModel m_viewModel;
    QWidget *m_toolbar;
    QWidget *m_slideList;
    QWidget *m_canvasArea;
    QWidget *m_drawer;
    QWidget *m_bottomToolbar;
    QWidget *m_underToolbar;
    EditingInfoOverlay *m_overlay;
    SlideViewportWidget *m_viewport;
    LayoutCanvas *m_canvas;
    ShortcutArea *m_shortcuts;
    QPropertyAnimation *m_trioSlide;
    std::unique_ptr<RenderCaches> m_caches;
    // The main canvas's blocks, kept for the elements an edit leaves as they were.
    std::unique_ptr<ElementBlocksCache> m_canvasBlocks;
    // The slide list draws miniatures from pictures decoded at its own small size.
    std::unique_ptr<ShrunkSlideImages> m_thumbnailImages;
    SlideEditorTopToolbar *m_topBar = nullptr;
    SlideEditorBottomToolbar *m_bottomBar = nullptr;
    SlideEditorUnderToolbar *m_trioBar = nullptr;
    SlideList *m_slides = nullptr;
    QStackedWidget *m_drawerPages = nullptr;
    QWidget *m_slidePropertiesSlot = nullptr;
    SlideProperties *m_slideProperties = nullptr;
    ElementProperties *m_elementProperties = nullptr;
    QPointF m_lastPointerPosition;
    // Stores a text as the text of the text element open for editing: the slide and the element
    // it was opened on, once.
    std::function<void(const std::string &)> m_commitOpenText;
    std::function<std::string()> m_openText;
    // The element the text editor shows, and its slide; empty while none is shown.
    ElementRef m_openTextRef;
    std::string m_openTextSlideId;
    bool m_focusedOnce = false;
    bool m_tearingDown = false;
    Clock *m_clock = nullptr;
    std::unique_ptr<Clock> m_ownClock;
};

} // namespace tavrel
