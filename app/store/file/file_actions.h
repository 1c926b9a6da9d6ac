#pragma once

#include "core/models/manifest_model.h"

#include <string>
#include <string_view>

namespace tavrel {

// Replaces the manifest, its required fonts sorted by family name; the path stays.
struct UpdateCurrentManifest
{
    static constexpr std::string_view kName = "UpdateCurrentManifest";
    ManifestModel manifest;
};

// After an open or a save-as: the manifest (fonts sorted) and the path of the show file.
struct UpdateCurrentFileDetails
{
    static constexpr std::string_view kName = "UpdateCurrentFileDetails";
    ManifestModel manifest;
    std::string filePath;
};

} // namespace tavrel
