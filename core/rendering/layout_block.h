#pragma once

#include "core/elements/element_ref.h"
#include "core/models/ordered_map.h"

#include <QRectF>

#include <memory>
#include <optional>

namespace tavrel {

class ElementView;

// Insets between an element's box and its content, slide units.
struct EdgeInsets
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool isZero() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }
    // The rectangle shrunk by the insets; never narrower or lower than 0.
    QRectF deflate(const QRectF &rect) const;

    friend bool operator==(const EdgeInsets &, const EdgeInsets &) = default;
};

// One element placed on a canvas: its path, its content view and its geometry in slide units.
// A value; the view is shared between copies.
struct LayoutBlock
{
    ElementRef id;
    std::shared_ptr<const ElementView> child;
    // Top-left corner before rotation.
    double xPos = 0.0;
    double yPos = 0.0;
    double width = 0.0;
    double height = 0.0;
    // Radians about the block's centre; positive turns clockwise on screen.
    double rotation = 0.0;

    struct Changes
    {
        std::optional<std::shared_ptr<const ElementView>> child = std::nullopt;
        std::optional<double> height = std::nullopt;
        std::optional<double> rotation = std::nullopt;
        std::optional<double> width = std::nullopt;
        std::optional<double> xPos = std::nullopt;
        std::optional<double> yPos = std::nullopt;
    };
    // The id always stays.
    LayoutBlock copyWith(const Changes &changes) const;

    // The unrotated box with its corners put in order, so a negative width or height still gives
    // a proper rectangle.
    QRectF rectangle() const;
};

// Blocks by element path, in stacking order (first drawn lowest).
using LayoutBlockMap = OrderedMap<ElementRef, LayoutBlock>;

} // namespace tavrel
