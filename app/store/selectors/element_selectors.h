#pragma once

#include "app/store/element_ref_set.h"
#include "core/elements/element_map.h"

namespace tavrel {

struct AppState;

// The given elements of the editor's selected slide, looked up by path anywhere in its tree and
// keyed by their own refs, in the set's order; refs that find nothing (left over from a deleted
// element) are skipped. Empty when the selected slide does not exist.
ElementMap selectElements(const AppState &state, const ElementRefSet &ids);

// selectElements for the editor's selection.
ElementMap selectSelectedElements(const AppState &state);

} // namespace tavrel
