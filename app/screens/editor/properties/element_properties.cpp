#include "app/screens/editor/properties/element_properties.h"

#include "app/controls/property_group_card.h"
#include "app/screens/editor/properties/container_properties.h"
#include "app/screens/editor/properties/element_property_helpers.h"
#include "app/screens/editor/properties/geometry_properties.h"
#include "app/screens/editor/properties/shape_properties.h"
#include "app/screens/editor/properties/text_style_properties.h"
#include "app/screens/editor/properties/track_properties.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrel {

namespace {

PropertyGroupCard *addCard(QVBoxLayout *column, QWidget *parent, const char *name,
                           const QString &title, QWidget *content)
{
    auto *card = new PropertyGroupCard(parent);
    card->setObjectName(QStringLiteral("drawer.card.") + QLatin1String(name));
    card->setTitle(title);
    card->setChild(content);
    column->addWidget(card);
    return card;
}

ElementPropertyValue valueOf(ElementPropertyValue::Value value)
{
    return ElementPropertyValue{std::move(value)};
}

ElementPropertyValue textValue(const QString &text)
{
    return ElementPropertyValue::text(text.toStdString());
}

const TextElementStyle &styleOf(const LayoutElementModel &element)
{
    if (const auto *text = element.child.as<TextElementModel>())
        return text->style;
    if (const auto *actor = element.child.as<ActorElementModel>())
        return actor->style;
    return element.child.as<TrackElementModel>()->style;
}

template <class Kind, class Project>
auto commonOfKind(const std::vector<LayoutElementModel> &elements, Project &&project)
{
    return commonValue(elements, [&](const LayoutElementModel &element) {
        return project(*element.child.as<Kind>());
    });
}

} // namespace

