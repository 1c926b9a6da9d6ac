/*
 * Reads typed values out of JSON objects, builds objects for writing, and prepares document text
 * for messages. A keyed read goes through field, which folds a missing key and a null into one
 * case, and then through a check of the stored JSON type before any conversion. On top of that,
 * the opt functions return an empty result for an absent value, the read functions substitute a
 * fallback, and the require functions throw. Failed checks surface as JsonReadError, values that
 * cannot be written as JsonWriteError.
 */
#include "core/models/json_fields.h"

#include "core/models/parse_large_document.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace tavrel::json {
namespace {

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

const char *typeWord(const Json &value)
{
    if (value.is_number_float())
        return "a real";
    // Holds for both signed and unsigned storage, so no separate unsigned case is needed.
    if (value.is_number_integer())
        return "an integer";
    if (value.is_string())
        return "a text";
    if (value.is_boolean())
        return "a boolean";
    if (value.is_object())
        return "an object";
    if (value.is_array())
        return "an array";
    return "null";
}

[[noreturn]] void wrongType(std::string_view what, const char *expected, const Json &found)
{
    throw JsonReadError("Wrong type for " + std::string(what) + ": expected " + expected +
                        ", found " + typeWord(found));
}

[[noreturn]] void missing(std::string_view key)
{
    throw JsonReadError("Missing required key " + quoted(key));
}

std::string keyName(std::string_view key)
{
    return "key " + quoted(key);
}

double checkedReal(const Json &value, std::string_view what)
{
    // The test looks at how the number is stored: 5.0 passes, 5 is refused.
    if (!value.is_number_float())
        wrongType(what, "a real", value);
    return value.get<double>();
}

double checkedNumber(const Json &value, std::string_view what)
{
    if (!value.is_number())
        wrongType(what, "a number", value);
    return value.get<double>();
}

std::int64_t checkedInt(const Json &value, std::string_view what)
{
    // nlohmann stores a parsed non-negative integer as unsigned, so an ordinary 5 takes this
    // branch. It must come before the general integer test, which also accepts unsigned values:
    // from there 9223372036854775808, one above the signed maximum, would be converted to a
    // negative number instead of being refused.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw JsonReadError("Integer out of range for " + std::string(what));
        return static_cast<std::int64_t>(u);
    }
    if (!value.is_number_integer())
        wrongType(what, "an integer", value);
    return value.get<std::int64_t>();
}

std::string checkedText(const Json &value, std::string_view what)
{
    if (!value.is_string())
        wrongType(what, "a text", value);
    return value.get<std::string>();
}

bool checkedBool(const Json &value, std::string_view what)
{
    if (!value.is_boolean())
        wrongType(what, "a boolean", value);
    return value.get<bool>();
}

// Runs the check only on a value that is present. A wrong type therefore throws even from the read
// functions, whose fallback covers just the missing or null case.
template <class T, class Check>
std::optional<T> optional(const Json &object, std::string_view key, Check check)
{
    const Json *value = field(object, key);
    if (!value)
        return std::nullopt;
    return check(*value, keyName(key));
}

template <class T, class Check> T required(const Json &object, std::string_view key, Check check)
{
    const Json *value = field(object, key);
    if (!value)
        missing(key);
    return check(*value, keyName(key));
}

} // namespace

const Json *field(const Json &object, std::string_view key)
{
    if (!object.is_object())
        wrongType("a document holding " + keyName(key), "an object", object);
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    // The pointer refers into the caller's object, so it is valid only while that object lives and
    // is not changed; ordered_json keeps its members in a vector, and an insertion may move them.
    return &*it;
}

void requireObject(const Json &value, std::string_view what)
{
    if (!value.is_object())
        wrongType(what, "an object", value);
}

std::optional<double> optReal(const Json &object, std::string_view key)
{
    return optional<double>(object, key, checkedReal);
}
double readReal(const Json &object, std::string_view key, double fallback)
{
    return optReal(object, key).value_or(fallback);
}
double requireReal(const Json &object, std::string_view key)
{
    return required<double>(object, key, checkedReal);
}

std::optional<double> optNumber(const Json &object, std::string_view key)
{
    return optional<double>(object, key, checkedNumber);
}
double readNumber(const Json &object, std::string_view key, double fallback)
{
    return optNumber(object, key).value_or(fallback);
}
double requireNumber(const Json &object, std::string_view key)
{
    return required<double>(object, key, checkedNumber);
}

std::optional<std::int64_t> optInt(const Json &object, std::string_view key)
{
    return optional<std::int64_t>(object, key, checkedInt);
}
std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback)
{
    return optInt(object, key).value_or(fallback);
}
std::int64_t requireInt(const Json &object, std::string_view key)
{
    return required<std::int64_t>(object, key, checkedInt);
}

std::optional<std::string> optText(const Json &object, std::string_view key)
{
    return optional<std::string>(object, key, checkedText);
}
std::string readText(const Json &object, std::string_view key, std::string fallback)
{
    auto value = optText(object, key);
    return value ? std::move(*value) : std::move(fallback);
}
std::string requireText(const Json &object, std::string_view key)
{
    return required<std::string>(object, key, checkedText);
}

