#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// What the show-setup dialogs hand back to the actions that opened them.
struct AddNewPresetDialogResult
{
    std::string name;
};

struct AddNewTrackDialogResult
{
    // The public title; the internal title when the title field was left empty.
    std::string title;
    std::string internalTitle;
};

struct AddNewArtistDialogResult
{
    std::string name;
    // nullopt when no photo was chosen.
    std::optional<std::filesystem::path> headshotFile;
};

// The legal line of the start screen.
inline constexpr std::string_view kCopyrightText = "© 2026 Mordane";

} // namespace tavrel