ElementProperties::ElementProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("drawer.elementProperties"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("drawer.elementProperties.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_geometry = new GeometryProperties;
    m_container = new ContainerProperties;
    m_textStyle = new TextStyleProperties;
    m_shape = new ShapeProperties;
    m_track = new TrackProperties;
    m_geometryCard = addCard(column, content, "geometry", QString(), m_geometry);
    m_containerCard =
        addCard(column, content, "container", QStringLiteral("Container"), m_container);
    m_textCard = addCard(column, content, "text", QString(), m_textStyle);
    m_shapeCard = addCard(column, content, "shape", QStringLiteral("Shape"), m_shape);
    m_trackCard = addCard(column, content, "track", QStringLiteral("Track"), m_track);
    m_trackCard->setHighlightTitle(true);
    column->addStretch(1);
    scroll->setWidget(content);

    showParams();
}

ElementProperties::~ElementProperties() = default;

PropertyUpdateContractSet
ElementProperties::reducePropertyUpdateContracts(const std::vector<LayoutElementModel> &elements)
{
    PropertyUpdateContractSet contracts;
    for (const LayoutElementModel &element : elements) {
        if (const auto *group = element.child.as<GroupElementModel>()) {
            std::vector<LayoutElementModel> children;
            children.reserve(group->children.size());
            for (const auto &entry : group->children)
                children.push_back(*entry.value);
            contracts |= reducePropertyUpdateContracts(children);
        } else {
            contracts |= element.child.propertyUpdateContracts();
        }
    }
    return contracts;
}

bool ElementProperties::checkCanAllowChildrenEditing(const std::vector<LayoutElementModel> &flat)
{
    const std::vector<LayoutElementModel> containers =
        filterElementChilds<ContainerElementModel>(flat);
    return containers.size() == 1 &&
           !containers.front().child.as<ContainerElementModel>()->children.empty();
}

std::vector<ElementRef>
ElementProperties::mapElementIds(const std::vector<LayoutElementModel> &elements)
{
    std::vector<ElementRef> refs;
    refs.reserve(elements.size());
    for (const LayoutElementModel &element : elements)
        refs.push_back(element.uid);
    return refs;
}

void ElementProperties::setParams(ElementPropertiesParams params)
{
    m_params = std::move(params);
    showParams();
}

void ElementProperties::changeSelected(ElementProperty property, const ElementPropertyValue &value)
{
    if (m_params.onElementPropertiesChanged)
        m_params.onElementPropertiesChanged(mapElementIds(m_params.selectedElements), property,
                                            value);
}

void ElementProperties::changeFlat(ElementProperty property, const ElementPropertyValue &value)
{
    if (m_params.onElementPropertiesChanged)
        m_params.onElementPropertiesChanged(mapElementIds(m_flat), property, value);
}

std::optional<ElementRef> ElementProperties::firstContainerInFlat() const
{
    for (const LayoutElementModel &element : m_flat) {
        if (element.child.is<ContainerElementModel>())
            return element.uid;
    }
    return std::nullopt;
}

void ElementProperties::showParams()
{
    const std::vector<LayoutElementModel> &selected = m_params.selectedElements;
    const PropertyUpdateContractSet contracts = reducePropertyUpdateContracts(selected);
    m_flat = flattenChildren(selected);
    // While the items of a container are edited the selection holds the items; the container
    // itself comes last, so its card shows and edits it.
    if (m_params.editedContainer)
        m_flat.push_back(*m_params.editedContainer);

    GeometryPropertiesParams geometry;
    geometry.isEditingAContainer = m_params.isEditingAContainer;
    geometry.width = commonValue(selected, [](const LayoutElementModel &e) { return e.width; });
    geometry.height = commonValue(selected, [](const LayoutElementModel &e) { return e.height; });
    geometry.xPos = commonValue(selected, [](const LayoutElementModel &e) { return e.xPos; });
    geometry.yPos = commonValue(selected, [](const LayoutElementModel &e) { return e.yPos; });
    geometry.rotation =
        commonValue(selected, [](const LayoutElementModel &e) { return e.rotation; });
    geometry.onFieldChanged = [this](ElementProperty property, const QString &text) {
        changeSelected(property, textValue(text));
    };
    geometry.onAlign = [this](ElementAlignmentAction action) {
        if (m_params.onAlign)
            m_params.onAlign(m_params.selectedElements, action);
    };
    geometry.onDistribute = [this](ElementDistributeAction action) {
        if (m_params.onDistribute)
            m_params.onDistribute(action, mapElementIds(m_params.selectedElements));
    };
    geometry.onHardMove = [this](ElementHardMoveAction action) {
        if (m_params.onHardMove)
            m_params.onHardMove(action, mapElementIds(m_params.selectedElements));
    };
    geometry.onArrange = [this](ElementArrangeAction action) {
        if (m_params.onArrange)
            m_params.onArrange(action);
    };
    geometry.onGroup = [this] {
        if (m_params.onGroup)
            m_params.onGroup();
    };
    geometry.onUngroup = [this] {
        if (m_params.onUngroup)
            m_params.onUngroup();
    };
    m_geometry->setParams(std::move(geometry));

    const std::vector<LayoutElementModel> containers =
        filterElementChilds<ContainerElementModel>(m_flat);
    ContainerPropertiesParams container;
    container.canEditItems = checkCanAllowChildrenEditing(m_flat);
    container.isContainerizing = m_params.isContainerizing;
    using C = ContainerElementModel;
    container.wrapEnabled = commonOfKind<C>(containers, [](const C &c) { return c.wrapEnabled; });
    container.mainAxisAlignment =
        commonOfKind<C>(containers, [](const C &c) { return c.mainAxisAlignment; });
    container.crossAxisAlignment =
        commonOfKind<C>(containers, [](const C &c) { return c.crossAxisAlignment; });
    container.runAlignment = commonOfKind<C>(containers, [](const C &c) { return c.runAlignment; });
    container.runLoading = commonOfKind<C>(containers, [](const C &c) { return c.runLoading; });
    container.axis = commonOfKind<C>(containers, [](const C &c) { return c.axis; });
    container.onAxisChanged = [this](Axis axis) {
        changeFlat(ElementProperty::containerAxis, valueOf(axis));
    };
    container.onMainAxisAlignmentChanged = [this](MainAxisAlignment alignment) {
        changeFlat(ElementProperty::containerMainAxisAlignment, valueOf(alignment));
    };
    container.onCrossAxisAlignmentChanged = [this](CrossAxisAlignment alignment) {
        changeFlat(ElementProperty::containerCrossAxisAlignment, valueOf(alignment));
    };
    container.onWrapChanged = [this](bool wrap) {
        changeFlat(ElementProperty::containerAllowWrap, ElementPropertyValue::flag(wrap));
    };
    container.onRunAlignmentChanged = [this](RunAlignment alignment) {
        changeFlat(ElementProperty::containerRunAlignment, valueOf(alignment));
    };
    container.onRunLoadingChanged = [this](ContainerRunLoading loading) {
        changeFlat(ElementProperty::containerRunLoading, valueOf(loading));
    };
    container.onAddItems = [this] {
        const std::optional<ElementRef> first = firstContainerInFlat();
        if (first && m_params.onEnterContainerizing)
            m_params.onEnterContainerizing(*first);
    };
    container.onEditItems = [this] {
        const std::optional<ElementRef> first = firstContainerInFlat();
        if (first && m_params.onOpenElement)
            m_params.onOpenElement(*first);
    };
    container.onFinishAddingItems = [this] {
        if (m_params.onExitContainerizing)
            m_params.onExitContainerizing();
    };
    m_container->setParams(std::move(container));

    const std::vector<LayoutElementModel> texts = filterElementChilds<TextElementModel>(m_flat);
    auto textCommon = [&texts](auto project) {
        return commonValue(
            texts, [&](const LayoutElementModel &element) { return project(styleOf(element)); });
    };
    using S = TextElementStyle;
    TextStylePropertiesParams text;
    text.fontFamily = textCommon([](const S &s) { return s.fontFamily; });
    text.fontSize = textCommon([](const S &s) { return s.fontSize; });
    text.bold = textCommon([](const S &s) { return s.bold; });
    text.italics = textCommon([](const S &s) { return s.italics; });
    text.underline = textCommon([](const S &s) { return s.underline; });
    text.color = textCommon([](const S &s) { return s.color; });
    text.alignment = textCommon([](const S &s) { return s.alignment; });
    text.shadowColor = textCommon([](const S &s) { return s.shadowColor; });
    text.shadowXOffset = textCommon([](const S &s) { return s.shadowXOffset; });
    text.shadowYOffset = textCommon([](const S &s) { return s.shadowYOffset; });
    text.shadowBlurRadius = textCommon([](const S &s) { return s.shadowBlurRadius; });
    text.requiredFonts = m_params.requiredFonts;
    text.onFontFamilyChanged = [this](const std::string &family) {
        changeSelected(ElementProperty::fontFamily, ElementPropertyValue::text(family));
    };
    text.onFontSizeChanged = [this](const QString &size) {
        changeSelected(ElementProperty::fontSize, textValue(size));
    };
    text.onFontStyleChanged = [this](std::optional<bool> bold, std::optional<bool> italics,
                                     std::optional<bool> underline) {
        const FontStylePropertyValue style{bold.value_or(false), italics.value_or(false),
                                           underline.value_or(false)};
        changeSelected(ElementProperty::fontStyle, valueOf(style));
    };
    text.onColorChanged = [this](Argb color) {
        changeSelected(ElementProperty::fontColor, ElementPropertyValue::color(color));
    };
    text.onAlignmentChanged = [this](TextAlign alignment) {
        changeSelected(ElementProperty::textAlignment, valueOf(alignment));
    };
    text.onGoToFontSetup = [this] {
        if (m_params.onGoToFontSetup)
            m_params.onGoToFontSetup();
    };
    text.onShadowXOffsetChanged = [this](const QString &offset) {
        changeSelected(ElementProperty::shadowXOffset, textValue(offset));
    };
    text.onShadowYOffsetChanged = [this](const QString &offset) {
        changeSelected(ElementProperty::shadowYOffset, textValue(offset));
    };
    text.onShadowBlurRadiusChanged = [this](const QString &radius) {
        changeSelected(ElementProperty::shadowBlurRadius, textValue(radius));
    };
    text.onShadowColorChanged = [this](Argb color) {
        changeSelected(ElementProperty::shadowColor, ElementPropertyValue::color(color));
    };
    m_textStyle->setParams(std::move(text));

    const std::vector<LayoutElementModel> shapes = filterElementChilds<ShapeElementModel>(m_flat);
    using Sh = ShapeElementModel;
    ShapePropertiesParams shape;
    shape.fill = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.fill; });
    shape.lineColor = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.lineColor; });
    shape.lineWeight = commonOfKind<Sh>(shapes, [](const Sh &s) { return s.lineWeight; });
    shape.onFillChanged = [this](Argb color) {
        changeSelected(ElementProperty::fillColor, ElementPropertyValue::color(color));
    };
    shape.onLineColorChanged = [this](Argb color) {
        changeSelected(ElementProperty::lineColor, ElementPropertyValue::color(color));
    };
    shape.onLineWeightChanged = [this](const QString &weight) {
        changeSelected(ElementProperty::lineWeight, textValue(weight));
    };
    m_shape->setParams(std::move(shape));

    std::vector<TrackRef> trackRefs;
    std::vector<std::string> subtitleFieldIds;
    for (const LayoutElementModel &element : m_flat) {
        if (const std::optional<TrackRef> ref = trackRefOf(element.child))
            trackRefs.push_back(*ref);
        if (const auto *actor = element.child.as<ActorElementModel>())
            subtitleFieldIds.push_back(actor->subtitleFieldId);
    }
    TrackPropertiesParams track;
    track.trackRef = reduceElementValues(trackRefs);
    track.subtitleFieldId = reduceElementValues(subtitleFieldIds);
    track.subtitleFields = m_params.subtitleFields;
    track.trackViewModels = m_params.trackViewModels;
    track.showTextDisplay = !subtitleFieldIds.empty();
    track.onTrackChanged = [this](const TrackRef &ref) {
        changeSelected(ElementProperty::trackAssignment, valueOf(ref));
    };
    track.onSubtitleFieldChanged = [this](const std::string &fieldId) {
        changeSelected(ElementProperty::subtitleFieldId, ElementPropertyValue::text(fieldId));
    };
    m_track->setParams(std::move(track));

    m_containerCard->setVisible(contracts.contains(PropertyUpdateContracts::container) ||
                                m_params.editedContainer.has_value());
    m_textCard->setVisible(contracts.contains(PropertyUpdateContracts::textStyle));
    m_shapeCard->setVisible(contracts.contains(PropertyUpdateContracts::shape));
    m_trackCard->setVisible(contracts.contains(PropertyUpdateContracts::trackAssignment));
}

} // namespace tavrel
