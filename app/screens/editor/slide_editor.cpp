/*
 * Lays out the slide canvas with its toolbars, slide list and properties drawer, and keeps them in
 * step with one view model. apply stores an open text that is about to go, replaces m_viewModel
 * and then passes its parts on to the children, the overlay and the shortcuts. Edits go the other
 * way, through callbacks of the model that the lambdas set here mostly look up when they run, so
 * they reach the latest model. The event filter records the last pointer position for menus and
 * popups, and returnFocus hands the keys back to the canvas area.
 */
#include "app/screens/editor/slide_editor.h"

#include "app/screens/editor/slide_list/slide_list.h"
#include "app/screens/editor/toolbars/slide_editor_toolbars.h"
#include "app/services/show_slide_images.h"

#include "app/controls/focus_return.h"
#include "app/controls/properties_drawer.h"
#include "app/screens/editor/canvas_context_menu.h"
#include "app/screens/editor/editing_info_overlay.h"
#include "app/screens/editor/element_editing.h"
#include "app/screens/editor/open_text_element.h"
#include "app/screens/editor/properties/element_properties.h"
#include "app/screens/editor/properties/element_property_helpers.h"
#include "app/screens/editor/properties/slide_properties.h"
#include "app/shortcut_activators/return_key.h"
#include "app/shortcut_activators/shortcut_area.h"
#include "core/async/clock.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/slide_background.h"
#include "core/slide-viewport/slide_viewport_widget.h"
#include "core/theme/geometry.h"
#include "core/theme/theme.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tavrel {

namespace {

// The longest side of the pictures the slide list's miniatures are drawn from.
constexpr int kThumbnailPictureSide = 200;

// Callers fill a slot through slot->layout()->addWidget, so the layout has to be set here. Without
// margins or spacing the content takes up the whole slot.
QWidget *makeSlot(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

// Track and actor elements count as text too, so while one is open the editing keys are left to
// its editor, just as for a plain text element.
bool isTextKind(const LayoutElementModel &element)
{
    return element.child.is<TextElementModel>() || element.child.is<TrackElementModel>() ||
           element.child.is<ActorElementModel>();
}

} // namespace

// Builds the widget tree once, with an empty model; the contents come with apply. Shortcut keys
// are mapped to intents here for good, while bindShortcuts decides anew on each apply what an
// intent does. The image source is kept as a bare pointer that is not deleted here, and later
// applies use it again, so it has to outlive them.
SlideEditor::SlideEditor(const SlideImageSource *images, QWidget *parent)
    : QWidget(parent), m_images(images), m_toolbar(makeSlot("editor.toolbar", this)),
      m_slideList(makeSlot("editor.slideList", this)), m_canvasArea(new QWidget(this)),
      m_drawer(new PropertiesDrawer(this)), m_bottomToolbar(makeSlot("editor.bottomToolbar", this)),
      m_underToolbar(makeSlot("editor.underToolbar", m_canvasArea)),
      m_overlay(new EditingInfoOverlay(m_canvasArea)), m_viewport(new SlideViewportWidget),
      m_canvas(new LayoutCanvas),
      m_shortcuts(new ShortcutArea(m_canvasArea, Qt::WidgetWithChildrenShortcut)),
      m_trioSlide(new QPropertyAnimation(m_underToolbar, "pos", this)),
      m_caches(std::make_unique<RenderCaches>(RenderCacheLimits{})),
      m_canvasBlocks(std::make_unique<ElementBlocksCache>())
{
    setObjectName(QStringLiteral("editor"));
    m_toolbar->setFixedHeight(geometry::kEditorToolbarHeight);
    m_bottomToolbar->setFixedHeight(geometry::kBottomBarHeight);
    m_slideList->setFixedWidth(kSlideListWidth);
    m_drawer->setObjectName(QStringLiteral("editor.drawer"));
    m_drawer->setFixedWidth(geometry::kPropertiesDrawerWidth);
    m_canvasArea->setObjectName(QStringLiteral("editor.canvasArea"));
    // A press in the area takes the focus, so a typed value is committed before the press
    // selects another element.
    m_canvasArea->setFocusPolicy(Qt::ClickFocus);
    m_viewport->setObjectName(QStringLiteral("editor.viewport"));
    m_canvas->setObjectName(QStringLiteral("editor.canvas"));
    // Without tracking, Qt sends mouse moves to a widget only while a button is held down.
    m_canvas->setMouseTracking(true);
    m_canvas->setPaintContext(paintContext());
    m_viewport->setScrollable(true);
    // A white slide on a near-white scaffold shows no edge.
    m_viewport->setScaffoldBackgroundColor(theme::colors().background);
    m_viewport->setFrameEdgeColor(theme::colors().slideEdge);
    m_viewport->setChild(m_canvas);
    m_overlay->setContent(m_viewport);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_toolbar);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(m_slideList);
    row->addWidget(m_canvasArea, 1);
    row->addWidget(m_drawer);
    column->addLayout(row, 1);
    column->addWidget(m_bottomToolbar);

