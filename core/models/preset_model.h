#pragma once

#include "core/models/cast_change_model.h"
#include "core/models/color_model.h"
#include "core/models/identities.h"
#include "core/models/json_fields.h"
#include "core/models/ordered_map.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

inline constexpr std::string_view kBuiltInPresetUid = "DEFAULT-BUILT-IN-PRESET";

// A named, stored cast change, such as the one for the nights a given artist is off.
struct PresetModel
{
    std::string uid;
    std::string name;
    // Free description shown under the name when not empty.
    std::string details;
    CastChangeModel castChange;
    // Created outside this application; carried unchanged through every copy.
    bool createdOnRemote = false;
    // Index into colorTags(); -1 for no tag.
    std::int64_t colorTagIndex = -1;

    // The preset every show holds: "Default", no assignments, no tag.
    static const PresetModel &builtIn();
    bool isBuiltIn() const { return uid == kBuiltInPresetUid; }

    // The thirteen tag colours, black to yellow accent.
    static const std::vector<ColorModel> &colorTags();

    Json toMap() const;
    std::string toJson() const;
    // Every key is optional; "colorTagIndex" may be any number, its fraction cut off.
    static PresetModel fromMap(const Json &map);

    friend bool operator==(const PresetModel &, const PresetModel &) = default;
};

using PresetMap = OrderedMap<std::string, PresetModel>;

// Every preset in order, without the track's assignment, keyed by the preset's own uid.
PresetMap pruneTrackFromPresets(const TrackRef &track, const PresetMap &presets);
// Every preset in order, without the artist's assignments, keyed by the preset's own uid.
PresetMap pruneActorFromPresets(const ActorRef &actor, const PresetMap &presets);

// The colour of tag index 0 to 12; none for -1 and every other index.
std::optional<ColorModel> fetchPresetColorTag(std::int64_t index);

} // namespace tavrel
