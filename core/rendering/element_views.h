#pragma once

#include "core/elements/element_ref.h"
#include "core/elements/text_element_style.h"
#include "core/enum-converters/element_enums.h"
#include "core/models/color_model.h"
#include "core/rendering/layout_block.h"
#include "core/rendering/text_layout.h"

#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <variant>
#include <vector>

namespace tavrel {

// The content views of placed blocks: what buildElements makes of each element kind, scale
// free; the element painter draws them at any render scale.

// A text aligned in its box; it wraps within the box's width.
struct TextElement
{
    std::shared_ptr<const TextLayoutCache> layout;

    static TextElement make(QString text, TextElementStyle style);
    const QString &text() const { return layout->text(); }
    const TextElementStyle &style() const { return layout->style(); }
};

// A filled box or ellipse, outlined when lineWeight is greater than 0.
struct ShapeElement
{
    ShapeElementType type = ShapeElementType::square;
    Argb fill = kOpaqueBlack;
    Argb lineColor = kOpaqueBlack;
    // Slide units.
    double lineWeight = 1.0;
};

// A picture fitted inside the box, keeping its aspect ratio. A null file draws nothing.
struct ImageElement
{
    QImage file;
};

// The framed placeholder of a headshot without a photo to show.
struct HeadshotFallback
{
    HeadshotFallbackReason reason = HeadshotFallbackReason::noActor;
};

// A group's children, placed relative to the group's box.
struct MultiChildCanvasItem
{
    std::vector<LayoutBlock> blocks;
    // The group's own padding, slide units.
    EdgeInsets elementPadding;

    // The same group with other child blocks; the canvas rescales a resized group through it.
    MultiChildCanvasItem copyWith(std::vector<LayoutBlock> newBlocks) const;
};

// One drawn child of a container.
struct ContainerItem
{
    std::shared_ptr<const ElementView> child;
    ElementRef id;
    bool selected = false;
    // The child's width and height, slide units.
    QSizeF size;
    // Position among the drawn items in display order.
    int index = 0;
    bool isOpen = false;

    ContainerItem copyWith(int newIndex) const;
};

// An auto-layout container: its items flow along the axis and wrap into runs.
struct ContainerElement
{
    bool isEditingContainer = false;
    bool isHighlighted = false;
    bool isInSlideEditor = false;
    bool wrapEnabled = true;
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::spaceEvenly;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    RunAlignment runAlignment = RunAlignment::spaceEvenly;
    Axis axis = Axis::horizontal;
    ContainerRunLoading runLoading = ContainerRunLoading::topOrLeftHeavy;
    std::vector<ContainerItem> items;
};

// The blank content, and any kind without a drawing: a 0 by 0 box.
struct EmptyBox
{
};

using ElementViewContent = std::variant<EmptyBox, TextElement, ShapeElement, ImageElement,
                                        HeadshotFallback, MultiChildCanvasItem, ContainerElement>;

// A content view with the padding it stands in (slide units, scaled like every other measure).
class ElementView final
{
public:
    ElementView() = default;
    ElementView(ElementViewContent content, EdgeInsets padding = {})
        : m_content(std::move(content)), m_padding(padding)
    {}

    const ElementViewContent &content() const { return m_content; }
    const EdgeInsets &padding() const { return m_padding; }
    template <class T> const T *as() const { return std::get_if<T>(&m_content); }

private:
    ElementViewContent m_content;
    EdgeInsets m_padding;
};

std::shared_ptr<const ElementView> makeView(ElementViewContent content, EdgeInsets padding = {});

} // namespace tavrel