    // The canvas area is a stack: the overlay with the canvas over all of it, the trio bar on
    // top, kept out of sight above the area unless the trio tool is chosen.
    m_underToolbar->setFixedHeight(kTrioBarHeight);
    // This is also the target slideTrioBar computes for any tool but the trio, so the first apply
    // with another tool finds the bar in place and animates nothing.
    m_underToolbar->move(0, -kTrioBarHeight);
    m_underToolbar->raise();
    m_trioSlide->setDuration(kTrioSlideMs);
    m_trioSlide->setEasingCurve(QEasingCurve::InOutCubic);
    m_canvasArea->installEventFilter(this);
    // This installs the filter on the area a second time, which does no harm: Qt drops the earlier
    // entry, so an event still arrives once. Descendants that exist now are covered here, later
    // ones through ChildAdded.
    watchPointer(m_canvasArea);

    const SlideImageSource *thumbnailSource = images;
    // Only a ShowSlideImages can be wrapped to give small pictures. Any other source, null
    // included, goes to the slide list unchanged. The list gets a bare pointer to the wrapper, so
    // the member keeps it alive.
    if (const auto *shown = dynamic_cast<const ShowSlideImages *>(images)) {
        m_thumbnailImages = std::make_unique<ShrunkSlideImages>(*shown, kThumbnailPictureSide);
        thumbnailSource = m_thumbnailImages.get();
    }
    m_topBar = new SlideEditorTopToolbar([this] { returnFocus(); }, m_toolbar);
    m_toolbar->layout()->addWidget(m_topBar);
    m_bottomBar = new SlideEditorBottomToolbar([this] { returnFocus(); }, m_bottomToolbar);
    m_bottomToolbar->layout()->addWidget(m_bottomBar);
    m_trioBar = new SlideEditorUnderToolbar(m_underToolbar);
    m_underToolbar->layout()->addWidget(m_trioBar);
    m_slides = new SlideList(thumbnailSource, m_slideList);
    m_slideList->layout()->addWidget(m_slides);
    m_drawerPages = new QStackedWidget;
    m_drawerPages->setObjectName(QStringLiteral("editor.drawer.pages"));
    m_slidePropertiesSlot = makeSlot("editor.drawer.slideProperties", m_drawerPages);
    m_elementProperties = new ElementProperties(m_drawerPages);
    // Needs m_slidePropertiesSlot to exist. It creates m_slideProperties, which
    // applySlideProperties dereferences without a check, so this has to happen before the first
    // apply.
    setFilePanels(nullptr);
    m_drawerPages->addWidget(m_slidePropertiesSlot);
    m_drawerPages->addWidget(m_elementProperties);
    static_cast<PropertiesDrawer *>(m_drawer)->setChild(m_drawerPages);

    m_shortcuts->map(ShortcutActivators::selectAll(), SelectAllIntent{});
    m_shortcuts->map(ShortcutActivators::copy(), CopyIntent{});
    m_shortcuts->map(ShortcutActivators::paste(), PasteIntent{});
    m_shortcuts->map(ShortcutActivators::undo(), UndoIntent{});
    m_shortcuts->map(ShortcutActivators::redo(), RedoIntent{});
    m_shortcuts->map(ShortcutActivators::group(), GroupIntent{});
    m_shortcuts->map(ShortcutActivators::ungroup(), UngroupIntent{});
    m_shortcuts->map(ShortcutActivators::deleteKeys(), DeleteIntent{});
    m_shortcuts->map(ShortcutActivators::escape(), EscapeIntent{});

