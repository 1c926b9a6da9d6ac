#pragma once

#include "core/models/preset_model.h"

#include <string>
#include <utility>
#include <vector>

namespace tavrel {

// A preset named "<uid> night" that assigns each track (first) to an artist uid (second).
inline PresetModel presetWithCast(std::string uid,
                                  std::vector<std::pair<std::string, std::string>> cast)
{
    PresetModel preset;
    preset.uid = uid;
    preset.name = uid + " night";
    for (auto &[track, actor] : cast)
        preset.castChange.assignments.insert(TrackRef{track}, ActorRef{actor});
    return preset;
}

} // namespace tavrel
