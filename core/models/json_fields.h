#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrel {

using Json = nlohmann::ordered_json;

// A document whose shape is not what its reader expects: a missing required key or a value of
// the wrong JSON type. The message names the key.
class JsonReadError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A value that has no JSON form, such as a real that is not finite.
class JsonWriteError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Typed access to the keys of a JSON object. nlohmann converts silently between integers and
// reals, so every reader checks the JSON type itself. A key present with null counts as missing.
namespace json {

// The value under key, or nullptr when the key is missing or null. Fails when object is not an
// object.
const Json *field(const Json &object, std::string_view key);

// Fails with a message naming what when value is not an object.
void requireObject(const Json &value, std::string_view what);

// Reals: an integer literal is a type error.
std::optional<double> optReal(const Json &object, std::string_view key);
double readReal(const Json &object, std::string_view key, double fallback);
double requireReal(const Json &object, std::string_view key);

// Any number, integer or real.
std::optional<double> optNumber(const Json &object, std::string_view key);
double readNumber(const Json &object, std::string_view key, double fallback);
double requireNumber(const Json &object, std::string_view key);

// Integers: a real (5.0 included) is a type error, and so is an integer outside 64 bits.
std::optional<std::int64_t> optInt(const Json &object, std::string_view key);
std::int64_t readInt(const Json &object, std::string_view key, std::int64_t fallback);
std::int64_t requireInt(const Json &object, std::string_view key);

std::optional<std::string> optText(const Json &object, std::string_view key);
std::string readText(const Json &object, std::string_view key, std::string fallback);
std::string requireText(const Json &object, std::string_view key);

std::optional<bool> optBool(const Json &object, std::string_view key);
bool readBool(const Json &object, std::string_view key, bool fallback);
bool requireBool(const Json &object, std::string_view key);

// Nested objects and arrays; nullptr when missing or null.
const Json *optObject(const Json &object, std::string_view key);
const Json &requireObjectField(const Json &object, std::string_view key);
const Json *optArray(const Json &object, std::string_view key);
const Json &requireArray(const Json &object, std::string_view key);

// Checks of a value that is not under a key (an array element, a document root).
double realValue(const Json &value, std::string_view what);
std::int64_t intValue(const Json &value, std::string_view what);
std::string textValue(const Json &value, std::string_view what);

// A real for writing: keeps its fraction part in the text (100.0), refuses NaN and infinities,
// which nlohmann would write as null.
Json real(double value, std::string_view what = {});

// An empty object with room for memberCount members, so that appending them allocates once:
// the regrowths of insertion one by one leave freed blocks that make malloc's work on a large
// document grow faster than the document.
Json objectWithRoom(std::size_t memberCount);

// Appends a key that the caller knows is not yet in object, without the linear search that
// ordered_json does on every insertion (quadratic for the large maps of a show).
void appendNew(Json &object, std::string key, Json value);

// Parses a document read from a file, in time linear in the size of its objects. Keeps the key
// order; a repeated key keeps the last value at the first key's position. Fails with
// JsonReadError on invalid JSON or nesting deeper than kMaxDocumentDepth, which would overflow
// the stack on copy.
inline constexpr int kMaxDocumentDepth = 200;
Json parseDocument(std::string_view text);

// Compact JSON text.
std::string dump(const Json &value);

// Text from a document made fit for an error message and the log: printable UTF-8 stays as it
// is, a backslash is doubled, and every other byte (invalid UTF-8, control characters) is
// written as \xNN, so a damaged file cannot put raw bytes into the log.
std::string printable(std::string_view text);

} // namespace json
} // namespace tavrel
