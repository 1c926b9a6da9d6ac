#pragma once

#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"
#include "app/editor_types/trio_tool_selection.h"
#include "app/effects/async/async_action.h"
#include "app/services/view_context.h"
#include "core/async/task.h"
#include "core/slides/slide_model.h"

#include <string>

namespace tavrel {

class Store;

// The editor's tool bar and slide controls. Each reads the state when it runs.

// Any tool but the image tool is chosen at once. The image tool needs a selected slide: it asks
// for a picture, stores it and adds it as a 600 by 600 image element (the pointer tool returns);
// a cancelled panel chooses the pointer tool.
AsyncAction selectTool(SlideEditorTool tool, TrioToolSelection trioSelection);
// A new element of the tool at (x, y), slide units, at the top level of the selected slide.
AsyncAction addElement(SlideEditorTool tool, TrioToolSelection trioSelection, double x, double y);
// An empty slide at the end of the deck, then selected.
AsyncAction addNewSlide();
// A copy of the selected slide, named with " copy", at the end of the deck.
AsyncAction duplicateSlide();
// Deletes the slide after the user confirmed it; no slide of that id: asks nothing. Either way the
// focus goes back through context.
AsyncAction deleteSlide(std::string slideId, ViewContext context);
AsyncAction updateSlideProperty(std::string slideId, SlideProperty property,
                                ElementPropertyValue value);
// The slide shows no background picture any more; the stored file stays.
AsyncAction clearBackgroundImage(std::string slideId);
// Zooms so that the slide fits the window, when that changes the zoom.
AsyncAction fitSlideViewportToWindowSize();

// The slide with one property set; a background file is stored in the open show first. A value
// of the wrong kind, a hold time that is not a finite number >= 0, or a failed import (reported
// as a notice), gives the slide unchanged. Turning "same as previous" on drops the slide's own
// picture from the slide but leaves its file in the show.
Task<SlideModel> applySlidePropertyUpdate(Store &store, SlideModel slide, SlideProperty property,
                                          ElementPropertyValue value);

} // namespace tavrel
