#pragma once

#include "core/models/manifest_model.h"
#include "core/storage/showfile_writing.h"

#include <QDateTime>

#include <filesystem>
#include <string>
#include <vector>

namespace tavrel {

struct AppState;
class Storage;

// A manifest time: local date and time in ISO 8601 without zone, with milliseconds
// ("2024-03-01T19:30:00.250"). Microseconds would follow when not zero, but QDateTime holds
// none.
std::string manifestTimestamp(const QDateTime &time);

// The parts of the open show as the storage writes them, with the given manifest and target.
// The manifest's fonts are kept whether or not this machine could load them, except one whose
// file the active show lacks (a damaged show file): it would make every write fail.
WriteCurrentShowArguments showWriteArguments(const AppState &state, ManifestModel manifest,
                                             std::filesystem::path targetFile,
                                             const Storage &storage);

// The family names of the manifest's fonts whose file the active show lacks, which every write
// leaves out.
std::vector<std::string> fontsWithoutFile(const ManifestModel &manifest, const Storage &storage);

// A photo, background or picture the show refers to whose file the active show lacks: no show
// file can be written until it is chosen again (fonts are left out instead).
struct MissingMedium
{
    enum class Kind { photo, background, picture };
    Kind kind = Kind::photo;
    // The artist's name for a photo; the slide's name as the slide list shows it otherwise.
    std::string owner;

    friend bool operator==(const MissingMedium &, const MissingMedium &) = default;
};

// The media of the show whose file the active show lacks: the artists' photos in the artists'
// order, then each slide's background and pictures in deck order. A file is looked for on disk
// for every medium, so it is asked only once a write has failed.
std::vector<MissingMedium> mediaWithoutFile(const AppState &state, const Storage &storage);

} // namespace tavrel
