// The views that take the place of the element open for editing: a nested canvas for a group,
// the editing form of an auto layout container, the in-place editor of a text.
#include "app/screens/editor/slide_editor.h"

#include "app/screens/editor/open_text_element.h"
#include "core/async/qt_clock.h"
#include "core/layout-canvas/container_editor.h"
#include "core/layout-canvas/layout_canvas.h"
#include "core/rendering/container_layout.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/render_caches.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPointer>

#include <memory>
#include <utility>

namespace tavrel {

namespace {

// Tells which element a view in the open-element slot was made for, so the next build keeps it.
const char *const kOpenRefProperty = "openElementRef";

} // namespace

QWidget *SlideEditor::buildOpenElement(QWidget *parent, const ElementRef &ref, QWidget *current)
{
    const ElementMap::ValuePtr element = findElement(ref);
    const QString key = QString::fromStdString(ref.path());
    if (element && element->child.is<GroupElementModel>()) {
        auto *nested = qobject_cast<LayoutCanvas *>(current);
        if (!nested || nested->property(kOpenRefProperty).toString() != key) {
            nested = new LayoutCanvas(parent);
            nested->setObjectName(QStringLiteral("editor.groupCanvas"));
            nested->setProperty(kOpenRefProperty, key);
            nested->setPaintContext(paintContext());
            nested->setOpenElementBuilder([this](QWidget *p, const ElementRef &r, QWidget *c) {
                return buildOpenElement(p, r, c);
            });
        }
        const auto &group = *element->child.as<GroupElementModel>();
        LayoutCanvasViewModel config = canvasViewModel();
        config.showGrid = false;
        config.clipContents = false;
        config.elements = buildElements(group.children, elementOptions(false));
        // The whole ref: an element open inside the group is replaced in its turn.
        config.openElementId = m_viewModel.openElementId;
        config.isPlacingElement = false;
        config.allowDragSelection = false;
        nested->apply(std::move(config));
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
    const ElementMap::ValuePtr element = findElement(ref);
    const auto &model = *element->child.as<TextElementModel>();
    const double scale = renderScale();
    const QString key = QString::fromStdString(ref.path());
    const QSizeF size(element->width, element->height);
    const EdgeInsets padding = buildEdgeInsets(*element);
    auto *open = qobject_cast<OpenTextElement *>(current);
    if (open && open->property(kOpenRefProperty).toString() == key) {
        // Restyled (the drawer, the zoom), the typed text kept.
        open->setTextStyle(model.style, scale, size, padding);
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
    open->setTextStyle(model.style, scale, size, padding);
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
        editor->setPaintContext(paintContext());
    }
    const ElementMap::ValuePtr element = findElement(ref);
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
    editor->setContainer(model, buildContainer(model, elementOptions(false), options));
    editor->setRenderScale(renderScale());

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
    const ElementMap::ValuePtr openItem = open.parent() == ref ? findElement(open) : nullptr;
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
