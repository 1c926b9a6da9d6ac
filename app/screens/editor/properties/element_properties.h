#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/property_update_contracts.h"
#include "core/models/font_model.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace tavrel {

class ContainerProperties;
class GeometryProperties;
class PropertyGroupCard;
class ShapeProperties;
class TextStyleProperties;
class TrackProperties;

// The selection as the element panel is given it, and where its edits go.
struct ElementPropertiesParams
{
    // The selected elements of the selected slide that exist, in selection order.
    std::vector<LayoutElementModel> selectedElements;
    std::vector<TrackOrDividerViewModel> trackViewModels;
    // The open show's fonts.
    std::vector<FontModel> requiredFonts;
    // The editor is in the add-items mode of a container.
    bool isContainerizing = false;
    // The open element is a container or lies inside one.
    bool isEditingAContainer = false;
    // The open element when it is a container.
    std::optional<LayoutElementModel> editedContainer;
    std::vector<SubtitleFieldModel> subtitleFields;

    std::function<void(const std::vector<ElementRef> &, ElementProperty,
                       const ElementPropertyValue &)>
        onElementPropertiesChanged;
    std::function<void(const std::vector<LayoutElementModel> &, ElementAlignmentAction)> onAlign;
    std::function<void(ElementDistributeAction, const std::vector<ElementRef> &)> onDistribute;
    std::function<void(ElementHardMoveAction, const std::vector<ElementRef> &)> onHardMove;
    std::function<void(ElementArrangeAction)> onArrange;
    std::function<void()> onGroup;
    std::function<void()> onUngroup;
    std::function<void(const ElementRef &container)> onOpenElement;
    std::function<void(const ElementRef &container)> onEnterContainerizing;
    std::function<void()> onExitContainerizing;
    std::function<void()> onGoToFontSetup;
};

// The drawer's content while it shows element properties: the geometry, container, text style,
// shape and track cards in a scroll view of their own, each showing the common value of the
// selection and sending an edit for all selected elements at once. The cards stay while the
// selection changes, so a field being typed in keeps its text and focus. Object names:
// "drawer.elementProperties", the cards "drawer.card.<geometry|container|text|shape|track>".
class ElementProperties final : public QWidget
{
public:
    explicit ElementProperties(QWidget *parent = nullptr);
    ~ElementProperties() override;

    void setParams(ElementPropertiesParams params);
    const ElementPropertiesParams &params() const { return m_params; }

    GeometryProperties *geometry() const { return m_geometry; }
    ContainerProperties *containerProperties() const { return m_container; }
    TextStyleProperties *textStyle() const { return m_textStyle; }
    ShapeProperties *shapeProperties() const { return m_shape; }
    TrackProperties *trackProperties() const { return m_track; }
    PropertyGroupCard *geometryCard() const { return m_geometryCard; }
    PropertyGroupCard *containerCard() const { return m_containerCard; }
    PropertyGroupCard *textCard() const { return m_textCard; }
    PropertyGroupCard *shapeCard() const { return m_shapeCard; }
    PropertyGroupCard *trackCard() const { return m_trackCard; }

    // The union of the property groups of the elements; a group gives those of its children at
    // every depth.
    static PropertyUpdateContractSet
    reducePropertyUpdateContracts(const std::vector<LayoutElementModel> &elements);
    // Exactly one of the elements is a container, and it holds at least one item.
    static bool checkCanAllowChildrenEditing(const std::vector<LayoutElementModel> &flat);
    static std::vector<ElementRef> mapElementIds(const std::vector<LayoutElementModel> &elements);

private:
    void showParams();
    void changeSelected(ElementProperty property, const ElementPropertyValue &value);
    void changeFlat(ElementProperty property, const ElementPropertyValue &value);
    std::optional<ElementRef> firstContainerInFlat() const;

    ElementPropertiesParams m_params;
    // flattenChildren of the selection, with the edited container after it.
    std::vector<LayoutElementModel> m_flat;
    GeometryProperties *m_geometry = nullptr;
    ContainerProperties *m_container = nullptr;
    TextStyleProperties *m_textStyle = nullptr;
    ShapeProperties *m_shape = nullptr;
    TrackProperties *m_track = nullptr;
    PropertyGroupCard *m_geometryCard = nullptr;
    PropertyGroupCard *m_containerCard = nullptr;
    PropertyGroupCard *m_textCard = nullptr;
    PropertyGroupCard *m_shapeCard = nullptr;
    PropertyGroupCard *m_trackCard = nullptr;
};

} // namespace tavrel
