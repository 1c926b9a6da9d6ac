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
#include "app/screens/editor/properties/slide_properties.h"
#include "app/shortcut_activators/shortcut_area.h"
#include "app/theme/geometry.h"
#include "app/theme/theme.h"
#include "core/async/qt_clock.h"
#include "core/layout-canvas/container_editor.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/rendering/container_layout.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/render_caches.h"
#include "core/rendering/slide_background.h"
#include "core/slide-viewport/slide_viewport_widget.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace tavrel {

namespace {

// The longest side of the pictures the slide list's miniatures are drawn from.
constexpr int kThumbnailPictureSide = 200;

const char *const kOpenRefProperty = "openElementRef";

QWidget *makeSlot(const QString &name, QWidget *parent)
{
    auto *slot = new QWidget(parent);
    slot->setObjectName(name);
    auto *layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return slot;
}

const SlideModel *selectedSlideOf(const SlideEditorViewModel &viewModel)
{
    return viewModel.slides.find(viewModel.selectedSlideId);
}

ElementMap::ValuePtr findElement(const SlideEditorViewModel &viewModel, const ElementRef &ref)
{
    const SlideModel *slide = selectedSlideOf(viewModel);
    if (!slide || ref.isEmpty())
        return nullptr;
    // Walks the path through the children of groups and containers.
    ElementMap::ValuePtr element = slide->elements.ptr(ElementRef::fromSingle(ref.ids().front()));
    ElementRef path = ElementRef::fromSingle(ref.ids().front());
    for (std::size_t i = 1; element && i < ref.ids().size(); ++i) {
        path = path.withSuffix(ref.ids()[i]);
        if (const auto *group = element->child.as<GroupElementModel>())
            element = group->children.ptr(path);
        else if (const auto *container = element->child.as<ContainerElementModel>())
            element = container->children.ptr(path);
        else
            element = nullptr;
    }
    return element;
}

bool isTextKind(const LayoutElementModel &element)
{
    return element.child.is<TextElementModel>() || element.child.is<TrackElementModel>() ||
           element.child.is<ActorElementModel>();
}

ElementBuildOptions buildOptions(const SlideEditorViewModel &viewModel,
                                 const SlideImageSource *images, bool inSlideEditor)
{
    ElementBuildOptions options;
    options.actors = viewModel.actors;
    options.castChange = viewModel.castChange;
    options.trackRefsByName = viewModel.trackRefsByName;
    options.tracks = viewModel.tracks;
    options.images = images;
    if (inSlideEditor) {
        options.isInSlideEditor = true;
        options.highlightedContainerId = viewModel.containerizingId;
    }
    return options;
}

} // namespace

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
    m_canvas->setMouseTracking(true);
    PaintContext paint;
    paint.caches = m_caches.get();
    m_canvas->setPaintContext(paint);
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
    m_underToolbar->move(0, -kTrioBarHeight);
    m_underToolbar->raise();
    m_trioSlide->setDuration(kTrioSlideMs);
    m_trioSlide->setEasingCurve(QEasingCurve::InOutCubic);
    m_canvasArea->installEventFilter(this);
    watchPointer(m_canvasArea);

    const SlideImageSource *thumbnailSource = images;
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

SlideEditor::~SlideEditor()
{
    // A text field losing the focus as it goes stores nothing: the store's connector may be
    // gone already.
    m_tearingDown = true;
    // The canvas paints with the editor's caches: it goes first.
    delete m_overlay;
}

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

void SlideEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focusedOnce) {
        m_focusedOnce = true;
        m_canvasArea->setFocus(Qt::OtherFocusReason);
    }
}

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

