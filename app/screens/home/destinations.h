#pragma once

#include "app/editor_types/editor_enums.h"
#include "core/theme/icons.h"

#include <QString>

#include <array>

namespace tavrel {

// One destination of the navigation rail.
struct Destination
{
    PrimaryRoute route;
    // The rail button's name: "home.rail." + this.
    const char *key;
    const char *railLabel;
    IconGlyph icon;
    const char *appBarTitle;
};

// In rail order: a route's index is its position in PrimaryRoute.
inline constexpr std::array<Destination, 5> kDestinations{{
    {PrimaryRoute::fileManager, "fileManager", "Save/Load", icons::folder, "Show File Manager"},
    {PrimaryRoute::setup, "setup", "Setup", icons::videoSettings, "Show Setup"},
    {PrimaryRoute::editor, "editor", "Editor", icons::slideshow, "Slide Editor"},
    {PrimaryRoute::appSettings, "appSettings", "Settings", icons::settings, "Settings"},
    {PrimaryRoute::lumenos, "lumenos", "Lumenos", icons::connectedTv, "Lumenos"},
}};

inline const Destination &destinationOf(PrimaryRoute route)
{
    return kDestinations[static_cast<std::size_t>(route)];
}

} // namespace tavrel
