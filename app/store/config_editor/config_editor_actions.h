#pragma once

#include "app/store/common_actions.h"
#include "core/models/identities.h"
#include "core/models/preset_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

struct SelectActor
{
    static constexpr std::string_view kName = "SelectActor";
    ActorRef actorRef;
};

struct SelectTrack
{
    static constexpr std::string_view kName = "SelectTrack";
    TrackRef trackRef;
};

// The nested presets become the uids of `presets`, in their order.
struct SetNestedPresets
{
    static constexpr std::string_view kName = "SetNestedPresets";
    std::vector<PresetModel> presets;
};

// Thumbnails of headshots were written in the background: the artist rows look for their
// pictures again (their file names were known, and missing, before).
struct HeadshotThumbnailsWritten
{
    static constexpr std::string_view kName = "HeadshotThumbnailsWritten";
};

} // namespace tavrel