    m_canvas->setOpenElementBuilder([this](QWidget *host, const ElementRef &ref, QWidget *current) {
        return buildOpenElement(host, ref, current);
    });
    // Each callback is tested when the button is used and not when it is set, so these can be
    // installed once and still follow a model that arrives later.
    m_overlay->setCallbacks({
        .onFinishEditingContainer =
            [this] {
                if (m_viewModel.onCloseElement)
                    m_viewModel.onCloseElement();
            },
        .onFinishContainerizing =
            [this] {
                if (m_viewModel.onExitContainerizing)
                    m_viewModel.onExitContainerizing();
            },
        .onCancelChoosing =
            [this] {
                if (m_viewModel.onCancelChoosing)
                    m_viewModel.onCancelChoosing();
            },
        .onFinishEditingGroup = [this] { finishEditingGroup(); },
    });
}

// Qt deletes child widgets in the base class destructor, after the members of this class, the
// caches among them, are gone. Deleting the overlay by hand turns that order round for the canvas
// it holds.
SlideEditor::~SlideEditor()
{
    // A text field losing the focus as it goes stores nothing: the store's connector may be
    // gone already.
    m_tearingDown = true;
    // The canvas paints with the editor's caches: it goes first.
    delete m_overlay;
}

// The returned function may be kept by others for longer than the editor lives. The QPointer turns
// null when the editor is deleted, and the call then does nothing.
std::function<void()> SlideEditor::focusReturner()
{
    return [editor = QPointer<SlideEditor>(this)] {
        if (editor)
            editor->returnFocus();
    };
}

void SlideEditor::returnFocus()
{
    returnFocusAfterCommit(m_canvasArea);
}

// Only the first showing moves the focus; when the editor is hidden and shown again, the focus
// stays where it is.
void SlideEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_canvasArea->setFocus(Qt::OtherFocusReason);
    }
}

// A key press gets here when the focused child has ignored it and Qt passes it up the parents. One
// that neither bar uses continues to the base class.
void SlideEditor::keyPressEvent(QKeyEvent *event)
{
    // A tool reached by Tab takes Return as it takes Space.
    if (pressFocusedButtonOnReturn(m_toolbar, event, CheckableButtons::press) ||
        pressFocusedButtonOnReturn(m_underToolbar, event, CheckableButtons::press))
        return;
    QWidget::keyPressEvent(event);
}

// Walks the whole widget tree below the object, as Qt does not pass a child's events to a filter
// on its parent. WA_Hover makes Qt send HoverMove even to widgets without mouse tracking. Children
// that are not widgets, such as layouts, are skipped.
void SlideEditor::watchPointer(QObject *object)
{
    object->installEventFilter(this);
    if (auto *widget = qobject_cast<QWidget *>(object))
        widget->setAttribute(Qt::WA_Hover);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watchPointer(child);
    }
}

// Watches without consuming: each case ends in the base class, so the event still reaches its
// widget.
bool SlideEditor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // No layout manages the overlay and the trio bar, so they are sized by hand. The bar's
        // position is not touched, since the animation may be moving it at that moment.
        if (watched == m_canvasArea) {
            m_overlay->setGeometry(m_canvasArea->rect());
            m_underToolbar->resize(m_canvasArea->width(), kTrioBarHeight);
        }
        break;
    case QEvent::ChildAdded: {
        // Qt sends this while the child may still be under construction, so only its plain widget
        // side can be used here. Having the filter from now on, the child reports its own later
        // children the same way.
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child->isWidgetType())
            watchPointer(child);
        break;
    }
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !window())
            break;
        // A press is kept too: the menu of a right click opens where it was pressed, even
        // without a move before it.
        const QPointF local = event->type() == QEvent::HoverMove
                                  ? static_cast<QHoverEvent *>(event)->position()
                                  : static_cast<QMouseEvent *>(event)->position();
        // Window coordinates: popups are placed in the window, never on the screen.
        const QPointF inWindow = widget->mapTo(window(), local);
        // With nothing open, a finished click gives the keys back to the canvas area. While an
        // element is open the focus is left alone, or a click into its text would take the caret
        // away. The position recorded next is in window coordinates: a point (10, 20) in a widget
        // at (200, 48) is kept as (210, 68).
        if (event->type() == QEvent::MouseButtonRelease && m_viewModel.openElementId.isEmpty())
            returnFocus();
        m_lastPointerPosition = inWindow;
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// An open id that finds no element on the selected slide counts as no open text.
bool SlideEditor::isTextOpen() const
{
    const ElementMap::ValuePtr open = findElement(m_viewModel.openElementId);
    return open && isTextKind(*open);
}

