/*
 * Compares parseDocument and parseLargeDocument with the parser that ordered_json brings along.
 * Each text goes through referenceParse first, and both functions must then give the same document
 * or the same error text. A separate test checks key order and duplicate handling on an object of
 * 5000 members.
 */
#include "core/models/parse_large_document.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace tavrel;

namespace {

// What ordered_json's own parser gives, with the same depth cap and its error text made
// printable: the reference for the linear parser behind parseDocument.
Json referenceParse(const std::string &text)
{
    bool tooDeep = false;
    const auto depthGuard = [&tooDeep](int depth, Json::parse_event_t, Json &) {
        if (depth > json::kMaxDocumentDepth)
            tooDeep = true;
        // Returning false makes the library discard the value but read on, so a syntax error
        // further along still throws.
        return !tooDeep;
    };
    Json document;
    try {
        document = Json::parse(text.begin(), text.end(), depthGuard);
    } catch (const Json::exception &e) {
        throw JsonReadError(std::string("Invalid JSON: ") + json::printable(e.what()));
    }
    // Depth is reported only once the whole text has parsed, which gives syntax errors precedence.
    if (tooDeep)
        throw JsonReadError("Invalid JSON: nesting is deeper than " +
                            std::to_string(json::kMaxDocumentDepth) + " levels");
    return document;
}

// Same result as the reference, or the same error text, through both names of the parser.
void expectSameAsReference(const std::string &text)
{
    std::string expectedError;
    Json expected;
    try {
        expected = referenceParse(text);
    } catch (const JsonReadError &e) {
        // A non-empty expectedError means that both functions must fail with this text. If it
        // stays empty, an exception from either one fails the comparison below.
        expectedError = e.what();
    }
    for (const auto parse : {&json::parseDocument, &json::parseLargeDocument}) {
        try {
            const Json parsed = parse(text);
            EXPECT_EQ(expectedError, "") << "the reference failed where the parser did not";
            // Equality alone would let 5 pass for 5.0, because the library compares numbers across
            // types; the written text is compared too.
            EXPECT_EQ(json::dump(parsed), json::dump(expected));
            EXPECT_EQ(parsed, expected);
        } catch (const JsonReadError &e) {
            EXPECT_EQ(e.what(), expectedError);
        }
    }
}

// Builds count members with falling keys and appends extra. Every generated member ends in a
// comma, so extra must hold at least one member: bigObject(2, "\"x\":0") gives
// {"k1":1,"k0":0,"x":0}.
std::string bigObject(int count, const std::string &extra)
{
    std::string text = "{";
    for (int i = count - 1; i >= 0; --i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    return text + extra + "}";
}

} // namespace

TEST(ParseLargeDocument, MatchesOrderedJsonsOwnParser)
{
    const std::string nested(json::kMaxDocumentDepth, '[');
    const std::string closed(json::kMaxDocumentDepth, ']');
    // The cases around the depth cap differ in what the innermost bracket holds, since an empty
    // array and an array with a value in it reach different depths.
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
        // Too deep and broken further on: the syntax error is what is reported.
        std::string(json::kMaxDocumentDepth + 5, '[') + "1, }" +
            std::string(json::kMaxDocumentDepth + 5, ']'),
        std::string(json::kMaxDocumentDepth + 5, '[') + "{\"a\": }",
        std::string(json::kMaxDocumentDepth + 5, '['),
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(text.substr(0, 80));
        expectSameAsReference(text);
    }
}

TEST(ParseLargeDocument, KeepsTheOrderOfALargeObject)
{
    // The repeated k10 takes the last value but keeps its first place, so the size stays 5000.
    // Keys fall from k4999, which puts k10 at position 4999 - 10 = 4989.
    const Json parsed = json::parseDocument(bigObject(5000, R"("k10": "last")"));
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
