#pragma once

#include "core/slides/slide_model.h"

#include <vector>

namespace tavrel {

struct AppState;

// The show's slides in the deck's order: by index, slides of one index in the order they are
// held. Valid while the state is.
std::vector<const SlideModel *> selectSlidesInDeckOrder(const AppState &state);

} // namespace tavrel
