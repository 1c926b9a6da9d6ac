#pragma once

#include "core/elements/element_ref.h"
#include "core/elements/multi_child_element_models.h"
#include "core/models/ordered_set.h"
#include "core/rendering/element_builder.h"
#include "core/rendering/element_views.h"
#include "core/rendering/minimum_raggedness.h"

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

namespace tavrel {

// How a container is built beyond the show's data: the editor's flags, the item open for editing
// with the view the editor draws in its place, and the selection.
struct ContainerBuildOptions
{
    bool isEditingContainer = false;
    bool isHighlighted = false;
    bool isInSlideEditor = false;
    // The empty ref when no item is open.
    ElementRef openElementRef;
    std::function<std::shared_ptr<const ElementView>(const ElementRef &)> openContainerItemBuilder;
    OrderedSet<ElementRef> selectedElements;
};

// The container view of a container model: one item per child the cast change lets through,
// counted from 0 in display order (a bottom-or-right-heavy container counts its children from
// the last stored one). Each item is built with its own padding.
ContainerElement buildContainer(const ContainerElementModel &container,
                                const ElementBuildOptions &options,
                                const ContainerBuildOptions &containerOptions = {});

// The length of an item along the axis, slide units.
double getItemLength(const ContainerItem &item, Axis axis);

// One item placed in the container's box, slide units, relative to the box's top-left corner.
struct PlacedContainerItem
{
    // Index into ContainerElement::items.
    std::size_t item = 0;
    QRectF rect;
};

struct ContainerLayout
{
    // The runs as the breaker left them, indexes into ContainerElement::items.
    std::vector<MinimumRaggedness::Run> runs;
    // Every item, in the order of items.
    std::vector<PlacedContainerItem> placed;
};

// Lays the items out in a box of the given size (slide units). With wrapping on, the items are
// broken into runs of the box's length along the axis; the runs are spread across the box by
// runAlignment and the items of each run along it by mainAxisAlignment, centred across their
// run. With wrapping off, all items stand in one line, centred across the box and aligned by
// crossAxisAlignment (stretch makes them as deep as the box). An axis outside the enumeration
// fails with std::invalid_argument "Unknown Axis value. Value is " and its number.
ContainerLayout layoutContainer(const ContainerElement &container, const QSizeF &box);

} // namespace tavrel
