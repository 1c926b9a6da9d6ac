/*
 * Parses version text with one regular expression and orders the results by semantic version
 * precedence. parse() needs the whole text to match, turns the three core numbers into 64-bit
 * integers and splits the pre-release at its dots, keeping the identifiers as text. The comparison
 * builds on that, since the pattern bars leading zeros in numeric identifiers and they can be
 * compared at any length without conversion.
 */
#include "app/updates/semantic_version.h"

#include <algorithm>
#include <charconv>
#include <regex>

namespace tavrel {

namespace {

const std::regex &versionPattern()
{
    static const std::regex pattern(
        R"(^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*))"
        R"((?:-((?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*)(?:\.(?:0|[1-9]\d*|\d*[A-Za-z-][0-9A-Za-z-]*))*))?)"
        R"((?:\+[0-9A-Za-z-]+(?:\.[0-9A-Za-z-]+)*)?$)");
    return pattern;
}

// None when the digits do not fit in 64 bits: the pattern sets no limit on length, so
// 18446744073709551616 matches it but is out of range here.
std::optional<std::uint64_t> number(const std::string &digits)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool isNumeric(const std::string &identifier)
{
    return std::ranges::all_of(identifier, [](char c) { return c >= '0' && c <= '9'; });
}

// Numbers come before words, so 9 < 10 < beta.
std::strong_ordering compareIdentifiers(const std::string &a, const std::string &b)
{
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric && bNumeric) {
        // No leading zeros, so the longer number is the larger.
        if (a.size() != b.size())
            return a.size() <=> b.size();
        return a <=> b;
    }
    if (aNumeric != bNumeric)
        return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    return a <=> b;
}

} // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    const std::string subject(text);
    std::smatch match;
    if (!std::regex_match(subject, match, versionPattern()))
        return std::nullopt;
    const auto major = number(match[1].str());
    const auto minor = number(match[2].str());
    const auto patch = number(match[3].str());
    if (!major || !minor || !patch)
        return std::nullopt;
    SemanticVersion version{*major, *minor, *patch, {}};
    if (match[4].matched) {
        const std::string pre = match[4].str();
        std::size_t start = 0;
        while (true) {
            const std::size_t dot = pre.find('.', start);
            // For "beta.2" the first dot is at 4 and gives "beta"; then none is found, and the
            // huge count makes substr take the rest, "2".
            version.preRelease.push_back(pre.substr(start, dot - start));
            if (dot == std::string::npos)
                break;
            start = dot + 1;
        }
    }
    return version;
}

std::strong_ordering operator<=>(const SemanticVersion &a, const SemanticVersion &b)
{
    if (auto order = a.major <=> b.major; order != 0)
        return order;
    if (auto order = a.minor <=> b.minor; order != 0)
        return order;
    if (auto order = a.patch <=> b.patch; order != 0)
        return order;
    // An empty list marks a release, which is the larger: 1.0.0 > 1.0.0-beta.
    if (a.preRelease.empty() || b.preRelease.empty())
        return b.preRelease.size() == a.preRelease.size() ? std::strong_ordering::equal
               : a.preRelease.empty()                     ? std::strong_ordering::greater
                                                          : std::strong_ordering::less;
    const std::size_t common = std::min(a.preRelease.size(), b.preRelease.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (auto order = compareIdentifiers(a.preRelease[i], b.preRelease[i]); order != 0)
            return order;
    }
    // All shared identifiers are equal, so the longer list is the larger: beta < beta.1.
    return a.preRelease.size() <=> b.preRelease.size();
}

} // namespace tavrel