// The first match wins: choosing a container hides the containerizing state, and that one hides
// any open element. An open element that is neither a container nor a group, such as a text, gives
// none.
EditingInfoOverlayStates SlideEditor::overlayState() const
{
    if (m_viewModel.isChoosingContainer)
        return EditingInfoOverlayStates::choosing;
    if (m_viewModel.containerizingId.isNotEmpty())
        return EditingInfoOverlayStates::containerizing;
    const ElementMap::ValuePtr open = findElement(m_viewModel.openElementId);
    if (open && open->child.is<ContainerElementModel>())
        return EditingInfoOverlayStates::editingContainer;
    if (open && open->child.is<GroupElementModel>())
        return EditingInfoOverlayStates::editingGroup;
    return EditingInfoOverlayStates::none;
}

void SlideEditor::setClock(Clock *clock)
{
    m_clock = clock;
}

// Replaces the panel and not just its contents. Deleting the old widget also takes it out of the
// slot's layout, and the new one starts blank, so it is filled from the current model at once.
void SlideEditor::setFilePanels(FilePanels *panels)
{
    // The panels are fixed when the panel is made.
    delete m_slideProperties;
    m_slideProperties = new SlideProperties(panels, m_slidePropertiesSlot);
    m_slidePropertiesSlot->layout()->addWidget(m_slideProperties);
    applySlideProperties();
}

void SlideEditor::applySlideProperties()
{
    const SlideEditorViewModel &vm = m_viewModel;
    SlidePropertiesViewModel params = slidePropertiesValues(vm.slides.find(vm.selectedSlideId));
    // The focus returns even when the model has no callback, so a field does not hold on to the
    // keys after its value is entered.
    params.onPropertyChanged = [this](SlideProperty property, const ElementPropertyValue &value) {
        if (m_viewModel.onSlidePropertyChanged)
            m_viewModel.onSlidePropertyChanged(property, value);
        returnFocus();
    };
    // At once, before the buttons may be disabled: Qt would hand their focus on along the
    // chain, to a field of the drawer.
    params.onDeleteSlide = [this] {
        m_canvasArea->setFocus(Qt::OtherFocusReason);
        if (m_viewModel.onDeleteSlide)
            m_viewModel.onDeleteSlide();
    };
    params.onDuplicateSlide = [this] {
        m_canvasArea->setFocus(Qt::OtherFocusReason);
        if (m_viewModel.onDuplicateSlide)
            m_viewModel.onDuplicateSlide();
    };
    params.onClearBackgroundImage = [this] {
        if (m_viewModel.onClearBackgroundImage)
            m_viewModel.onClearBackgroundImage();
    };
    m_slideProperties->apply(std::move(params));
}

