/*
 * Builds refs, blocks, block maps and ref sets from plain strings and numbers, so that a canvas
 * test can state its layout in a line or two.
 */
#pragma once

#include "core/elements/element_ref.h"
#include "core/models/ordered_set.h"
#include "core/rendering/element_views.h"
#include "core/rendering/layout_block.h"

#include <initializer_list>
#include <string>

namespace tavrel::test {

inline ElementRef ref(const std::string &path)
{
    return ElementRef::fromString(path);
}

// Rotation is in radians about the block's centre, and the position is that of the unturned
// top-left corner.
inline LayoutBlock block(const std::string &id, double x, double y, double width, double height,
                         double rotation = 0.0)
{
    LayoutBlock result;
    result.id = ElementRef::fromString(id);
    result.child = makeView(ShapeElement{});
    result.xPos = x;
    result.yPos = y;
    result.width = width;
    result.height = height;
    result.rotation = rotation;
    return result;
}

// List order is stacking order: where blocks overlap, the hit tests expect the later one on top.
inline LayoutBlockMap blocks(std::initializer_list<LayoutBlock> list)
{
    LayoutBlockMap map;
    for (const LayoutBlock &each : list)
        map.insert(each.id, each);
    return map;
}

inline OrderedSet<ElementRef> refs(std::initializer_list<const char *> paths)
{
    OrderedSet<ElementRef> set;
    for (const char *path : paths)
        set.insert(ElementRef::fromString(path));
    return set;
}

} // namespace tavrel::test
