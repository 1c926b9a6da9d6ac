/*
 * Checks how a colour moves between JSON parts and a packed 32-bit value, with missing parts
 * filled in as opaque black.
 */
#include "core/models/color_model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tavrel;

TEST(ColorModel, ReadsDefaultsForMissingParts)
{
    const Json onlyAlpha = Json::parse(R"({"a": 128})");
    EXPECT_EQ(colorFromJson(&onlyAlpha), 0x80000000u);
    const Json empty = Json::object();
    EXPECT_EQ(colorFromJson(&empty), 0xff000000u);
    EXPECT_EQ(colorFromJson(nullptr), 0xff000000u);
    // Null parts count as missing, so alpha becomes 255 and red 0.
    const Json nulls = Json::parse(R"({"a": null, "r": null})");
    EXPECT_EQ(colorFromJson(&nulls), 0xff000000u);
}

TEST(ColorModel, KeepsOutOfRangeUntilTurnedIntoAColour)
{
    const Json map = Json::parse(R"({"a": 300, "r": 1, "g": 2, "b": 3})");
    const ColorModel model = ColorModel::fromMap(&map);
    EXPECT_EQ(model.a, 300);
    // Packing keeps the low eight bits of a part: 300 - 256 = 44.
    EXPECT_EQ(model.toColor() >> 24, 44u);
}

TEST(ColorModel, WritesPartsInOrder)
{
    EXPECT_EQ(json::dump(colorToJson(0x80ff0000u)), R"({"a":128,"r":255,"g":0,"b":0})");
}

TEST(ColorModel, RealPartIsATypeError)
{
    // Parts must be JSON integers, so even a whole-valued real is refused.
    const Json map = Json::parse(R"({"a": 255.0})");
    EXPECT_THROW(ColorModel::fromMap(&map), JsonReadError);
    const Json notObject = Json::parse("[]");
    EXPECT_THROW(ColorModel::fromMap(&notObject), JsonReadError);
}
