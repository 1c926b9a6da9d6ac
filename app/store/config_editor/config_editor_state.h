#pragma once

#include "core/models/identities.h"
#include "core/models/preset_model.h"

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

    static std::shared_ptr<const ConfigEditorState> initial()
    {
        return std::make_shared<const ConfigEditorState>();
    }
};

using ConfigEditorStatePtr = std::shared_ptr<const ConfigEditorState>;

} // namespace tavrel
