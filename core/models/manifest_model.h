#pragma once

#include "core/models/font_model.h"
#include "core/models/json_fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// Marks a file as a show file of this family; every manifest written carries it.
inline constexpr std::string_view kManifestValidationKey = "tavrel-orvant-showfile-2b7e9";
static_assert(kManifestValidationKey.size() == 28);

inline constexpr std::int64_t kCurrentShowFileVersion = 4;

// "manifest.json": identifies a show file, its format version and the fonts it needs. A
// default-built manifest is the empty one: every text "", file version 1, no fonts.
struct ManifestModel
{
    // As read; the writer always writes kManifestValidationKey instead.
    std::string validationKey;
    std::string showId;
    // Base name of the show file without its extension.
    std::string fileName;
    // Local date and time, ISO 8601 without zone.
    std::string created;
    std::string modified;
    std::string createdByVersion;
    std::int64_t fileVersion = 1;
    std::vector<FontModel> requiredFonts;
    bool isDemoShow = false;

    Json toMap() const;
    // "fileVersion" is required and must be an integer; the rest defaults.
    static ManifestModel fromMap(const Json &map);

    friend bool operator==(const ManifestModel &, const ManifestModel &) = default;
};

} // namespace tavrel
