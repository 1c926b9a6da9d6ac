#pragma once

#include "core/models/identities.h"
#include "core/models/preset_model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavrel {

// The selections of the show setup pages. A default-built record is the initial one: the
// built-in preset selected, no track, no artist, nothing combined.
struct ConfigEditorState
{
    std::string selectedPresetId{kBuiltInPresetUid};
    TrackRef selectedTrackRef;
    ActorRef selectedActorRef;
    // Uids of the presets combined onto the selected preset, in order.
    std::vector<std::string> nestedPresets;
    // Counts the batches of headshot thumbnails written, so that the artist list is applied
    // again once pictures exist under names it already asked for.
    std::uint64_t thumbnailBatchesWritten = 0;

    static std::shared_ptr<const ConfigEditorState> initial()
    {
        return std::make_shared<const ConfigEditorState>();
    }
};

using ConfigEditorStatePtr = std::shared_ptr<const ConfigEditorState>;

} // namespace tavrel
