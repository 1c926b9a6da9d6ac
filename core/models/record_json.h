#pragma once

// Helpers shared by the records' readers and writers. Included by .cpp files only.

#include "core/enum-converters/enum_conversion_error.h"
#include "core/models/json_fields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrel::recordjson {

inline std::string keyName(std::string_view key)
{
    return "key \"" + std::string(key) + "\"";
}

// Any number, an integer taken as it is and a real with its fraction cut off. A real outside the
// 64-bit range is an error rather than undefined behaviour.
inline std::int64_t readTruncatedInt(const Json &object, std::string_view key,
                                     std::int64_t fallback)
{
    const std::optional<double> number = json::optNumber(object, key);
    if (!number)
        return fallback;
    const Json &value = *json::field(object, key);
    if (value.is_number_integer())
        return json::intValue(value, keyName(key));
    const double whole = std::trunc(*number);
    // 2^63 is exactly representable; every double below it fits.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw JsonReadError("Number out of range for " + keyName(key));
    return static_cast<std::int64_t>(whole);
}

// Writes a map as a JSON object keyed by each record's own id. Normally the map's keys are those
// ids and therefore distinct, and the members are appended without ordered_json's linear search.
// When some key differs, two records may claim one id: the later one then takes the earlier one's
// place, as a JSON object cannot hold a key twice.
template <class Map, class KeyText, class IdOf, class ToJson>
Json writeKeyedByOwnId(const Map &map, KeyText keyText, IdOf idOf, ToJson toJson)
{
    Json object = Json::object();
    // One allocation instead of regrowth: large regrowths make malloc walk every freed chunk.
    object.get_ref<Json::object_t &>().reserve(map.size());
    bool rekeyed = false;
    for (const auto &entry : map) {
        if (keyText(entry.key) != idOf(*entry.value)) {
            rekeyed = true;
            break;
        }
    }
    if (!rekeyed) {
        for (const auto &entry : map)
            json::appendNew(object, std::string(idOf(*entry.value)), toJson(*entry.value));
        return object;
    }
    std::vector<std::pair<std::string, Json>> members;
    members.reserve(map.size());
    std::unordered_map<std::string, std::size_t> positions;
    positions.reserve(map.size());
    for (const auto &entry : map) {
        std::string id(idOf(*entry.value));
        const auto [it, fresh] = positions.emplace(id, members.size());
        if (fresh)
            members.emplace_back(std::move(id), toJson(*entry.value));
        else
            members[it->second].second = toJson(*entry.value);
    }
    for (auto &[id, value] : members)
        json::appendNew(object, std::move(id), std::move(value));
    return object;
}

// Runs read and prefixes a read error (a wrong shape or an unknown stored word, which keeps its
// type) with where in the document it happened; where() builds that text only on failure, so
// big maps pay nothing for it.
template <class Where, class Read> auto withContext(Where &&where, Read &&read)
{
    try {
        return std::forward<Read>(read)();
    } catch (const JsonReadError &e) {
        throw JsonReadError(std::string(where()) + ": " + e.what());
    } catch (const EnumConversionError &e) {
        throw EnumConversionError(std::string(where()) + ": " + e.what());
    }
}

inline constexpr std::string_view kElementContextPrefix = "In element \"";

// withContext for one element of a slide, named by its path. An element nested in it that
// failed is named already, and its path holds this one's.
template <class Read> auto withElementContext(std::string_view path, Read &&read)
{
    const auto where = [path] {
        return std::string(kElementContextPrefix) + json::printable(path) + "\"";
    };
    try {
        return std::forward<Read>(read)();
    } catch (const JsonReadError &e) {
        if (std::string_view(e.what()).starts_with(kElementContextPrefix))
            throw;
        throw JsonReadError(where() + ": " + e.what());
    } catch (const EnumConversionError &e) {
        if (std::string_view(e.what()).starts_with(kElementContextPrefix))
            throw;
        throw EnumConversionError(where() + ": " + e.what());
    }
}

} // namespace tavrel::recordjson
