/*
 * Reads and writes image and font refs through one shared pair of templates, so both kinds follow
 * the same rules. The uid and ext checks run on reading only; writing puts out whatever the ref
 * holds.
 */
#include "core/models/media_refs.h"

#include <nlohmann/json.hpp>

namespace tavrel {
namespace {

template <class Ref> Json refToMap(const Ref &ref)
{
    Json map = json::objectWithRoom(2);
    json::appendNew(map, "uid", ref.uid);
    json::appendNew(map, "ext", ref.ext);
    return map;
}

template <class Ref> Ref refFromMap(const Json *map, const char *kind)
{
    // An empty ref is written as an object with two empty texts, not as null; both forms read back
    // as the empty ref.
    if (!map || map->is_null())
        return Ref{};
    json::requireObject(*map, std::string("an ") + kind);
    // Braces evaluate left to right, so when both keys are missing the error is about "uid".
    Ref ref{json::requireText(*map, "uid"), json::requireText(*map, "ext")};
    if (!isSafeMediaUid(ref.uid))
        throw JsonReadError(std::string("Invalid uid in ") + kind + ": \"" + ref.uid + "\"");
    if (!isSafeMediaExt(ref.ext))
        throw JsonReadError(std::string("Invalid ext in ") + kind + ": \"" + ref.ext + "\"");
    return ref;
}

} // namespace

bool isSafeMediaUid(const std::string &uid)
{
    // Only the whole names are refused; "..a" passes.
    if (uid == "." || uid == "..")
        return false;
    // The length 3 is needed: without it the string would end at the NUL and that character would
    // go unchecked.
    return uid.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool isSafeMediaExt(const std::string &ext)
{
    if (ext.empty())
        return true;
    // The sizes count the dot, so ".jpg" is 4 and a lone "." is too short.
    if (ext.size() < 2 || ext.size() > 11 || ext[0] != '.')
        return false;
    for (std::size_t i = 1; i < ext.size(); ++i) {
        const char c = ext[i];
        // A second dot fails here, so ".tar.gz" is refused.
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

Json ImageRef::toMap() const
{
    return refToMap(*this);
}
std::string ImageRef::toJson() const
{
    return json::dump(toMap());
}
ImageRef ImageRef::fromMap(const Json *map)
{
    return refFromMap<ImageRef>(map, "image ref");
}

Json FontRef::toMap() const
{
    return refToMap(*this);
}
std::string FontRef::toJson() const
{
    return json::dump(toMap());
}
FontRef FontRef::fromMap(const Json *map)
{
    return refFromMap<FontRef>(map, "font ref");
}

} // namespace tavrel
