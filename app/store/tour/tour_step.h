#pragma once

#include "app/editor_types/editor_enums.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavrel {

struct AppState;

// True when the tour is to move on by itself.
using TourAdvancePredicate = std::function<bool(const AppState &)>;

// A pointer drawn over the application during the tour. Distances from the window's edges and
// sizes in logical pixels; absent ones are left to the layout.
struct TourIndicator
{
    std::string label;
    std::optional<double> left;
    std::optional<double> right;
    std::optional<double> top;
    std::optional<double> bottom;
    std::optional<double> width;
    std::optional<double> height;
    // A translucent box that lets clicks through (label ""), else a small label card.
    bool highlight = false;
};

// One step's card of the guided tour. A default-built record is the empty step of a new state.
struct TourStep
{
    std::string text;
    // "" for none.
    std::string instruction;
    std::vector<TourIndicator> indicators;
    OverlayLocation overlayLocation = OverlayLocation::bottomRight;
    // Empty when the user moves on with Next.
    TourAdvancePredicate advancePredicate;
    // The tooltip of the disabled Next; "" for none.
    std::string blockedHint;
};

} // namespace tavrel
