#include "core/models/parse_large_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace tavrel;

namespace {

// Same result as parseDocument, or the same error text.
void expectSameAsParseDocument(const std::string &text)
{
    std::string expectedError;
    Json expected;
    try {
        expected = json::parseDocument(text);
    } catch (const JsonReadError &e) {
        expectedError = e.what();
    }
    try {
        const Json parsed = json::parseLargeDocument(text);
        EXPECT_EQ(expectedError, "") << "parseDocument failed where parseLargeDocument did not";
        EXPECT_EQ(json::dump(parsed), json::dump(expected));
        EXPECT_EQ(parsed, expected);
    } catch (const JsonReadError &e) {
        EXPECT_EQ(e.what(), expectedError);
    }
}

std::string bigObject(int count, const std::string &extra)
{
    std::string text = "{";
    for (int i = count - 1; i >= 0; --i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    return text + extra + "}";
}

} // namespace

TEST(ParseLargeDocument, MatchesParseDocument)
{
    const std::string nested(json::kMaxDocumentDepth, '[');
    const std::string closed(json::kMaxDocumentDepth, ']');
    const std::string cases[] = {
        R"({"b": 1, "a": [1, 2.0, -3, 18446744073709551615, "x", true, null, {}], "c": {"z": {}}})",
        R"([{"k": 1}, {"k": 2}])",
        R"("just text")",
        "5.0",
        "null",
        R"({"a": 1, "b": 2, "a": 3})",
        bigObject(100, R"("k7": "again", "k0": {"x": 1})"),
        bigObject(15, R"("k3": "again")"),
        bigObject(16, R"("k3": "again")"),
        nested + closed,
        "[" + nested + closed + "]",
        "[" + nested + "1" + closed + "]",
        nested + "{\"a\": 1}" + closed,
        std::string(json::kMaxDocumentDepth + 5, '[') +
            std::string(json::kMaxDocumentDepth + 5, ']'),
        "{",
        "",
        "[1, 2,]",
        R"({"a": 1} trailing)",
        "{\"a\": \"\xff\"}",
        R"({"a": 1e400})",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        expectSameAsParseDocument(text);
    }
}

TEST(ParseLargeDocument, KeepsTheOrderOfALargeObject)
{
    const Json parsed = json::parseLargeDocument(bigObject(5000, R"("k10": "last")"));
    ASSERT_EQ(parsed.size(), 5000u);
    EXPECT_EQ(parsed.begin().key(), "k4999");
    EXPECT_EQ(parsed["k10"], "last");
    int position = 0;
    for (const auto &[key, value] : parsed.items()) {
        if (key == "k10")
            break;
        ++position;
    }
    EXPECT_EQ(position, 4989);
}
