/*
 * Decides how an element is edited and builds the floating cards for it. handleElementEditing
 * looks the element up on the selected slide, then either calls onEditElement or opens a card: two
 * buttons for a container, track fields for an element with a track ref or a group holding one.
 * The card's handlers are made before the card exists, so they share a holder that showCard fills
 * in afterwards. Each handler closes the card through carefulPop first and only then calls on into
 * the view model's copied callbacks.
 */
#include "app/screens/editor/element_editing.h"

#include "app/screens/editor/properties/track_properties.h"
#include "app/utils/element_tree.h"
#include "core/controls/overlay.h"
#include "core/controls/secondary_context_menu.h"
#include "core/theme/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <utility>

namespace tavrel {

namespace {

// Tests only that a track ref is present, not which track it names.
bool isRoleBound(const LayoutElementModel &element)
{
    return trackRefOf(element.child).has_value();
}

// The common value of the elements that have one; none when none has one or they differ.
template <class Value, class Read>
std::optional<Value> commonValue(const ElementMap &elements, Read read)
{
    // Elements without a value are skipped rather than counted as different: A, none, A gives A,
    // while A, none, B gives none. An empty map also gives none.
    std::optional<Value> common;
    bool any = false;
    for (const auto &entry : elements) {
        const std::optional<Value> value = read(*entry.value);
        if (!value)
            continue;
        if (any && common != value)
            return std::nullopt;
        common = value;
        any = true;
    }
    return common;
}

// Elements other than actors give none, so commonValue passes over them when it compares the
// children of a group.
std::optional<std::string> subtitleFieldOf(const LayoutElementModel &element)
{
    if (const auto *actor = element.child.as<ActorElementModel>())
        return actor->subtitleFieldId;
    return std::nullopt;
}

// A single element supplies its own values, a group the values its direct children agree on. The
// lists and the change handlers are left for TrackAssignmentContextChild to add.
TrackPropertiesViewModel trackParamsFor(const LayoutElementModel &element, bool isGroup)
{
    TrackPropertiesViewModel params;
    if (!isGroup) {
        params.trackRef = trackRefOf(element.child);
        params.subtitleFieldId = subtitleFieldOf(element);
        params.showTextDisplay = element.child.is<ActorElementModel>();
        return params;
    }
    const ElementMap *children = childrenOf(element.child);
    if (!children)
        return params;
    params.trackRef = commonValue<TrackRef>(
        *children, [](const LayoutElementModel &child) { return trackRefOf(child.child); });
    params.subtitleFieldId = commonValue<std::string>(*children, subtitleFieldOf);
    // One actor among the direct children is enough to show the text display; unlike the two
    // values above, this needs no agreement.
    for (const auto &entry : *children) {
        if (entry.value->child.is<ActorElementModel>())
            params.showTextDisplay = true;
    }
    return params;
}

using CardHolder = std::shared_ptr<QPointer<QWidget>>;

// Shows the card holding content at position; holder then names the card, so that the content's
// handlers can close it.
void showCard(QWidget *context, QPointF position, OverlaySize size, QWidget *content,
              const CardHolder &holder)
{
    // showCard takes over the content, so it must delete it when there is no widget to show it
    // over. The holder then stays null.
    if (!context) {
        delete content;
        return;
    }
    // The lambda captures by reference, so it can only be run while showCard is still on the
    // stack.
    showOverlay(
        [&](OverlayBarrier *barrier) {
            auto *card = new ElementPropertiesContextMenu(position, content, size, barrier);
            *holder = card;
            return card;
        },
        context);
}

void showContainerCard(QWidget *context, QPointF position, const LayoutElementModel &element,
                       const SlideEditorViewModel &viewModel)
{
    // The pointer is shared because the handlers copy it now and the card is stored in it later; a
    // plain copy would stay null. The inner QPointer becomes null again when the card is
    // destroyed.
    auto holder = std::make_shared<QPointer<QWidget>>();
    // The handlers outlive this call, so they keep the ref and not the element.
    const ElementRef ref = element.uid;
    std::function<void()> onAddItems = [holder, ref, enter = viewModel.onEnterContainerizing] {
        carefulPop(*holder);
        if (enter)
            enter(ref);
    };
    // Stays empty for a container without children, which ContainerContextMenu shows as a disabled
    // button.
    std::function<void()> onEditItems;
    const ElementMap *children = childrenOf(element.child);
    if (children && !children->empty()) {
        onEditItems = [holder, ref, open = viewModel.onOpenElement] {
            carefulPop(*holder);
            if (open)
                open(ref);
        };
    }
    auto *content = new ContainerContextMenu(std::move(onAddItems), std::move(onEditItems));
    showCard(context, position, OverlaySize::medium, content, holder);
}

void showTrackCard(QWidget *focusNode, QWidget *context, QPointF position,
                   const LayoutElementModel &element,
                   const std::vector<SubtitleFieldModel> &subtitleFields,
                   const SlideEditorViewModel &viewModel)
{
    const bool groupWithTracks = isGroupWithTrackElements(element);
    // The actor test comes first, since an actor needs the taller content: 300 x 168 instead of
    // 300 x 84. A group with tracks but no actor gets veryLarge.
    const OverlaySize size = hasActorElements(element) ? OverlaySize::extraLarge
                             : groupWithTracks         ? OverlaySize::veryLarge
                                                       : OverlaySize::large;
    auto holder = std::make_shared<QPointer<QWidget>>();
    // The first change made in the card also closes it, so another change needs the card to be
    // opened again.
    ElementPropertyChange onPropertyChanged =
        [holder, change = viewModel.onElementPropertiesChanged](const std::vector<ElementRef> &refs,
                                                                ElementProperty property,
                                                                const ElementPropertyValue &value) {
            carefulPop(*holder);
            if (change)
                change(refs, property, value);
        };
    // The request goes on with the editor as it is now; its callbacks read the store anyway.
    auto shared = std::make_shared<const SlideEditorViewModel>(viewModel);
    // The view model is held through a shared pointer, so copying this handler doesn't copy the
    // whole view model. The focus widget is held weakly, as it may be gone by the time of the
    // click.
    std::function<void()> onEditGroup = [holder, focus = QPointer<QWidget>(focusNode),
                                         ref = element.uid, position, subtitleFields, shared] {
        // The button exists only for a group, and with EditingType::group the call below ends at
        // onEditElement, before it gets to use the card as a context.
        QWidget *card = *holder;
        carefulPop(card);
        handleElementEditing(focus, card, ref, EditingType::group, position, subtitleFields,
                             *shared);
    };
    auto *content = new TrackAssignmentContextChild(
        element, viewModel.trackViewModels, subtitleFields, groupWithTracks,
        std::move(onPropertyChanged), std::move(onEditGroup));
    showCard(context, position, size, content, holder);
}

} // namespace

// These are the sizes of the content alone; the card adds its margins around them. The switch
// gives large and veryLarge the same size, and the last return covers values outside the enum.
QSize overlaySizeOf(OverlaySize size)
{
    switch (size) {
    case OverlaySize::mini:
        return {32, 48};
    case OverlaySize::small:
        return {100, 48};
    case OverlaySize::medium:
        return {200, 84};
    case OverlaySize::large:
    case OverlaySize::veryLarge:
        return {300, 84};
    case OverlaySize::extraLarge:
        return {300, 168};
    }
    return {300, 84};
}

ElementPropertiesContextMenu::ElementPropertiesContextMenu(QPointF menuPosition, QWidget *content,
                                                           OverlaySize size, QWidget *overlay)
    : QFrame(overlay), m_content(content)
{
    setObjectName(QStringLiteral("editor.elementCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSpace, kSpace, kSpace, kSpace);
    layout->setSpacing(0);
    // The card becomes the content's owner here, so closing the card destroys the content too.
    content->setParent(this);
    content->setFixedSize(overlaySizeOf(size));
    layout->addWidget(content);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 90));
    setGraphicsEffect(shadow);
    // A margin of kSpace lies on both sides: large content of 300 x 84 makes a card of 300 + 2 *
    // kSpace by 84 + 2 * kSpace. It must match the layout margins set above, or the fixed-size
    // content would not fit.
    const QSize cardSize = overlaySizeOf(size) + QSize(2 * kSpace, 2 * kSpace);
    const QSize window = overlay ? overlay->size() : QSize();
    // The card goes through the same placement function as the right-click menu, using its full
    // size with margins.
    setGeometry(QRect(SecondaryContextMenu::placement(window, menuPosition, cardSize), cardSize));
}

// Only the rounded shape is filled. The corners stay transparent, and the shadow effect, which
// works from the painted pixels, follows the rounded outline.
void ElementPropertiesContextMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, theme::colors().surface);
}

