#pragma once

#include "core/elements/element_ref.h"
#include "core/models/ordered_set.h"

namespace tavrel {

// A selection of elements: refs in the order they were added.
using ElementRefSet = OrderedSet<ElementRef>;

} // namespace tavrel
