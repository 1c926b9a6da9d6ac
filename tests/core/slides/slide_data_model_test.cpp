#include "core/slides/slide_data_model.h"
#include "core/slides/slide_orientation.h"
#include "core/slides/slide_size_model.h"

#include "../elements/element_test_support.h"
#include "core/enum-converters/enum_conversion_error.h"

#include <gtest/gtest.h>

using namespace tavrel;
using tavrel::testing::keysOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;

namespace {

const std::string kOrientationError =
    "Unknown value when trying to parse String into PresentationOrientation. Unknown value is ";

SlideDataModel read(const std::string &text)
{
    return SlideDataModel::fromMap(parse(text));
}

} // namespace

TEST(SlideDataModel, SlidesAreWrittenUnderTheirOwnUidInMapOrder)
{
    const SlideDataModel data = read(R"({"slides": {
        "old-key": {"uid": "s2", "index": 1},
        "s1": {"uid": "s1", "index": 0}},
        "slideOrientation": "portrait"})");
    EXPECT_EQ(data.slides.keys(), (std::vector<std::string>{"old-key", "s1"}))
        << "each member keeps its key when read";
    EXPECT_EQ(data.slides.at("old-key").uid, "s2");
    EXPECT_EQ(data.slideOrientation, SlideOrientation::portrait);

    const Json written = data.toMap();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"slides", "slideOrientation"}));
    EXPECT_EQ(keysOf(written["slides"]), (std::vector<std::string>{"s2", "s1"}));
    EXPECT_EQ(written["slideOrientation"], "portrait");
}

TEST(SlideDataModel, TwoSlidesWithOneUidAreNotWrittenOverEachOther)
{
    const SlideDataModel data = read(R"({"slides": {
        "a": {"uid": "same", "name": "first"}, "b": {"uid": "same", "name": "second"}},
        "slideOrientation": "landscape"})");
    ASSERT_EQ(data.slides.size(), 2u);
    EXPECT_THROW(data.toMap(), JsonWriteError);
}

TEST(SlideDataModel, RoundTripThroughText)
{
    SlideDataModel data;
    data.slideOrientation = SlideOrientation::portraitInverted;
    for (int i = 0; i < 3; ++i) {
        SlideModel slide;
        slide.uid = "slide-" + std::to_string(i);
        slide.index = i;
        slide.elements = tavrel::testing::mapOf(
            {tavrel::testing::element("e" + std::to_string(i), TextElementModel{"x", {}})});
        data.slides.insert(slide.uid, slide);
    }
    const std::string text = json::dump(data.toMap());
    const SlideDataModel back = SlideDataModel::fromMap(json::parseDocument(text));
    EXPECT_EQ(back, data);
    EXPECT_EQ(json::dump(back.toMap()), text);

    const SlideDataModel empty = read(R"({"slides": {}, "slideOrientation": "landscape"})");
    EXPECT_TRUE(empty.slides.empty());
    EXPECT_EQ(json::dump(empty.toMap()), R"({"slides":{},"slideOrientation":"landscape"})");
}

TEST(SlideDataModel, Failures)
{
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { read(R"({"slides": {}, "slideOrientation": "Portrait"})"); }),
              kOrientationError + "Portrait");
    EXPECT_EQ(messageOf<EnumConversionError>([] { read(R"({"slides": {}})"); }),
              kOrientationError + "null");
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { read(R"({"slides": {}, "slideOrientation": null})"); }),
              kOrientationError + "null");

    struct Row
    {
        const char *text;
        const char *key;
    };
    const std::vector<Row> rows{
        {R"({"slideOrientation": "landscape"})", "slides"},
        {R"({"slides": null, "slideOrientation": "landscape"})", "slides"},
        {R"({"slides": [], "slideOrientation": "landscape"})", "slides"},
        {R"({"slides": {"s": 1}, "slideOrientation": "landscape"})", "s"},
        {R"({"slides": {"s": {"index": 1.0}}, "slideOrientation": "landscape"})", "index"},
        {R"({"slides": {"s": {"elements": {"e": {"child": {"elementType": "x"}}}}},
             "slideOrientation": "landscape"})",
         "elementType"},
        {R"({"slides": {}, "slideOrientation": 1})", "slideOrientation"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::string message = messageOf<JsonReadError>([&] { read(row.text); });
        EXPECT_NE(message.find(row.key), std::string::npos) << message;
    }
    EXPECT_THROW(SlideDataModel::fromMap(parse("null")), JsonReadError);
}

TEST(SlideOrientation, WordsAndTextForms)
{
    for (const SlideOrientation value : {SlideOrientation::landscape, SlideOrientation::portrait,
                                         SlideOrientation::portraitInverted}) {
        SCOPED_TRACE(toString(value));
        EXPECT_EQ(parseSlideOrientation(convertSlideOrientation(value)), value);
        EXPECT_EQ(toString(value), "SlideOrientation." + convertSlideOrientation(value));
    }
    EXPECT_EQ(convertSlideOrientation(SlideOrientation::portraitInverted), "portraitInverted");
    EXPECT_EQ(messageOf<EnumConversionError>([] { parseSlideOrientation("portraitinverted"); }),
              kOrientationError + "portraitinverted");
    EXPECT_EQ(messageOf<EnumConversionError>([] { parseSlideOrientation(std::nullopt); }),
              kOrientationError + "null");
    // Like every converter, it ends with the value's text form.
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { convertSlideOrientation(static_cast<SlideOrientation>(7)); }),
              "Unknown value when trying to convert PresentationOrientation into String. Unknown "
              "value is SlideOrientation.7");
}

TEST(SlideSizeModel, StandardSizeTurnsForBothPortraitOrientations)
{
    const SlideSizeModel &standard = SlideSizeModel::standard();
    EXPECT_EQ(standard, (SlideSizeModel{"default", 1920, 1080}));
    EXPECT_EQ(standard.orientated(SlideOrientation::landscape), standard);
    EXPECT_EQ(standard.orientated(SlideOrientation::portrait),
              (SlideSizeModel{"default", 1080, 1920}));
    EXPECT_EQ(standard.orientated(SlideOrientation::portraitInverted),
              (SlideSizeModel{"default", 1080, 1920}));
    EXPECT_EQ(standard.orientated(SlideOrientation::portraitInverted).toSize(),
              QSizeF(1080.0, 1920.0));
    EXPECT_EQ(standard.toSize(), QSizeF(1920.0, 1080.0));
}