void ElementPropertiesContextMenu::mousePressEvent(QMouseEvent *event)
{
    // A press on the card is the card's: it must not reach the barrier and close it.
    event->accept();
}

// An empty handler is how the caller says that an action isn't available: its button is shown but
// disabled.
ContainerContextMenu::ContainerContextMenu(std::function<void()> onAddItems,
                                           std::function<void()> onEditItems, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto makeButton = [this](const QString &text, const QString &name,
                             std::function<void()> handler) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        theme::setButtonVariant(button, theme::ButtonVariant::text);
        // This must come before the connect, which moves the handler away and leaves nothing
        // reliable to test.
        button->setEnabled(bool(handler));
        if (handler)
            connect(button, &QPushButton::clicked, this, std::move(handler));
        return button;
    };
    row->addWidget(makeButton(QStringLiteral("Add Items"),
                              QStringLiteral("editor.elementCard.addItems"),
                              std::move(onAddItems)));
    row->addStretch(1);
    row->addWidget(makeButton(QStringLiteral("Edit Items"),
                              QStringLiteral("editor.elementCard.editItems"),
                              std::move(onEditItems)));
}

// Follows the same rule as the container's buttons: without a handler the button is disabled.
EditGroupContextButton::EditGroupContextButton(std::function<void()> onPressed, QWidget *parent)
    : QPushButton(QStringLiteral("Edit Group"), parent)
{
    setObjectName(QStringLiteral("editor.elementCard.editGroup"));
    setAutoDefault(false);
    theme::setButtonVariant(this, theme::ButtonVariant::text);
    // Read before the move in the connect below.
    setEnabled(bool(onPressed));
    if (onPressed)
        connect(this, &QPushButton::clicked, this, std::move(onPressed));
}

