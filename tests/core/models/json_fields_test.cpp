/*
 * Exercises the helpers that read typed fields from JSON, write numbers, parse whole documents and
 * make text printable for messages. Readers tell integers from reals and report a wrong type as an
 * error that names the key, while null is handled like a missing key. Parsing keeps key order,
 * limits nesting depth and escapes bytes of the document before they reach an error message.
 */
#include "core/models/json_fields.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace tavrel;

namespace {

Json doc(const char *text)
{
    return Json::parse(text);
}

} // namespace

TEST(JsonFields, NullCountsAsMissing)
{
    const Json d = doc(R"({"x": null})");
    EXPECT_EQ(json::field(d, "x"), nullptr);
    EXPECT_EQ(json::readReal(d, "x", 7.5), 7.5);
    EXPECT_EQ(json::readText(d, "x", "dflt"), "dflt");
    // A fallback covers null in the read functions, but a required field has none and throws.
    EXPECT_THROW(json::requireInt(d, "x"), JsonReadError);
}

TEST(JsonFields, RealsAndIntegersAreTold)
{
    // "big" is 2^64 - 1, beyond the signed 64-bit range, so requireInt refuses it instead of
    // wrapping to -1.
    const Json d = doc(R"({"i": 5, "f": 5.0, "neg": -3, "big": 18446744073709551615, "s": "5"})");
    EXPECT_EQ(json::requireInt(d, "i"), 5);
    EXPECT_EQ(json::requireInt(d, "neg"), -3);
    EXPECT_EQ(json::requireReal(d, "f"), 5.0);
    EXPECT_THROW(json::requireReal(d, "i"), JsonReadError);
    EXPECT_THROW(json::requireInt(d, "f"), JsonReadError);
    EXPECT_THROW(json::requireInt(d, "big"), JsonReadError);
    EXPECT_THROW(json::requireNumber(d, "s"), JsonReadError);
    // requireNumber accepts both kinds, unlike requireReal and requireInt, but it does not parse
    // the text "5".
    EXPECT_EQ(json::requireNumber(d, "i"), 5.0);
    EXPECT_EQ(json::requireNumber(d, "f"), 5.0);
}

TEST(JsonFields, ErrorsNameTheKey)
{
    const Json d = doc(R"({"width": "wide"})");
    try {
        json::requireReal(d, "width");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_NE(std::string(e.what()).find("\"width\""), std::string::npos) << e.what();
    }
    try {
        // The key is missing here, while above it had the wrong type. Both errors must name it.
        json::requireText(d, "title");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_NE(std::string(e.what()).find("\"title\""), std::string::npos) << e.what();
    }
}

TEST(JsonFields, NonObjectDocumentIsATypeError)
{
    EXPECT_THROW(json::field(doc("[1,2]"), "x"), JsonReadError);
    // Optional covers absence: a value that is present with the wrong type still throws.
    EXPECT_THROW(json::optObject(doc(R"({"o": 3})"), "o"), JsonReadError);
    EXPECT_THROW(json::optArray(doc(R"({"a": {}})"), "a"), JsonReadError);
}

TEST(JsonFields, WritesRealsWithFractionAndRefusesNonFinite)
{
    Json d = Json::object();
    // real keeps the value a floating-point number, so it is written as 100.0 and requireReal can
    // read it back.
    d["w"] = json::real(100.0);
    EXPECT_EQ(json::dump(d), R"({"w":100.0})");
    // JSON has no form for NaN or infinity, so the error comes when the value is made, before any
    // dump.
    EXPECT_THROW(json::real(std::nan("")), JsonWriteError);
    EXPECT_THROW(json::real(std::numeric_limits<double>::infinity(), "width"), JsonWriteError);
}

