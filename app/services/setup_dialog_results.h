#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
    // As typed, possibly empty.
    std::string name;
    // nullopt when no photo was chosen.
    std::optional<std::filesystem::path> headshotFile;
};

} // namespace tavrel
