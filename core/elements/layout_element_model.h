#pragma once

#include "core/elements/element_map.h"
#include "core/elements/element_ref.h"
#include "core/elements/layout_element_child.h"
#include "core/models/json_fields.h"

#include <QSizeF>

#include <cstdint>
#include <string>

namespace tavrel {

// One thing drawn on a slide: its box and its content. A plain value; a change makes a new
// element (copyWith from core/models/copy_with.h, or the copies below), and the content is shared
// between copies until it is replaced.
struct LayoutElementModel
{
    // The element's path, always equal to the key it is stored under.
    ElementRef uid{};
    // Top-left corner of the unrotated box, slide units: from the slide's top-left corner for a
    // top-level element, from the group's for a child of a group.
    double xPos = 0.0;
    double yPos = 0.0;
    double width = 100.0;
    double height = 100.0;
    // Radians about the box's centre, clockwise on screen.
    double rotation = 0.0;
    // Between the box and the content, slide units.
    std::int64_t topPadding = 0;
    std::int64_t rightPadding = 0;
    std::int64_t leftPadding = 0;
    std::int64_t bottomPadding = 0;
    LayoutElementChild child{};

    // The element object. Reals are written with a fraction part; a non-finite one fails with
    // JsonWriteError.
    Json toMap() const;
    // Missing or null keys take their defaults (0.0, 0.0, 100.0 by 100.0, no rotation or
    // paddings, blank content). Fails with JsonReadError on a value of the wrong type (an integer
    // where a real belongs included), with EnumConversionError on an unknown word.
    static LayoutElementModel fromMap(const Json &map);

    // An independent copy under newRef; inside a group or container every element below gets a
    // fresh id under newRef.
    LayoutElementModel copy(const ElementRef &newRef, const ElementIdSource &newId = {}) const;
    LayoutElementModel copyWithOffset(double dx, double dy) const;
    // Scales the box only: rotation, paddings and content (a group's children too) stay.
    LayoutElementModel copyWithScale(double sx, double sy) const;
    QSizeF size() const { return QSizeF(width, height); }
    // For a group or container content, the element without that child; otherwise this element.
    LayoutElementModel withRemovedChild(const ElementRef &ref) const;

    // A text form for diagnostics.
    std::string toString() const;

    friend bool operator==(const LayoutElementModel &, const LayoutElementModel &) = default;
};

} // namespace tavrel