TEST(JsonFields, ParseDocumentCapsDepthAndReportsInvalidJson)
{
    EXPECT_THROW(json::parseDocument("{"), JsonReadError);
    EXPECT_THROW(json::parseDocument(""), JsonReadError);
    // The brackets are balanced, so depth is the sole reason for this document to fail.
    const std::string deep(json::kMaxDocumentDepth + 5, '[');
    EXPECT_THROW(json::parseDocument(deep + std::string(json::kMaxDocumentDepth + 5, ']')),
                 JsonReadError);
    const Json ok = json::parseDocument(R"({"b": 1, "a": 2})");
    EXPECT_EQ(ok.begin().key(), "b");
}

TEST(JsonFields, PrintableEscapesWhatIsNotPrintableUtf8)
{
    struct Row
    {
        std::string text;
        std::string printed;
    };
    // Backslashes are doubled so that text already containing \xFF differs from an escaped byte.
    // The split literal stops the compiler from reading b as part of the hex escape, and the
    // length of 8 keeps the embedded nul. Valid characters such as the no-break space pass
    // unchanged.
    const std::vector<Row> rows{
        {"plain words", "plain words"},
        {"Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xad", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xad"},
        {"a\xff"
         "b",
         "a\\xFFb"},
        {"line\nbreak\ttab\x1b[31m", "line\\x0Abreak\\x09tab\\x1B[31m"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7F"},
        {"back\\slash \\xFF", "back\\\\slash \\\\xFF"},
        {"cut \xe2\x82", "cut \\xE2\\x82"},             // a sequence cut short
        {"lone \x80 cont", "lone \\x80 cont"},          // a continuation byte alone
        {"over \xc0\xaf long", "over \\xC0\\xAF long"}, // an overlong slash
        {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},            // overlong, three bytes
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},            // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},   // above U+10FFFF
        {"c1 \xc2\x85", "c1 \\xC2\\x85"},               // a C1 control
        {"nbsp \xc2\xa0", "nbsp \xc2\xa0"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.printed);
        EXPECT_EQ(json::printable(row.text), row.printed);
    }
}

// A file with broken bytes must not put them into the error, which goes to the log.
TEST(JsonFields, ParseErrorsCarryNoRawBytesOfTheDocument)
{
    // These break in different places: inside a value, in a sequence cut off by the closing quote,
    // inside a key, at a raw control character, and after a byte order mark.
    const std::string documents[] = {
        "{\"name\": \"Ana \xff\xfe\"}",
        "{\"name\": \"\xc3\"}",
        "{\"na\xe9me\": 1}",
        "{\"name\": \"a\x01"
        "b\"}",
        "\xef\xbb\xbf\xff{}",
    };
    for (const std::string &text : documents) {
        SCOPED_TRACE(json::printable(text));
        try {
            json::parseDocument(text);
            FAIL() << "the document was read";
        } catch (const JsonReadError &error) {
            const std::string message = error.what();
            // fromUtf8 puts a replacement character where bytes are invalid, so the text survives
            // the round trip unchanged just when it was valid UTF-8.
            EXPECT_EQ(QString::fromUtf8(message).toStdString(), message) << "valid UTF-8";
            for (const char c : message)
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << message;
            EXPECT_NE(message.find("Invalid JSON: [json.exception.parse_error"), std::string::npos)
                << message;
        }
    }
    try {
        json::parseDocument("{\"name\": \"Ana \xff\"}");
    } catch (const JsonReadError &error) {
        // The message quotes the text near the error with the bad byte in escaped form, so the
        // place can still be found.
        EXPECT_NE(std::string(error.what()).find("Ana \\xFF"), std::string::npos) << error.what();
    }
}

TEST(JsonFields, AppendNewKeepsOrderAndIsFindable)
{
    Json object = Json::object();
    // "z" goes in before "a" to show that the order of insertion is kept, not sorted.
    json::appendNew(object, "z", 1);
    json::appendNew(object, "a", 2);
    EXPECT_EQ(json::dump(object), R"({"z":1,"a":2})");
    EXPECT_EQ(json::requireInt(object, "a"), 2);
}