std::optional<bool> optBool(const Json &object, std::string_view key)
{
    return optional<bool>(object, key, checkedBool);
}
bool readBool(const Json &object, std::string_view key, bool fallback)
{
    return optBool(object, key).value_or(fallback);
}
bool requireBool(const Json &object, std::string_view key)
{
    return required<bool>(object, key, checkedBool);
}

const Json *optObject(const Json &object, std::string_view key)
{
    const Json *value = field(object, key);
    if (value && !value->is_object())
        wrongType(keyName(key), "an object", *value);
    return value;
}

const Json &requireObjectField(const Json &object, std::string_view key)
{
    // Going through optObject means a value of the wrong type is reported as such, and only a
    // missing or null one as a missing key.
    const Json *value = optObject(object, key);
    if (!value)
        missing(key);
    return *value;
}

const Json *optArray(const Json &object, std::string_view key)
{
    const Json *value = field(object, key);
    if (value && !value->is_array())
        wrongType(keyName(key), "an array", *value);
    return value;
}

const Json &requireArray(const Json &object, std::string_view key)
{
    const Json *value = optArray(object, key);
    if (!value)
        missing(key);
    return *value;
}

double realValue(const Json &value, std::string_view what)
{
    return checkedReal(value, what);
}
std::int64_t intValue(const Json &value, std::string_view what)
{
    return checkedInt(value, what);
}
std::string textValue(const Json &value, std::string_view what)
{
    return checkedText(value, what);
}

Json real(double value, std::string_view what)
{
    if (!std::isfinite(value)) {
        throw JsonWriteError("Cannot write a number that is not finite" +
                             (what.empty() ? std::string() : " for " + std::string(what)));
    }
    return Json(value);
}

Json objectWithRoom(std::size_t memberCount)
{
    Json object = Json::object();
    // The object type of ordered_json derives from std::vector, which is what makes reserve
    // available here.
    object.get_ref<Json::object_t &>().reserve(memberCount);
    return object;
}

void appendNew(Json &object, std::string key, Json value)
{
    // A null is turned into an object first, because get_ref throws when the stored type does not
    // match.
    if (object.is_null())
        object = Json::object();
    auto &entries = object.get_ref<Json::object_t &>();
    using Base = typename Json::object_t::Container;
    // The cast reaches the vector's own emplace_back, which does not look for the key, whereas the
    // map's emplace searches all entries first. Uniqueness is thus the caller's duty: a repeated
    // key would be stored twice, and lookups would find just the first.
    static_cast<Base &>(entries).emplace_back(std::move(key), std::move(value));
}

Json parseDocument(std::string_view text)
{
    return parseLargeDocument(text);
}

// Each turn of the loop either copies one whole character or escapes a single byte, so the
// position always advances and reading picks up again right after a bad byte.
std::string printable(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escapeByte = [&out](unsigned char byte) {
        out += "\\x";
        // The high half of the byte comes first: 0x1B is written as \x1B.
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
    };
    const auto continuation = [&text](std::size_t at) {
        // The bounds test comes first, so a sequence cut off by the end of the text counts as
        // malformed and nothing is read past it.
        return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            if (lead < 0x20 || lead == 0x7F)
                escapeByte(lead);
            else if (lead == '\\')
                out += "\\\\";
            else
                out += char(lead);
            ++i;
            continue;
        }
        // The length of a well-formed sequence and the range of its second byte (RFC 3629).
        std::size_t length = 0;
        // This is the usual range of a second byte; four lead bytes narrow it below. Leads that
        // match no branch, such as a stray continuation byte, 0xC0 or 0xF5, keep length 0 and are
        // escaped.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        }
        // Short-circuiting on the remaining size guarantees that the second byte exists before it
        // is read.
        bool wellFormed = length > 0 && i + 1 < text.size();
        if (wellFormed) {
            const auto second = static_cast<unsigned char>(text[i + 1]);
            wellFormed = second >= low && second <= high;
            for (std::size_t k = 2; wellFormed && k < length; ++k)
                wellFormed = continuation(i + k);
        }
        // C1 controls (U+0080 to U+009F) are no more printable than C0 ones.
        if (wellFormed && lead == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0)
            wellFormed = false;
        if (!wellFormed) {
            // Only the lead is escaped and the bytes after it are judged afresh: E2 82 41 gives
            // \xE2, then \x82 as a stray continuation byte, then a plain A.
            escapeByte(lead);
            ++i;
            continue;
        }
        out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

std::string dump(const Json &value)
{
    try {
        // dump throws on a string that is not valid UTF-8; translating the exception lets callers
        // handle write failures through JsonWriteError alone.
        return value.dump();
    } catch (const Json::exception &e) {
        throw JsonWriteError(std::string("Cannot write JSON: ") + e.what());
    }
}

} // namespace tavrel::json
