#include "core/models/json_fields.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
    EXPECT_THROW(json::requireInt(d, "x"), JsonReadError);
}

TEST(JsonFields, RealsAndIntegersAreTold)
{
    const Json d = doc(R"({"i": 5, "f": 5.0, "neg": -3, "big": 18446744073709551615, "s": "5"})");
    EXPECT_EQ(json::requireInt(d, "i"), 5);
    EXPECT_EQ(json::requireInt(d, "neg"), -3);
    EXPECT_EQ(json::requireReal(d, "f"), 5.0);
    EXPECT_THROW(json::requireReal(d, "i"), JsonReadError);
    EXPECT_THROW(json::requireInt(d, "f"), JsonReadError);
    EXPECT_THROW(json::requireInt(d, "big"), JsonReadError);
    EXPECT_THROW(json::requireNumber(d, "s"), JsonReadError);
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
        json::requireText(d, "title");
        FAIL();
    } catch (const JsonReadError &e) {
        EXPECT_NE(std::string(e.what()).find("\"title\""), std::string::npos) << e.what();
    }
}

TEST(JsonFields, NonObjectDocumentIsATypeError)
{
    EXPECT_THROW(json::field(doc("[1,2]"), "x"), JsonReadError);
    EXPECT_THROW(json::optObject(doc(R"({"o": 3})"), "o"), JsonReadError);
    EXPECT_THROW(json::optArray(doc(R"({"a": {}})"), "a"), JsonReadError);
}

TEST(JsonFields, WritesRealsWithFractionAndRefusesNonFinite)
{
    Json d = Json::object();
    d["w"] = json::real(100.0);
    EXPECT_EQ(json::dump(d), R"({"w":100.0})");
    EXPECT_THROW(json::real(std::nan("")), JsonWriteError);
    EXPECT_THROW(json::real(std::numeric_limits<double>::infinity(), "width"), JsonWriteError);
}

TEST(JsonFields, ParseDocumentCapsDepthAndReportsInvalidJson)
{
    EXPECT_THROW(json::parseDocument("{"), JsonReadError);
    EXPECT_THROW(json::parseDocument(""), JsonReadError);
    const std::string deep(json::kMaxDocumentDepth + 5, '[');
    EXPECT_THROW(json::parseDocument(deep + std::string(json::kMaxDocumentDepth + 5, ']')),
                 JsonReadError);
    const Json ok = json::parseDocument(R"({"b": 1, "a": 2})");
    EXPECT_EQ(ok.begin().key(), "b");
}

TEST(JsonFields, AppendNewKeepsOrderAndIsFindable)
{
    Json object = Json::object();
    json::appendNew(object, "z", 1);
    json::appendNew(object, "a", 2);
    EXPECT_EQ(json::dump(object), R"({"z":1,"a":2})");
    EXPECT_EQ(json::requireInt(object, "a"), 2);
}