bool SlideEditor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_canvasArea) {
            m_overlay->setGeometry(m_canvasArea->rect());
            m_underToolbar->resize(m_canvasArea->width(), kTrioBarHeight);
        }
        break;
    case QEvent::ChildAdded: {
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

bool SlideEditor::isTextOpen() const
{
    const ElementMap::ValuePtr open = findElement(m_viewModel, m_viewModel.openElementId);
    return open && isTextKind(*open);
}

EditingInfoOverlayStates SlideEditor::overlayState() const
{
    if (m_viewModel.isChoosingContainer)
        return EditingInfoOverlayStates::choosing;
    if (m_viewModel.containerizingId.isNotEmpty())
        return EditingInfoOverlayStates::containerizing;
    const ElementMap::ValuePtr open = findElement(m_viewModel, m_viewModel.openElementId);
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
    SlidePropertiesParams params = slidePropertiesValues(vm.slides.find(vm.selectedSlideId));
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

void SlideEditor::apply(const SlideEditorViewModel &viewModel)
{
    // The text editor goes with this state (another slide, the element closed): its text is
    // stored first, on the slide and element it was opened on.
    const bool textCloses =
        m_openTextRef.isNotEmpty() && (viewModel.openElementId != m_openTextRef ||
                                       viewModel.selectedSlideId != m_openTextSlideId);
    if (textCloses) {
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
    SlideListParams list;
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
    if (textCloses && focus && !focus->isVisible() && m_canvasArea->isAncestorOf(focus))
        m_canvasArea->setFocus(Qt::OtherFocusReason);
}

void SlideEditor::applyCanvas()
{
    const SlideEditorViewModel &vm = m_viewModel;
    const double renderScale = static_cast<double>(vm.zoomPercent) / 100.0;
    m_viewport->setSlideSize(vm.slideWidth, vm.slideHeight);
    m_viewport->setRenderScale(renderScale);
    m_viewport->setBackgroundDecoration(
        getBackgroundDecoration(vm.slides, vm.selectedSlideId, m_images));

    LayoutCanvasConfig config;
    config.interactive = true;
    config.showGrid = vm.showGrid;
    config.clipContents = true;
    const SlideModel *slide = selectedSlideOf(vm);
    if (slide)
        config.elements = m_canvasBlocks->build(slide->elements, buildOptions(vm, m_images, true));
    config.selectedElements = vm.selectedElementIds;
    config.openElementId = vm.openElementId.isEmpty() ? ElementRef() : vm.openElementId.root();
    config.renderScale = renderScale;
    config.isPlacingElement = vm.selectedTool != SlideEditorTool::pointer;
    config.allowDragSelection = true;
    LayoutCanvasCallbacks &callbacks = config.callbacks;
    callbacks.onSelectedElementsChanged = [this](const OrderedSet<ElementRef> &ids) {
        if (m_viewModel.onSelectionChanged)
            m_viewModel.onSelectionChanged(ids);
    };
    callbacks.onElementsChanged = [this](const LayoutBlockMap &blocks) {
        if (m_viewModel.onElementsChanged)
            m_viewModel.onElementsChanged(blocks);
    };
    callbacks.onPlaceElement = [this](double x, double y) {
        if (m_viewModel.onPlaceElement)
            m_viewModel.onPlaceElement(x, y, m_viewModel.selectedTool,
                                       m_viewModel.toolbarViewModel.selectedTrioTool);
    };
    callbacks.onElementDoubleClick = [this](const ElementRef &ref) { elementDoubleClicked(ref); };
    callbacks.onElementSecondaryClick = [this](const std::optional<ElementRef> &ref,
                                               const QPointF &,
                                               const QPointF &) { secondaryClicked(ref); };
    callbacks.onBackstopPointerDown = [this] {
        if (m_viewModel.openElementId.isNotEmpty())
            finishEditingGroup();
    };
    m_canvas->setConfig(std::move(config));
}

void SlideEditor::applyDrawer()
{
    applySlideProperties();
    DrawerCards cards = buildDrawerCards(m_viewModel, focusReturner());
    const bool showElements = cards.showsElementPanel;
    m_elementProperties->apply(std::move(cards));
    m_drawerPages->setCurrentWidget(showElements ? static_cast<QWidget *>(m_elementProperties)
                                                 : m_slidePropertiesSlot);
}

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
    if (m_trioSlide->endValue() == QVariant(target) &&
        m_trioSlide->state() == QAbstractAnimation::Running)
        return;
    if (m_underToolbar->pos() == target)
        return;
    m_trioSlide->stop();
    m_trioSlide->setStartValue(m_underToolbar->pos());
    m_trioSlide->setEndValue(target);
    m_trioSlide->start();
}

void SlideEditor::escapePressed()
{
    if (m_viewModel.openElementId.isNotEmpty())
        finishEditingGroup();
    else if (m_viewModel.onEscape)
        m_viewModel.onEscape();
}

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
    handleSecondaryClick(ref, m_lastPointerPosition, canvasOffset(),
                         static_cast<double>(m_viewModel.zoomPercent) / 100.0, this, m_viewModel,
                         [self](const ElementRef &group) {
                             if (self)
                                 self->groupEditPressed(group);
                         });
}

QPointF SlideEditor::canvasOffset() const
{
    if (!window() || !m_canvas->isVisible())
        return {};
    return QPointF(m_canvas->mapTo(window(), m_canvas->contentRect().topLeft()));
}

std::vector<SubtitleFieldModel> SlideEditor::subtitleFieldList() const
{
    std::vector<SubtitleFieldModel> fields;
    fields.reserve(m_viewModel.subtitleFields.size());
    for (const auto &entry : m_viewModel.subtitleFields)
        fields.push_back(*entry.value);
    return fields;
}

QWidget *SlideEditor::buildOpenElement(QWidget *parent, const ElementRef &ref, QWidget *current)
{
    const ElementMap::ValuePtr element = findElement(m_viewModel, ref);
    const QString key = QString::fromStdString(ref.path());
    if (element && element->child.is<GroupElementModel>()) {
        auto *nested = qobject_cast<LayoutCanvas *>(current);
        if (!nested || nested->property(kOpenRefProperty).toString() != key) {
            nested = new LayoutCanvas(parent);
            nested->setObjectName(QStringLiteral("editor.groupCanvas"));
            nested->setProperty(kOpenRefProperty, key);
            PaintContext paint;
            paint.caches = m_caches.get();
            nested->setPaintContext(paint);
            nested->setOpenElementBuilder([this](QWidget *p, const ElementRef &r, QWidget *c) {
                return buildOpenElement(p, r, c);
            });
        }
        const auto &group = *element->child.as<GroupElementModel>();
        LayoutCanvasConfig config;
        config.interactive = true;
        config.showGrid = false;
        config.clipContents = false;
        config.elements = buildElements(group.children, buildOptions(m_viewModel, m_images, false));
        config.selectedElements = m_viewModel.selectedElementIds;
        config.openElementId = m_viewModel.openElementId;
        config.renderScale = static_cast<double>(m_viewModel.zoomPercent) / 100.0;
        config.isPlacingElement = false;
        config.allowDragSelection = false;
        config.callbacks.onSelectedElementsChanged = [this](const OrderedSet<ElementRef> &ids) {
            if (m_viewModel.onSelectionChanged)
                m_viewModel.onSelectionChanged(ids);
        };
        config.callbacks.onElementsChanged = [this](const LayoutBlockMap &blocks) {
            if (m_viewModel.onElementsChanged)
                m_viewModel.onElementsChanged(blocks);
        };
        config.callbacks.onElementDoubleClick = [this](const ElementRef &r) {
            elementDoubleClicked(r);
        };
        config.callbacks.onElementSecondaryClick = [this](const std::optional<ElementRef> &r,
                                                          const QPointF &,
                                                          const QPointF &) { secondaryClicked(r); };
        nested->setConfig(std::move(config));
        return nested;
    }
    if (element && element->child.is<ContainerElementModel>())
        return buildOpenContainer(parent, ref, current);
    if (element && element->child.is<TextElementModel>())
        return buildOpenText(parent, ref, current);
    // The other kinds are never opened in place.
    auto *empty = qobject_cast<QWidget *>(current);
    if (empty && empty->property(kOpenRefProperty).toString() == key &&
        !qobject_cast<LayoutCanvas *>(empty) && !qobject_cast<OpenTextElement *>(empty))
        return empty;
    empty = new QWidget(parent);
    empty->setProperty(kOpenRefProperty, key);
    return empty;
}

QWidget *SlideEditor::buildOpenText(QWidget *parent, const ElementRef &ref, QWidget *current)
{
    const ElementMap::ValuePtr element = findElement(m_viewModel, ref);
    const auto &model = *element->child.as<TextElementModel>();
    const double renderScale = static_cast<double>(m_viewModel.zoomPercent) / 100.0;
    const QString key = QString::fromStdString(ref.path());
    const QSizeF size(element->width, element->height);
    const EdgeInsets padding = buildEdgeInsets(*element);
    auto *open = qobject_cast<OpenTextElement *>(current);
    if (open && open->property(kOpenRefProperty).toString() == key) {
        // Restyled (the drawer, the zoom), the typed text kept.
        open->setTextStyle(model.style, renderScale, size, padding);
        return open;
    }
    // Captured now: the text belongs to this slide and element even when the selection has
    // moved on by the time it is stored, and the same text is stored once.
    auto committed = std::make_shared<std::string>();
    auto commit = [this, slideId = m_viewModel.selectedSlideId, ref,
                   committed](const std::string &text) {
        if (m_tearingDown || text == *committed)
            return;
        *committed = text;
        if (m_viewModel.onOpenTextCommitted)
            m_viewModel.onOpenTextCommitted(slideId, ref, text);
        returnFocus();
    };
    auto weak = std::make_shared<QPointer<OpenTextElement>>();
    open = new OpenTextElement(
        QString::fromStdString(model.text),
        [weak, commit] {
            if (*weak)
                commit((*weak)->text().toStdString());
        },
        parent);
    // As the field shows it: opening and closing without typing stores nothing.
    *committed = open->text().toStdString();
    m_commitOpenText = commit;
    m_openTextRef = ref;
    m_openTextSlideId = m_viewModel.selectedSlideId;
    m_openText = [weak] { return *weak ? (*weak)->text().toStdString() : std::string(); };
    *weak = open;
    open->setProperty(kOpenRefProperty, key);
    open->setTextStyle(model.style, renderScale, size, padding);
    return open;
}

QWidget *SlideEditor::buildOpenContainer(QWidget *parent, const ElementRef &ref, QWidget *current)
{
    const QString key = QString::fromStdString(ref.path());
    auto *editor = qobject_cast<ContainerEditor *>(current);
    if (!editor || editor->property(kOpenRefProperty).toString() != key) {
        if (!m_clock && !m_ownClock)
            m_ownClock = std::make_unique<QtClock>();
        editor = new ContainerEditor(m_clock ? *m_clock : *m_ownClock, parent);
        editor->setObjectName(QStringLiteral("editor.containerEditor"));
        editor->setProperty(kOpenRefProperty, key);
        PaintContext paint;
        paint.caches = m_caches.get();
        editor->setPaintContext(paint);
    }
    const ElementMap::ValuePtr element = findElement(m_viewModel, ref);
    const auto &model = *element->child.as<ContainerElementModel>();
    const ElementRef open = m_viewModel.openElementId;
    ContainerBuildOptions options;
    options.isEditingContainer = true;
    options.isHighlighted = true;
    options.isInSlideEditor = true;
    options.openElementRef = open;
    options.selectedElements = m_viewModel.selectedElementIds;
    // An item open inside the container draws nothing: its text editor lies over it.
    options.openContainerItemBuilder = [](const ElementRef &) { return makeView(EmptyBox{}); };
    editor->setContainer(
        model, buildContainer(model, buildOptions(m_viewModel, m_images, false), options));
    editor->setRenderScale(static_cast<double>(m_viewModel.zoomPercent) / 100.0);

    // Evict, copy, paste and delete act on the selection, whichever item's menu was used.
    ContainerItemCallbacks callbacks;
    callbacks.onItemClick = [this](const ElementRef &item) { containerItemClicked(item); };
    callbacks.onItemEvict = [this](const ElementRef &) {
        if (m_viewModel.onEvictFromContainer)
            m_viewModel.onEvictFromContainer();
    };
    callbacks.onItemCopy = [this](const ElementRef &) {
        if (m_viewModel.onCopy)
            m_viewModel.onCopy();
    };
    callbacks.onItemPaste = [this](const ElementRef &) {
        if (m_viewModel.onPaste)
            m_viewModel.onPaste(std::nullopt);
    };
    callbacks.onItemDelete = [this](const ElementRef &) {
        if (m_viewModel.onDelete)
            m_viewModel.onDelete(std::nullopt);
    };
    callbacks.onItemReorder = [this](const ElementRef &item, int oldIndex, int newIndex) {
        if (m_viewModel.onReorderContainerItems)
            m_viewModel.onReorderContainerItems(item, oldIndex, newIndex);
    };
    callbacks.onItemEdit = [this](const ElementRef &item) { groupEditPressed(item); };
    callbacks.onContainerItemDoubleClick =
        [this](const ContainerItemPress &, const ElementRef &item) { elementDoubleClicked(item); };
    editor->setCallbacks(std::move(callbacks));

    // A text item open inside the container gets its text editor over the item.
    auto *field = editor->findChild<QPlainTextEdit *>(QString(), Qt::FindDirectChildrenOnly);
    const ElementMap::ValuePtr openItem =
        open.parent() == ref ? findElement(m_viewModel, open) : nullptr;
    if (openItem && openItem->child.is<TextElementModel>()) {
        QWidget *shown = buildOpenText(editor, open, field);
        if (field && shown != field) {
            field->hide();
            field->deleteLater();
        }
        for (const ContainerEditor::ItemPlace &place : editor->itemPlaces()) {
            if (place.item.id == open)
                shown->setGeometry(place.rect.toAlignedRect());
        }
        shown->show();
        shown->raise();
    } else if (field) {
        field->hide();
        field->deleteLater();
    }
    return editor;
}

void SlideEditor::containerItemClicked(const ElementRef &item)
{
    // Either Shift key adds the item to the selection, read when the item is pressed.
    SlideEditorViewModel::RefSet selection;
    if (QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier))
        selection = m_viewModel.selectedElementIds;
    selection.insert(item);
    if (m_viewModel.onSelectionChanged)
        m_viewModel.onSelectionChanged(selection);
}

} // namespace tavrel
