#pragma once

#include "core/models/json_fields.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrel {

// The identity of an artist. Equality and hash depend on the uid alone.
struct ActorRef
{
    std::string uid;

    static const ActorRef &blank();      // uid "": no artist
    static const ActorRef &cut();        // uid "CUT": the track is cut tonight
    static const ActorRef &unassigned(); // uid "UNASSIGNED": left to the cast change beneath

    bool isBlank() const { return uid.empty(); }
    bool isCut() const { return uid == "CUT"; }
    bool isUnassigned() const { return uid == "UNASSIGNED"; }

    // The ref object {"uid": uid}.
    Json toMap() const;
    // No object (nullptr or null) gives the blank ref; a missing "uid" reads as "".
    static ActorRef fromMap(const Json *map);
    // A bare uid used as a JSON key or value; none gives the blank ref.
    static ActorRef fromJsonKey(std::optional<std::string_view> key);

    friend bool operator==(const ActorRef &, const ActorRef &) = default;
};

// The identity of a track. The ref with uid "" stands for no track.
struct TrackRef
{
    std::string uid;

    bool isEmpty() const { return uid.empty(); }

    Json toMap() const;
    // "uid" must be present and a text.
    static TrackRef fromMap(const Json &map);
    static TrackRef fromJsonKey(std::string_view key);

    friend bool operator==(const TrackRef &, const TrackRef &) = default;
};

} // namespace tavrel

template <> struct std::hash<tavrel::ActorRef>
{
    std::size_t operator()(const tavrel::ActorRef &ref) const noexcept
    {
        return std::hash<std::string>()(ref.uid);
    }
};

template <> struct std::hash<tavrel::TrackRef>
{
    std::size_t operator()(const tavrel::TrackRef &ref) const noexcept
    {
        return std::hash<std::string>()(ref.uid);
    }
};