// Builds the track fields for one element or for a group, and turns their changes into property
// changes on the element's uid. Both wrapped handlers tolerate an empty onPropertyChanged.
TrackAssignmentContextChild::TrackAssignmentContextChild(
    const LayoutElementModel &element, std::vector<TrackOrDividerViewModel> trackViewModels,
    std::vector<SubtitleFieldModel> subtitleFields, bool isGroup,
    ElementPropertyChange onPropertyChanged, std::function<void()> onEditGroup, QWidget *parent)
    : QWidget(parent), m_track(new TrackProperties)
{
    setObjectName(QStringLiteral("editor.trackCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // For a single element no button is made, and onEditGroup is dropped unused.
    if (isGroup)
        column->addWidget(new EditGroupContextButton(std::move(onEditGroup), this), 0,
                          Qt::AlignRight);
    // m_track was created without a parent; adding it to the layout makes this widget its owner.
    column->addWidget(m_track);
    column->addStretch(1);

    TrackPropertiesViewModel params = trackParamsFor(element, isGroup);
    params.subtitleFields = std::move(subtitleFields);
    params.trackViewModels = std::move(trackViewModels);
    // The changes name the clicked element alone: for a group, the reducer passes them on to
    // the children that take them.
    const std::vector<ElementRef> refs{element.uid};
    params.onTrackChanged = [refs, onPropertyChanged](const TrackRef &track) {
        if (onPropertyChanged)
            onPropertyChanged(refs, ElementProperty::trackAssignment,
                              ElementPropertyValue{ElementPropertyValue::Value(track)});
    };
    // The field id travels as a text value, while the track above is wrapped as a TrackRef.
    params.onSubtitleFieldChanged = [refs, onPropertyChanged](const std::string &field) {
        if (onPropertyChanged)
            onPropertyChanged(refs, ElementProperty::subtitleFieldId,
                              ElementPropertyValue::text(field));
    };
    // Comes last because params is moved away: the values, lists and handlers must all be in it by
    // now.
    m_track->apply(std::move(params));
}

// Looks at direct children only. A group whose one track element sits inside a nested group gives
// false, and so does anything that isn't a group.
bool isGroupWithTrackElements(const LayoutElementModel &element)
{
    const auto *group = element.child.as<GroupElementModel>();
    if (!group)
        return false;
    for (const auto &entry : group->children) {
        if (isRoleBound(*entry.value))
            return true;
    }
    return false;
}

// Checks the element itself, then children and grandchildren: an actor in a group within a group
// is found, one a further group down is not.
bool hasActorElements(const LayoutElementModel &element)
{
    if (element.child.is<ActorElementModel>())
        return true;
    const auto *group = element.child.as<GroupElementModel>();
    if (!group)
        return false;
    for (const auto &entry : group->children) {
        const LayoutElementModel &child = *entry.value;
        if (child.child.is<ActorElementModel>())
            return true;
        // One level down only: the children of a child group, not theirs.
        if (const auto *inner = child.child.as<GroupElementModel>()) {
            for (const auto &innerEntry : inner->children) {
                if (innerEntry.value->child.is<ActorElementModel>())
                    return true;
            }
        }
    }
    return false;
}

// The order of the tests matters, as an element can match more than one of them. A ref that isn't
// on the selected slide does nothing.
void handleElementEditing(QWidget *focusNode, QWidget *context, const ElementRef &ref,
                          EditingType type, QPointF position,
                          const std::vector<SubtitleFieldModel> &subtitleFields,
                          const SlideEditorViewModel &viewModel)
{
    const SlideModel *slide = viewModel.slides.find(viewModel.selectedSlideId);
    const ElementMap::ValuePtr element =
        slide ? retrieveLayoutElement(slide->elements, ref) : nullptr;
    if (!element)
        return;
    const LayoutElementChild &child = element->child;
    // Must precede the track test: otherwise the card's Edit Group button would open the same card
    // again for a group with tracks. With other editing types such a group goes on to the card.
    if (child.is<GroupElementModel>() && type == EditingType::group) {
        if (viewModel.onEditElement)
            viewModel.onEditElement(ref);
        return;
    }
    // Tested before the track refs, so a text is edited in place and never gets a card.
    if (child.is<TextElementModel>()) {
        // The text editor that takes the element's place takes the focus.
        if (focusNode)
            focusNode->clearFocus();
        if (viewModel.onEditElement)
            viewModel.onEditElement(ref);
        return;
    }
    // With no track involved, a container gets its own card and a group is opened directly. Other
    // kinds have nothing to edit here, so the call ends silently.
    if (!isGroupWithTrackElements(*element) && !isRoleBound(*element)) {
        if (child.is<ContainerElementModel>())
            showContainerCard(context, position, *element, viewModel);
        else if (child.is<GroupElementModel>() && viewModel.onEditElement)
            viewModel.onEditElement(ref);
        return;
    }
    showTrackCard(focusNode, context, position, *element, subtitleFields, viewModel);
}

// Closes the overlay that holds the view. A null view, one outside an overlay, or an overlay
// already closing is ignored, so handlers can call this without checking and a second click during
// the closing doesn't close it twice.
void carefulPop(QWidget *view)
{
    OverlayBarrier *barrier = view ? OverlayBarrier::of(view) : nullptr;
    if (barrier && !barrier->isClosing())
        barrier->closeOverlay();
}

} // namespace tavrel