// Can be called again with any new state. The order matters: the open text is stored while
// m_viewModel is still the old one, and the model is replaced before the canvas, drawer, shortcuts
// and trio bar are updated, since those steps read the member and not the argument.
void SlideEditor::apply(const SlideEditorViewModel &viewModel)
{
    // The text editor goes with this state (another slide, the element closed): its text is
    // stored first, on the slide and element it was opened on.
    const bool textCloses =
        m_openTextRef.isNotEmpty() && (viewModel.openElementId != m_openTextRef ||
                                       viewModel.selectedSlideId != m_openTextSlideId);
    if (textCloses) {
        // Cleared before the commit, so that if storing the text leads to another apply, that one
        // does not store it a second time.
        m_openTextRef = ElementRef();
        if (m_commitOpenText && m_openText)
            m_commitOpenText(m_openText());
        // The canvas area takes the focus before the field is hidden: Qt would hand it to the
        // next widget in the chain, a field of the drawer or a slide of the list.
        QWidget *focus = QApplication::focusWidget();
        if (qobject_cast<OpenTextField *>(focus) && m_canvasArea->isAncestorOf(focus))
            m_canvasArea->setFocus(Qt::OtherFocusReason);
    }
    m_viewModel = viewModel;
    m_topBar->apply(viewModel.toolbarViewModel);
    m_bottomBar->apply(viewModel.toolbarViewModel);
    m_trioBar->apply(viewModel.toolbarViewModel);
    SlideListViewModel list;
    list.slides = viewModel.slides;
    list.slideWidth = viewModel.slideWidth;
    list.slideHeight = viewModel.slideHeight;
    list.selectedSlideId = viewModel.selectedSlideId;
    // A click in the list leaves the keys with the canvas area, so Ctrl+V pastes onto the slide
    // just chosen.
    list.onSlideSelected = [this](const std::string &slideId) {
        if (m_viewModel.onSlideSelected)
            m_viewModel.onSlideSelected(slideId);
        returnFocus();
    };
    list.onSlidesReordered = [this](std::int64_t oldIndex, std::int64_t newIndex) {
        if (m_viewModel.onSlidesReordered)
            m_viewModel.onSlidesReordered(oldIndex, newIndex);
        returnFocus();
    };
    m_slides->apply(std::move(list));
    m_canvasArea->setCursor(viewModel.containerizingId.isNotEmpty() ? Qt::PointingHandCursor
                                                                    : Qt::ArrowCursor);
    m_overlay->setOverlayState(overlayState());
    applyCanvas();
    applyDrawer();
    bindShortcuts();
    slideTrioBar();
    // A hidden editor keeps the focus when nothing else in the window takes it.
    QWidget *focus = QApplication::focusWidget();
    // The focus is read afresh after the updates, as they may have hidden the widget that held it.
    // Only a hidden widget inside the canvas area is relieved; a focus elsewhere stays.
    if (textCloses && focus && !focus->isVisible() && m_canvasArea->isAncestorOf(focus))
        m_canvasArea->setFocus(Qt::OtherFocusReason);
}

ElementMap::ValuePtr SlideEditor::findElement(const ElementRef &ref) const
{
    return getElement(m_viewModel.slides.find(m_viewModel.selectedSlideId), ref);
}

// The zoom is kept in whole percent and the canvas takes a factor: 150 becomes 1.5. The division
// is done in double, so 75 gives 0.75 and not 0.
double SlideEditor::renderScale() const
{
    return static_cast<double>(m_viewModel.zoomPercent) / 100.0;
}

// The context carries a bare pointer to the editor's caches, so whatever paints with it has to be
// gone before they are.
PaintContext SlideEditor::paintContext() const
{
    PaintContext paint;
    paint.caches = m_caches.get();
    return paint;
}

ElementBuildOptions SlideEditor::elementOptions(bool inSlideEditor) const
{
    ElementBuildOptions options;
    options.actors = m_viewModel.actors;
    options.castChange = m_viewModel.castChange;
    options.trackRefsByName = m_viewModel.trackRefsByName;
    options.tracks = m_viewModel.tracks;
    options.images = m_images;
    // The highlight of the container being filled belongs to the editing canvas alone; with false
    // the same elements are built without it.
    if (inSlideEditor) {
        options.isInSlideEditor = true;
        options.highlightedContainerId = m_viewModel.containerizingId;
    }
    return options;
}

// Holds the settings that do not depend on the open element or the tool: selection, scale and the
// element callbacks. applyCanvas adds the rest. The lambdas capture only this and read m_viewModel
// when they run.
LayoutCanvasViewModel SlideEditor::canvasViewModel()
{
    LayoutCanvasViewModel config;
    config.interactive = true;
    config.selectedElements = m_viewModel.selectedElementIds;
    config.renderScale = renderScale();
    LayoutCanvasCallbacks &callbacks = config.callbacks;
    callbacks.onSelectedElementsChanged = [this](const OrderedSet<ElementRef> &ids) {
        if (m_viewModel.onSelectionChanged)
            m_viewModel.onSelectionChanged(ids);
    };
    callbacks.onElementsChanged = [this](const LayoutBlockMap &blocks) {
        if (m_viewModel.onElementsChanged)
            m_viewModel.onElementsChanged(blocks);
    };
    callbacks.onElementDoubleClick = [this](const ElementRef &ref) { elementDoubleClicked(ref); };
    callbacks.onElementSecondaryClick = [this](const std::optional<ElementRef> &ref,
                                               const QPointF &,
                                               const QPointF &) { secondaryClicked(ref); };
    return config;
}

