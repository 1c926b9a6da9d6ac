#pragma once

#include "core/models/manifest_model.h"

#include <memory>
#include <string>

namespace tavrel {

// The open show file: its manifest and its path. A default-built record is the initial one: a
// manifest of empty texts, file version 1, no fonts, not the demonstration show.
struct FileState
{
    ManifestModel manifest;
    // "" while the show has never been saved or opened from a file.
    std::string currentFilePath;

    static std::shared_ptr<const FileState> initial()
    {
        return std::make_shared<const FileState>();
    }
};

using FileStatePtr = std::shared_ptr<const FileState>;

} // namespace tavrel
