#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_set.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavrel {

// The settings of the last slide export, kept in "lastOrvantExport.json". A
// default-built record holds the default settings, which apply when the file is missing or
// unreadable.
struct LastOrvantExportSettingsModel
{
    std::string exportDirectory;
    // JPEG quality of the exported images, in percent.
    std::int64_t compressionRatio = 90;
    bool overwriteExisting = true;
    ImageInterpolationType interpolationType = ImageInterpolationType::average;
    OrderedSet<std::string> disabledSlideIds;
    // Delete the images already in the folder first.
    bool clearExisting = false;

    Json toMap() const;
    std::string toJson() const;
    // "interpolationType" is required ("nearest" or "average"); the other keys read as "", 0,
    // false, no slides and false when missing, not as the defaults.
    static LastOrvantExportSettingsModel fromMap(const Json &map);
    // The text must hold a JSON object.
    static LastOrvantExportSettingsModel fromJson(std::string_view text);

    friend bool operator==(const LastOrvantExportSettingsModel &,
                           const LastOrvantExportSettingsModel &) = default;
};

} // namespace tavrel