void SlideEditor::applyCanvas()
{
    const SlideEditorViewModel &vm = m_viewModel;
    m_viewport->setSlideSize(vm.slideWidth, vm.slideHeight);
    m_viewport->setRenderScale(renderScale());
    m_viewport->setBackgroundDecoration(
        getBackgroundDecoration(vm.slides, vm.selectedSlideId, m_images));

    LayoutCanvasViewModel config = canvasViewModel();
    config.showGrid = vm.showGrid;
    config.clipContents = true;
    // If the selected slide is not found, the elements stay empty and the canvas shows just the
    // background.
    if (const SlideModel *slide = vm.slides.find(vm.selectedSlideId))
        config.elements = m_canvasBlocks->build(slide->elements, elementOptions(true));
    // The canvas gets the root of the open reference, while overlayState looks up the full one.
    // The test keeps root from being called on an empty reference.
    config.openElementId = vm.openElementId.isEmpty() ? ElementRef() : vm.openElementId.root();
    config.isPlacingElement = vm.selectedTool != SlideEditorTool::pointer;
    config.allowDragSelection = true;
    // The tool is read at the click and not captured, so the element placed matches the tool
    // chosen at that time.
    config.callbacks.onPlaceElement = [this](double x, double y) {
        if (m_viewModel.onPlaceElement)
            m_viewModel.onPlaceElement(x, y, m_viewModel.selectedTool,
                                       m_viewModel.toolbarViewModel.selectedTrioTool);
    };
    // A press on the backstop ends editing only while something is open; otherwise it has no
    // effect here.
    config.callbacks.onBackstopPointerDown = [this] {
        if (m_viewModel.openElementId.isNotEmpty())
            finishEditingGroup();
    };
    m_canvas->apply(std::move(config));
}

void SlideEditor::applyDrawer()
{
    applySlideProperties();
    DrawerCards cards = buildDrawerCards(m_viewModel, focusReturner());
    // Read before the cards are moved away in the next step. Both pages are brought up to date,
    // whichever is shown, so switching between them shows no old values.
    const bool showElements = cards.showsElementPanel;
    m_elementProperties->apply(std::move(cards));
    m_drawerPages->setCurrentWidget(showElements ? static_cast<QWidget *>(m_elementProperties)
                                                 : m_slidePropertiesSlot);
}

// Most actions are copies of the model's callbacks, and whether a text is open is captured by
// value, so this has to run on each apply. If it did not, the keys would keep calling the previous
// model.
void SlideEditor::bindShortcuts()
{
    const SlideEditorViewModel &vm = m_viewModel;
    const bool textOpen = isTextOpen();
    // While a text element is open the keys go to its editor, Escape aside.
    auto unlessText = [textOpen](const std::function<void()> &action) {
        return textOpen ? std::function<void()>() : action;
    };
    m_shortcuts->setAction(SelectAllIntent{}, unlessText(vm.onSelectAll));
    m_shortcuts->setAction(CopyIntent{}, unlessText(vm.onCopy));
    // Stays empty when the model cannot paste, so the intent gets no action instead of a wrapper
    // around an empty function, which would throw when called. The delete action below is built
    // the same way. Both pass no value for the optional argument.
    std::function<void()> paste;
    if (vm.onPaste)
        paste = [onPaste = vm.onPaste] { onPaste(std::nullopt); };
    m_shortcuts->setAction(PasteIntent{}, unlessText(paste));
    m_shortcuts->setAction(UndoIntent{}, unlessText(vm.onUndo));
    m_shortcuts->setAction(RedoIntent{}, unlessText(vm.onRedo));
    m_shortcuts->setAction(GroupIntent{}, unlessText(vm.onGroup));
    m_shortcuts->setAction(UngroupIntent{}, unlessText(vm.onUngroup));
    std::function<void()> remove;
    if (vm.onDelete)
        remove = [onDelete = vm.onDelete] { onDelete(std::nullopt); };
    m_shortcuts->setAction(DeleteIntent{}, unlessText(remove));
    m_shortcuts->setAction(EscapeIntent{}, [this] { escapePressed(); });
}

