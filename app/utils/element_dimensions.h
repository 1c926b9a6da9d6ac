#pragma once

#include "core/elements/element_map.h"
#include "core/rendering/layout_block.h"

namespace tavrel {

// The tree after the canvas reported a move, resize or rotation: each element named by a block
// takes the block's position, size and rotation (keeping its ref, paddings and content); a
// group whose block carries the group's canvas item also gives each child the geometry of its
// child block. The elements are written back with every enclosing group refitted. Blocks that
// name no element are skipped; elements the blocks do not change keep their pointer.
ElementMap updateElementDimensions(const ElementMap &elements, const LayoutBlockMap &blocks);

} // namespace tavrel
