/*
 * Helpers that turn JSON objects, element maps and thrown errors into strings and lists that tests
 * can compare, keeping the order of iteration.
 */
#pragma once

#include "core/elements/layout_element_model.h"
#include "core/models/json_fields.h"
#include "support/element_fixtures.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tavrel::testing {

inline Json parse(const std::string &text)
{
    return json::parseDocument(text);
}

inline std::vector<std::string> keysOf(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &item : object.items())
        keys.push_back(item.key());
    return keys;
}

inline std::vector<std::string> pathsOf(const ElementMap &map)
{
    std::vector<std::string> paths;
    for (const auto &entry : map)
        paths.push_back(entry.key.path());
    return paths;
}

// The message of the exception that f throws as E, or "" when it throws nothing.
template <class E> std::string messageOf(const std::function<void()> &f)
{
    // An exception that is not an E is not caught here and reaches the test, so a wrong error type
    // shows up as a failure.
    try {
        f();
    } catch (const E &e) {
        return e.what();
    }
    return "";
}

} // namespace tavrel::testing
