/*
 * Checks a single slide on its way from a JSON map to a model and back. Reading is lenient about
 * absent and null fields, which take their defaults, but strict about the kind of every value
 * tried here. Writing puts out each field, and the elements keep their order through both
 * directions because that order is the stacking on screen. The last test covers copies of a slide,
 * which share element objects until one is replaced.
 */
#include "core/slides/slide_model.h"

#include "../elements/element_test_support.h"

#include <gtest/gtest.h>

using namespace tavrel;
using tavrel::testing::element;
using tavrel::testing::keysOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;
using tavrel::testing::pathsOf;

namespace {

// Parses the text and reads one slide from it. Errors from both steps reach the caller.
SlideModel readSlide(const std::string &text)
{
    return SlideModel::fromMap(parse(text));
}

} // namespace

TEST(SlideModel, SlideWithOnlyUidTakesEveryDefault)
{
    const SlideModel slide = readSlide(R"({"uid": "s1"})");
    EXPECT_EQ(slide.uid, "s1");
    EXPECT_EQ(slide.index, 0);
    EXPECT_EQ(slide.name, "");
    EXPECT_TRUE(slide.backgroundRef.isEmpty());
    EXPECT_EQ(slide.backgroundFileName, "");
    // The colour is packed as alpha, red, green and blue, so this default is opaque black and is
    // written below as a 255 with the rest 0.
    EXPECT_EQ(slide.backgroundColor, 0xff000000u);
    EXPECT_FALSE(slide.usePreviousBackground);
    EXPECT_EQ(slide.holdTime, 1.0);
    EXPECT_TRUE(slide.elements.empty());

    const Json written = slide.toMap();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"uid", "index", "name", "backgroundRef",
                                        "backgroundFileName", "backgroundColor",
                                        "usePreviousBackground", "holdTime", "elements"}));
    // Defaults are written out in full, and holdTime keeps its ".0" because a plain 1 would be
    // refused as an integer when read back.
    EXPECT_EQ(json::dump(written),
              R"({"uid":"s1","index":0,"name":"","backgroundRef":{"uid":"","ext":""},)"
              R"("backgroundFileName":"","backgroundColor":{"a":255,"r":0,"g":0,"b":0},)"
              R"("usePreviousBackground":false,"holdTime":1.0,"elements":{}})");
    // An explicit null counts as an absent field, so this slide equals the one with only a uid.
    EXPECT_EQ(readSlide(R"({"uid": "s1", "elements": null, "holdTime": null})"), slide);
}

// No conversion takes place between integers and reals: 5.0 is a valid holdTime but 5 is not, and
// 2 is a valid index but 2.0 is not.
TEST(SlideModel, NumbersMustHaveTheirExactKind)
{
    EXPECT_EQ(readSlide(R"({"holdTime": 5.0})").holdTime, 5.0);
    EXPECT_EQ(readSlide(R"({"index": 2})").index, 2);
    struct Row
    {
        const char *text;
        const char *key;
    };
    // For nested values the message must name the inner key, such as "a" inside the colour or
    // "height" inside an element, and not the field around it.
    const std::vector<Row> rows{
        {R"({"holdTime": 5})", "holdTime"},
        {R"({"index": 2.0})", "index"},
        {R"({"uid": 1})", "uid"},
        {R"({"name": false})", "name"},
        {R"({"backgroundRef": "bg.png"})", "backgroundRef"},
        {R"({"backgroundFileName": 3})", "backgroundFileName"},
        {R"({"backgroundColor": {"a": 255.0}})", "a"},
        {R"({"usePreviousBackground": 0})", "usePreviousBackground"},
        {R"({"elements": []})", "elements"},
        {R"({"elements": {"a": 4}})", "a"},
        {R"({"elements": {"a": {"uid": "a", "height": 10}}})", "height"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::string message = messageOf<JsonReadError>([&] { readSlide(row.text); });
        // The quotes belong to the search. Without them the key "a" would match nearly any
        // message.
        EXPECT_NE(message.find(std::string("\"") + row.key + "\""), std::string::npos) << message;
    }
    EXPECT_THROW(SlideModel::fromMap(parse("[1]")), JsonReadError);
}

TEST(SlideModel, ElementsKeepDocumentOrderAndTheirKeys)
{
    const SlideModel slide = readSlide(R"({"uid": "s", "elements": {
        "c": {"uid": "c", "xPos": 3.0},
        "a": {"uid": "a", "xPos": 1.0},
        "b/x": {"uid": "b/x", "xPos": 2.0}}})");
    EXPECT_EQ(pathsOf(slide.elements), (std::vector<std::string>{"c", "a", "b/x"}));
    // The slash separates parts of a path, so "b/x" has two segments.
    EXPECT_EQ(slide.elements.keyAt(2).segments(), 2u);
    // Position 1 holds "a", as the file listed it, so the elements were not sorted.
    EXPECT_EQ(slide.elements.valueAt(1).xPos, 1.0);
    EXPECT_EQ(keysOf(slide.toMap()["elements"]), (std::vector<std::string>{"c", "a", "b/x"}))
        << "written back in stacking order, the last one in front";
}

TEST(SlideModel, EveryFieldSurvivesARoundTrip)
{
    SlideModel slide;
    slide.uid = "slide-1";
    slide.index = 7;
    slide.name = "Curtain call";
    slide.backgroundRef = ImageRef{"bg-1", ".jpg"};
    slide.backgroundFileName = "stage";
    slide.backgroundColor = 0x80102030;
    slide.usePreviousBackground = true;
    slide.holdTime = 2.5;
    // Children carry paths that start with their group's own, here g/t and g/s under g.
    GroupElementModel group{tavrel::testing::mapOf(
        {element("g/t", TextElementModel{"Cast", {}}), element("g/s", ShapeElementModel{})})};
    slide.elements = tavrel::testing::mapOf(
        {element("g", group, 10.0, 20.0), element("h", HeadshotElementModel{TrackRef{"t"}})});

    const std::string text = json::dump(slide.toMap());
    const SlideModel back = SlideModel::fromMap(parse(text));
    EXPECT_EQ(back, slide);
    EXPECT_EQ(json::dump(back.toMap()), text);
    // Traces the packing byte by byte: 0x80102030 splits into 0x80, 0x10, 0x20 and 0x30, which are
    // 128, 16, 32 and 48.
    EXPECT_EQ(json::dump(slide.toMap()["backgroundColor"]), R"({"a":128,"r":16,"g":32,"b":48})");
}

TEST(SlideModel, CopiesShareTheirElements)
{
    SlideModel slide;
    slide.elements = tavrel::testing::mapOf({element("a"), element("b")});
    SlideModel next = slide;
    next.elements.insert(ElementRef::fromString("b"), element("b", {}, 5.0));
    // Equal pointers mean that the copy did not duplicate the untouched element. Replacing "b" in
    // the copy must not reach the original, whose "b" stays at 0.0.
    EXPECT_EQ(next.elements.ptr(ElementRef::fromString("a")),
              slide.elements.ptr(ElementRef::fromString("a")));
    EXPECT_EQ(slide.elements.at(ElementRef::fromString("b")).xPos, 0.0);
}
