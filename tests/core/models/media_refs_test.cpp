/*
 * Checks that ImageRef and FontRef accept and refuse the same JSON form, a uid plus an extension.
 * A reference is written with toJson or toMap and read back through fromMap, which turns an absent
 * value into an empty reference and throws JsonReadError on a malformed one.
 */
#include "core/models/media_refs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tavrel;

TEST(MediaRefs, BasenameAndJsonForm)
{
    const ImageRef ref{"abc", ".jpg"};
    EXPECT_EQ(ref.basename(), "abc.jpg");
    EXPECT_EQ(ImageRef{}.basename(), "");
    EXPECT_EQ(ref.toJson(), R"({"uid":"abc","ext":".jpg"})");
    const Json map = ref.toMap();
    EXPECT_EQ(ImageRef::fromMap(&map), ref);
    EXPECT_TRUE(ImageRef::fromMap(nullptr).isEmpty());
    // A default-built Json holds null, which is a different input from the null pointer above;
    // both give an empty reference instead of an error.
    const Json null;
    EXPECT_TRUE(FontRef::fromMap(&null).isEmpty());
}

TEST(MediaRefs, EqualityNeedsBothParts)
{
    EXPECT_FALSE((ImageRef{"a", ".jpg"} == ImageRef{"a", ".png"}));
    EXPECT_EQ(std::hash<ImageRef>()(ImageRef{"a", ".jpg"}),
              std::hash<ImageRef>()(ImageRef{"a", ".jpg"}));
}

TEST(MediaRefs, RefusesWrongTypesAndUnsafeNames)
{
    struct Case
    {
        const char *json;
        bool ok;
    };
    // Two empty strings are accepted, but a missing ext is not. A non-empty ext needs its dot and
    // something after it: .woff2 passes, while jpg, a lone dot and a dot followed by eleven
    // letters fail.
    const Case cases[] = {
        {R"({"uid": "0b6c1c1e-2f7d-4b0a-9d59-0a1b2c3d4e5f", "ext": ".jpg"})", true},
        {R"({"uid": "", "ext": ""})", true},
        {R"({"uid": "font", "ext": ".woff2"})", true},
        {R"({"uid": "abc"})", false},
        {R"({"uid": 3, "ext": ".jpg"})", false},
        {R"({"uid": "../../etc/passwd", "ext": ""})", false},
        {R"({"uid": "a\\b", "ext": ".jpg"})", false},
        {R"({"uid": "..", "ext": ""})", false},
        {R"({"uid": ".", "ext": ".png"})", false},
        {R"({"uid": "a\u0000b", "ext": ".png"})", false},
        {R"({"uid": "a", "ext": "/x"})", false},
        {R"({"uid": "a", "ext": "jpg"})", false},
        {R"({"uid": "a", "ext": "."})", false},
        {R"({"uid": "a", "ext": ".abcdefghijk"})", false},
        {R"({"uid": "a", "ext": ".j/g"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json map = Json::parse(c.json);
        if (c.ok) {
            EXPECT_NO_THROW(ImageRef::fromMap(&map));
            EXPECT_NO_THROW(FontRef::fromMap(&map));
        } else {
            EXPECT_THROW(ImageRef::fromMap(&map), JsonReadError);
            EXPECT_THROW(FontRef::fromMap(&map), JsonReadError);
        }
    }
}
