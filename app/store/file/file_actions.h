#pragma once

#include "app/store/common_actions.h"
#include "core/models/manifest_model.h"

#include <string>
#include <string_view>

namespace tavrel {

// After an open or a save-as: the manifest (fonts sorted) and the path of the show file.
struct UpdateCurrentFileDetails
{
    static constexpr std::string_view kName = "UpdateCurrentFileDetails";
    ManifestModel manifest;
    std::string filePath;
};

} // namespace tavrel
