#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// "major.minor.patch", optionally with a pre-release ("-beta.2") and build metadata ("+42").
// Ordered by precedence: build metadata is ignored, a pre-release comes before its release.
struct SemanticVersion
{
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> preRelease;

    // None when the whole text is not a semantic version.
    static std::optional<SemanticVersion> parse(std::string_view text);

    friend std::strong_ordering operator<=>(const SemanticVersion &a, const SemanticVersion &b);
    friend bool operator==(const SemanticVersion &a, const SemanticVersion &b)
    {
        return (a <=> b) == 0;
    }
};

} // namespace tavrel
