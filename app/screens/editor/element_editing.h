#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "app/view_models/slide_editor_view_model.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"

#include <QFrame>
#include <QPointF>
#include <QPushButton>
#include <QSize>
#include <QWidget>

#include <functional>
#include <vector>

namespace tavrel {

class TrackProperties;

// What happens when the user asks to edit an element on the canvas (a double click, "Edit
// Group", an item's edit entry): a group or a text opens in place, an element bound to a role
// gets the track card, a container the card of its items; shapes and images do nothing.

// The inner size of a property card: minimum and maximum alike.
QSize overlaySizeOf(OverlaySize size);

// A card over the window holding a property view at the card size, with a space of 8 around it.
// Its top-left corner goes to the position (window coordinates) unless the card would pass the
// window's edge: then it is kept inside like the context menu, so that a dropdown on it stays in
// reach. Object name "editor.elementCard".
class ElementPropertiesContextMenu final : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kSpace = 8;
    static constexpr int kCornerRadius = 8;

    // overlay: the barrier of showOverlay, which the card fills in window coordinates.
    ElementPropertiesContextMenu(QPointF menuPosition, QWidget *content, OverlaySize size,
                                 QWidget *overlay);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *m_content;
};

// "Add Items" and "Edit Items" at the two ends of a row; a button without a handler is disabled.
// Object names "editor.elementCard.addItems" and "editor.elementCard.editItems".
class ContainerContextMenu final : public QWidget
{
    Q_OBJECT
public:
    ContainerContextMenu(std::function<void()> onAddItems, std::function<void()> onEditItems,
                         QWidget *parent = nullptr);
};

// The text button "Edit Group". Object name "editor.elementCard.editGroup".
class EditGroupContextButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit EditGroupContextButton(std::function<void()> onPressed, QWidget *parent = nullptr);
};

using ElementPropertyChange = std::function<void(const std::vector<ElementRef> &, ElementProperty,
                                                 const ElementPropertyValue &)>;

// The track card's content: the role and text display of one element, or for a group the common
// ones of its direct children under an "Edit Group" button. Changes name the element (or the
// group) alone.
class TrackAssignmentContextChild final : public QWidget
{
    Q_OBJECT
public:
    TrackAssignmentContextChild(const LayoutElementModel &element,
                                std::vector<TrackOrDividerViewModel> trackViewModels,
                                std::vector<SubtitleFieldModel> subtitleFields, bool isGroup,
                                ElementPropertyChange onPropertyChanged,
                                std::function<void()> onEditGroup, QWidget *parent = nullptr);

    TrackProperties *trackProperties() const { return m_track; }

private:
    TrackProperties *m_track;
};

// A group with an element of a role-bound kind among its direct children.
bool isGroupWithTrackElements(const LayoutElementModel &element);
// An artist-name element, or a group holding one among its children or its child groups'
// children.
bool hasActorElements(const LayoutElementModel &element);

// Handles a request to edit the element at ref of the selected slide. focusNode is the widget
// the editor's shortcuts hang on (it gives up the focus to an opened text); the cards open at
// position (window coordinates) over context's window. Returns at once: nothing waits for a card.
void handleElementEditing(QWidget *focusNode, QWidget *context, const ElementRef &ref,
                          EditingType type, QPointF position,
                          const std::vector<SubtitleFieldModel> &subtitleFields,
                          const SlideEditorViewModel &viewModel);

// Closes the card or menu that view stands in, unless it has already been closed or dismissed.
void carefulPop(QWidget *view);

} // namespace tavrel
