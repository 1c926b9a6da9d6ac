#pragma once

#include "core/models/identities.h"
#include "core/models/json_fields.h"

#include <string>

namespace tavrel {

// A position a slide can name: a role, the conductor, a member of the orchestra. The public
// title is what slides show; the internal title is for the staff only and unique in the show.
struct TrackModel
{
    TrackRef ref;
    std::string title;
    std::string internalTitle;

    Json toMap() const;
    // Every key is required.
    static TrackModel fromMap(const Json &map);

    friend bool operator==(const TrackModel &, const TrackModel &) = default;
};

} // namespace tavrel