void SlideEditor::slideTrioBar()
{
    m_underToolbar->resize(m_canvasArea->width(), kTrioBarHeight);
    const QPoint target(0, m_viewModel.selectedTool == SlideEditorTool::trio ? 0 : -kTrioBarHeight);
    // apply can run many times during one slide, for instance at each selection change. A slide
    // already heading for the target is left to finish, as restarting it would begin the easing
    // again each time.
    if (m_trioSlide->endValue() == QVariant(target) &&
        m_trioSlide->state() == QAbstractAnimation::Running)
        return;
    if (m_underToolbar->pos() == target)
        return;
    // Starts from where the bar is now. If the tool changes while the bar is on its way down at y
    // = -10, it turns back from -10 instead of jumping to an end first.
    m_trioSlide->stop();
    m_trioSlide->setStartValue(m_underToolbar->pos());
    m_trioSlide->setEndValue(target);
    m_trioSlide->start();
}

// An open element takes Escape first. The model's own onEscape is reached only when nothing is
// open, so leaving an element and then acting on the selection takes two presses.
void SlideEditor::escapePressed()
{
    if (m_viewModel.openElementId.isNotEmpty())
        finishEditingGroup();
    else if (m_viewModel.onEscape)
        m_viewModel.onEscape();
}

// Serves any open element and not just groups: Escape, a press on the backstop and the overlay's
// button all come here. An open text is stored first, while the model still names its element, as
// onFinishEditing may bring a new state in which that element is closed.
void SlideEditor::finishEditingGroup()
{
    if (isTextOpen() && m_commitOpenText && m_openText)
        m_commitOpenText(m_openText());
    if (m_viewModel.onFinishEditing)
        m_viewModel.onFinishEditing();
}

void SlideEditor::elementDoubleClicked(const ElementRef &ref)
{
    handleElementEditing(m_canvasArea, this, ref, EditingType::overlay, m_lastPointerPosition,
                         subtitleFieldList(), m_viewModel);
}

// Differs from a double click only in the editing type. It is reached from the context menu, with
// the position recorded by the event filter.
void SlideEditor::groupEditPressed(const ElementRef &ref)
{
    handleElementEditing(m_canvasArea, this, ref, EditingType::group, m_lastPointerPosition,
                         subtitleFieldList(), m_viewModel);
}

void SlideEditor::secondaryClicked(const std::optional<ElementRef> &ref)
{
    // The canvas reports the press on the screen; menus are placed in the window, where the
    // press was recorded on its way to the canvas.
    QPointer<SlideEditor> self(this);
    handleSecondaryClick(ref, m_lastPointerPosition, canvasOffset(), renderScale(), this,
                         m_viewModel, [self](const ElementRef &group) {
                             if (self)
                                 self->groupEditPressed(group);
                         });
}

// The top left corner of the canvas contents in window coordinates, to match
// m_lastPointerPosition. A canvas at (220, 50) in the window whose contents start at (4, 4) gives
// (224, 54). A hidden canvas gives the zero point.
QPointF SlideEditor::canvasOffset() const
{
    if (!window() || !m_canvas->isVisible())
        return {};
    return QPointF(m_canvas->mapTo(window(), m_canvas->contentRect().topLeft()));
}

// Copies the fields out in the map's order, so the list stays valid if the model is replaced while
// it is in use. Each entry's value is dereferenced unchecked and must not be null.
std::vector<SubtitleFieldModel> SlideEditor::subtitleFieldList() const
{
    std::vector<SubtitleFieldModel> fields;
    fields.reserve(m_viewModel.subtitleFields.size());
    for (const auto &entry : m_viewModel.subtitleFields)
        fields.push_back(*entry.value);
    return fields;
}

} // namespace tavrel
