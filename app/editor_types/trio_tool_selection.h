#pragma once

namespace tavrel {

// Which parts the trio tool creates.
struct TrioToolSelection
{
    bool headshot = false;
    bool actor = false;
    bool track = false;

    friend bool operator==(const TrioToolSelection &, const TrioToolSelection &) = default;
};

} // namespace tavrel
