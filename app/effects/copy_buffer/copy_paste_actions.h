#pragma once

#include "app/effects/async/async_action.h"
#include "core/elements/element_ref.h"

#include <QPointF>

#include <optional>
#include <string>

namespace tavrel {

// The editor's clipboard: the copy buffer belongs to the application, so copies can be pasted
// into another show.

// The selected elements of the selected slide become the copy buffer; with nothing selected the
// buffer is emptied.
AsyncAction copyElements();

// Copies of the buffered elements, with fresh ids, added to slideId in one undoable step and
// selected: inside the group or container at parentRef when there is one (it stays open), else
// at the top level. position (slide units, or the parent's units inside one) is the top-left
// corner every copy gets; without it the copies go to the open parent's centre, to (50, 50) on
// the slide they were copied from, or keep their own places on another slide. The pointer tool
// is chosen in every case.
AsyncAction pasteElements(std::string slideId, ElementRef parentRef,
                          std::optional<QPointF> position);

} // namespace tavrel
