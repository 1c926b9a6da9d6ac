/*
 * Checks how a deck of slides is read from a JSON map, written back, and turned into text. The
 * tests cover three paths: fromMap for reading, toMap for a tree, and toText for text, which must
 * equal the dump of that tree. The thread through them is the difference between the key a slide
 * is stored under and its own uid: reading goes by the keys, writing goes by the uids, so a shared
 * uid matters in both directions. The closing tests cover the orientation words and the slide size
 * turned by an orientation.
 */
#include "core/slides/slide_data_model.h"
#include "core/slides/slide_orientation.h"
#include "core/slides/slide_size_model.h"

#include "../elements/element_test_support.h"
#include "core/enum-converters/enum_conversion_error.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tavrel;
using tavrel::testing::keysOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;

namespace {

// Common start of the parse error. Tests append the rejected word, or "null" when there was no
// word.
const std::string kOrientationError =
    "Unknown value when trying to parse String into PresentationOrientation. Unknown value is ";

// Parses the text and reads the deck in one step. Errors from either step pass straight through,
// which the failure tests rely on.
SlideDataModel readSlideData(const std::string &text)
{
    return SlideDataModel::fromMap(parse(text));
}

} // namespace

// Key and uid differ for the first slide, so the test shows which of the two each direction uses:
// "old-key" is found after reading, and "s2" stands in its place after writing.
TEST(SlideDataModel, SlidesAreWrittenUnderTheirOwnUidInMapOrder)
{
    const SlideDataModel data = readSlideData(R"({"slides": {
        "old-key": {"uid": "s2", "index": 1},
        "s1": {"uid": "s1", "index": 0}},
        "slideOrientation": "portrait"})");
    EXPECT_EQ(data.slides.keys(), (std::vector<std::string>{"old-key", "s1"}))
        << "each member keeps its key when read";
    EXPECT_EQ(data.slides.at("old-key").uid, "s2");
    EXPECT_EQ(data.slideOrientation, SlideOrientation::portrait);

    const Json written = data.toMap();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"slides", "slideOrientation"}));
    // The slide with index 1 still comes before the one with index 0, so the written order follows
    // the map and neither the index nor the sorted uid.
    EXPECT_EQ(keysOf(written["slides"]), (std::vector<std::string>{"s2", "s1"}));
    EXPECT_EQ(written["slideOrientation"], "portrait");
}

// Four slides, three of them with the uid "same". The first in map order keeps it, even though the
// second is the one stored under the key "same". The second and fourth each get a new uid, and
// each change is reported.
TEST(SlideDataModel, ASlideSharingAnEarlierSlidesUidGetsAFreshOne)
{
    std::vector<ReassignedSlideUid> reassigned;
    const SlideDataModel data = SlideDataModel::fromMap(parse(R"({"slides": {
        "a": {"uid": "same", "name": "first"},
        "same": {"uid": "same", "name": "second"},
        "c": {"uid": "other", "name": "third"},
        "d": {"uid": "same", "name": "fourth"}},
        "slideOrientation": "landscape"})"),
                                                        &reassigned);
    ASSERT_EQ(data.slides.size(), 4u);
    const SlideModel &first = data.slides.valueAt(0);
    const SlideModel &second = data.slides.valueAt(1);
    const SlideModel &fourth = data.slides.valueAt(3);
    EXPECT_EQ(first.uid, "same") << "the first one keeps it";
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(second.name, "second");
    EXPECT_EQ(fourth.name, "fourth");
    EXPECT_EQ(data.slides.valueAt(2).uid, "other");
    // The new uid is generated, so only its length and its difference from the old one can be
    // checked, not its exact value.
    for (const SlideModel *slide : {&second, &fourth}) {
        SCOPED_TRACE(slide->name);
        EXPECT_EQ(slide->uid.size(), 36u) << slide->uid;
        EXPECT_NE(slide->uid, "same");
    }
    EXPECT_NE(second.uid, fourth.uid);
    // A key that named the shared uid now names the slide's own; other keys stay.
    EXPECT_EQ(data.slides.keys(), (std::vector<std::string>{"a", second.uid, "c", "d"}));
    // Each entry holds the slide's key, the uid it had and the uid it has now. The key is the one
    // after renaming, so the second slide is reported under its new uid, while the fourth is still
    // reported under "d".
    EXPECT_EQ(reassigned, (std::vector<ReassignedSlideUid>{{second.uid, "same", second.uid},
                                                           {"d", "same", fourth.uid}}));

    // The deck can be written and read back with all four slides.
    const SlideDataModel back = SlideDataModel::fromMap(data.toMap());
    ASSERT_EQ(back.slides.size(), 4u);
    // Looked up by uid because writing replaced the key "d" with it.
    EXPECT_EQ(back.slides.at(fourth.uid).name, "fourth");

    // Slides that never share a uid are left alone, and nothing is reported.
    std::vector<ReassignedSlideUid> none;
    // The key "x" differs from the uid "s1", but this alone is no reason to rename anything: only
    // a shared uid is.
    const SlideDataModel distinct =
        SlideDataModel::fromMap(parse(R"({"slides": {"x": {"uid": "s1"}, "s2": {"uid": "s2"}},
                  "slideOrientation": "landscape"})"),
                                &none);
    EXPECT_EQ(distinct.slides.keys(), (std::vector<std::string>{"x", "s2"}));
    EXPECT_TRUE(none.empty());
}

TEST(SlideDataModel, TwoSlidesWithOneUidAreNotWrittenOverEachOther)
{
    // Built in memory, not read: the writer refuses to lose one of them.
    SlideDataModel data;
    // The keys "a" and "b" differ, so both slides fit in the map. They collide only in toMap,
    // where the uid becomes the key.
    for (const char *key : {"a", "b"}) {
        SlideModel slide;
        slide.uid = "same";
        data.slides.insert(key, slide);
    }
    EXPECT_THROW(data.toMap(), JsonWriteError);
}

// An error inside the deck says which slide and which element, down to a nested child.
TEST(SlideDataModel, ErrorsNameTheSlideAndTheElement)
{
    // The slides member is only the JSON value for the "slides" key; the loop below wraps it into
    // a whole document. The message is compared in full, so prefix, order and wording all count.
    struct Row
    {
        const char *slides;
        std::string message;
    };
    // An expected text names one slide and at most one element, the innermost that can be named.
    // The text element g/c/t lies inside g and g/c, yet neither of those is mentioned. Where an
    // element has no uid, as with "top", its map key is used.
    const std::vector<Row> rows{
        {R"({"s1": {"uid": "s1", "holdTime": 5}})",
         R"(In slide "s1": Wrong type for key "holdTime": expected a real, found an integer)"},
        {R"({"s1": {"uid": "s1"}, "s2": {"elements": {"top": {"width": 10}}}})",
         R"(In slide "s2": In element "top": Wrong type for key "width": expected a real, )"
         "found an integer"},
        {R"({"s1": {"elements": {"g": {"uid": "g", "child": {"elementType": "group",
              "children": [{"uid": "g/ok"}, {"uid": "g/bad", "yPos": "high"}]}}}}})",
         R"(In slide "s1": In element "g/bad": Wrong type for key "yPos": expected a real, )"
         "found a text"},
        {R"({"s1": {"elements": {"g": {"child": {"elementType": "group", "children": [
              {"uid": "g/c", "child": {"elementType": "container", "axis": "vertical",
               "mainAxisAlignment": "start", "crossAxisAlignment": "start",
               "runAlignment": "start", "children": [
                 {"uid": "g/c/t", "child": {"elementType": "text", "alignment": "Left"}}]}}]}}}}})",
         R"(In slide "s1": In element "g/c/t": Unknown value when trying to parse String into )"
         "TextAlign. Unknown value is Left"},
        // A child whose uid cannot be read is found through its parent.
        {R"({"s1": {"elements": {"g": {"child": {"elementType": "group",
              "children": [{"uid": 7}]}}}}})",
         R"(In slide "s1": In element "g": Wrong type for key "uid": expected a text, )"
         "found an integer"},
        {R"({"s1": {"elements": {"e": {"child": {"elementType": "Shape"}}}}})",
         R"(In slide "s1": In element "e": Invalid elementType parameter of )"
         "LayoutElementChild found during deserialization. elementType = Shape"},
        {R"({"s1": {"elements": {"e": 3}}})",
         R"(In slide "s1": In element "e": Wrong type for the element: expected an object, )"
         "found an integer"},
        // Names from the file are written escaped.
        {R"({"s\u001b1": {"elements": {"e\n": {"xPos": true}}}})",
         R"(In slide "s\x1B1": In element "e\x0A": Wrong type for key "xPos": expected a real, )"
         "found a boolean"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.slides);
        const std::string text =
            std::string(R"({"slideOrientation": "landscape", "slides": )") + row.slides + "}";
        // Stays empty when nothing is thrown, so a document that is wrongly accepted fails the
        // comparison below.
        std::string message;
        try {
            readSlideData(text);
        } catch (const std::exception &error) {
            // The rows end in different kinds of error, so the base class is caught and only the
            // text is compared.
            message = error.what();
        }
        EXPECT_EQ(message, row.message);
    }
    // An unknown word stays the conversion error it is.
    EXPECT_THROW(
        readSlideData(R"({"slideOrientation": "landscape", "slides": {"s": {"elements": {"e":
                     {"child": {"elementType": "shape", "type": "oval"}}}}}})"),
        EnumConversionError);
}

// Compares both the model and the text after a round trip. The second dump must match the first
// exactly, so key order and the form of numbers are covered as well.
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

    const SlideDataModel empty =
        readSlideData(R"({"slides": {}, "slideOrientation": "landscape"})");
    EXPECT_TRUE(empty.slides.empty());
    // An empty deck still writes "slides" as an empty object. It cannot be left out, since reading
    // a document without that key is an error.
    EXPECT_EQ(json::dump(empty.toMap()), R"({"slides":{},"slideOrientation":"landscape"})");
}

// The text a save writes is the tree's compact dump, byte for byte, whatever the deck holds.
TEST(SlideDataModel, TextIsTheDumpOfTheMap)
{
    using tavrel::testing::element;
    // Builds a slide with the given uid and elements; everything else stays at its default.
    const auto slideOf = [](std::string uid, std::vector<LayoutElementModel> elements = {}) {
        SlideModel slide;
        slide.uid = std::move(uid);
        slide.elements = tavrel::testing::mapOf(elements);
        return slide;
    };
    // Builds a deck from pairs of key and slide. The key is given separately from the uid so that
    // rows can make them differ or let two slides share a uid.
    const auto deckOf = [](std::vector<std::pair<std::string, SlideModel>> slides,
                           SlideOrientation orientation = SlideOrientation::landscape) {
        SlideDataModel data;
        data.slideOrientation = orientation;
        // The slides were passed by value, so moving them out of the list does not touch the
        // caller's copies.
        for (auto &[key, slide] : slides)
            data.slides.insert(key, std::move(slide));
        return data;
    };
    // Holds a quote, a backslash, a newline, a tab, the control characters 0x01 and 0x1f, which
    // JSON requires to be escaped, and 0x7f, which JSON lets stand as it is. Both writers must
    // make the same choice for each.
    TextElementModel styled{"Tonight \"{ROLE}\" \\ is\n\tplayed by \x01\x1f\x7f", {}};
    // Mixes characters of two, three and four bytes in UTF-8, which must come out the same in both
    // texts.
    styled.style.fontFamily = "Über Sans — 丸ゴ 🎭";
    // Reals whose text can easily differ between two writers: a whole number, a negative zero, and
    // values small or large enough to be written with an exponent.
    styled.style.fontSize = 100.0;
    styled.style.shadowXOffset = -0.0;
    styled.style.shadowYOffset = 1e-7;
    styled.style.shadowBlurRadius = 1e21;
    GroupElementModel group;
    group.children = tavrel::testing::mapOf(
        {element("g/a", HeadshotElementModel{TrackRef{"t"}}, 0.1, 0.2),
         element("g/b", ImageElementModel{ImageRef{"i", ".png"}}, 1.0 / 3.0, 2e-300)});
    ContainerElementModel container;
    container.children = tavrel::testing::mapOf(
        {element("c/x", ActorElementModel{TrackRef{"t"}, 0x80ff0000, "field"}),
         element("c/y", TrackElementModel{TrackRef{"t\u00e9"}, 0})});
    SlideModel busy = slideOf("busy", {element("text", styled, 100.0, 1e15, 1e16, 123456.789),
                                       element("g", group), element("c", container),
                                       element("shape", ShapeElementModel{}), element("blank")});
    // The smallest 64-bit integer has no positive counterpart in its type, so a writer that drops
    // the sign by negating it would overflow.
    busy.index = std::numeric_limits<std::int64_t>::min();
    busy.name = "Act \"II\"\r\n\b\f/";
    busy.backgroundRef = ImageRef{"bg", ".jpg"};
    busy.backgroundFileName = "Ünïcødé";
    busy.backgroundColor = 0xffffffff;
    busy.usePreviousBackground = true;
    busy.holdTime = 0.5;

    struct Row
    {
        const char *what;
        SlideDataModel data;
    };
    // Each deck is written twice, directly and through the tree. The rows cover no slides,
    // unsorted order, keys unlike the uids, characters to escape in uids, and a slide filled with
    // several kinds of element.
    const std::vector<Row> rows{
        {"no slides", deckOf({})},
        {"one empty slide", deckOf({{"s", slideOf("s")}}, SlideOrientation::portrait)},
        {"slides in map order, not sorted",
         deckOf({{"z", slideOf("z")}, {"a", slideOf("a")}, {"m", slideOf("m")}},
                SlideOrientation::portraitInverted)},
        {"keys that are not the uids", deckOf({{"old", slideOf("new")}, {"x", slideOf("y")}})},
        {"uids to escape", deckOf({{"q", slideOf("\"quoted\" \\ \x02")}, {"u", slideOf("ünï 🎭")}},
                                  SlideOrientation::landscape)},
        {"every kind of element", deckOf({{"busy", busy}, {"s", slideOf("s")}})},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.data.toText(), json::dump(row.data.toMap()));
    }

    // Many slides of unequal size, so the text outgrows what the first ones foretold.
    std::vector<std::pair<std::string, SlideModel>> many;
    for (int i = 0; i < 300; ++i) {
        // Every fiftieth slide, starting with the first, is a copy of the large one: 6 of the 300.
        // The rest hold almost nothing.
        SlideModel slide = i % 50 == 0 ? busy : slideOf("");
        // The copies of the large slide all carry the uid "busy", so each needs its own here;
        // otherwise writing would fail on the shared uid.
        slide.uid = "slide-" + std::to_string(i);
        // The pair builds its first member before its second, so the key is copied from the uid
        // before the slide is moved away.
        many.emplace_back(slide.uid, std::move(slide));
    }
    const SlideDataModel large = deckOf(std::move(many));
    EXPECT_EQ(large.toText(), json::dump(large.toMap()));

    // What the tree cannot write, the text does not write either.
    const SlideDataModel shared = deckOf({{"a", slideOf("same")}, {"b", slideOf("same")}});
    EXPECT_THROW(shared.toText(), JsonWriteError);
    // The byte 0xff never occurs in UTF-8, and 0xe2 0x82 is a three-byte character without its
    // last byte. Each is tried first as a uid and then as a name, because the uid is also written
    // as a key.
    for (const char *invalid : {"bad \xff uid", "cut \xe2\x82"}) {
        SCOPED_TRACE(invalid);
        EXPECT_THROW(deckOf({{"s", slideOf(invalid)}}).toText(), JsonWriteError);
        SlideModel named = slideOf("s");
        named.name = invalid;
        EXPECT_THROW(deckOf({{"s", named}}).toText(), JsonWriteError);
    }
    SlideModel endless = slideOf("s");
    // JSON has no number for infinity, so the write has to fail.
    endless.holdTime = std::numeric_limits<double>::infinity();
    EXPECT_THROW(deckOf({{"s", endless}}).toText(), JsonWriteError);
}

// Problems with the orientation word raise a conversion error, and problems with the structure
// raise a read error. Callers can tell the two apart by type.
TEST(SlideDataModel, Failures)
{
    // Words are matched with their case, so "Portrait" is unknown although "portrait" is valid.
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { readSlideData(R"({"slides": {}, "slideOrientation": "Portrait"})"); }),
              kOrientationError + "Portrait");
    // A missing orientation and an explicit null give the same message. There is no default to
    // fall back on.
    EXPECT_EQ(messageOf<EnumConversionError>([] { readSlideData(R"({"slides": {}})"); }),
              kOrientationError + "null");
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { readSlideData(R"({"slides": {}, "slideOrientation": null})"); }),
              kOrientationError + "null");

    struct Row
    {
        const char *text;
        const char *key;
    };
    // The slides must be present and an object: missing, null and a list all fail. In the last row
    // the orientation is a number instead of text, which is a read error and not an unknown word.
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
        const std::string message = messageOf<JsonReadError>([&] { readSlideData(row.text); });
        // Only the key is looked for, because the full wording is compared in
        // ErrorsNameTheSlideAndTheElement.
        EXPECT_NE(message.find(row.key), std::string::npos) << message;
    }
    EXPECT_THROW(SlideDataModel::fromMap(parse("null")), JsonReadError);
}

TEST(SlideOrientation, WordsAndTextForms)
{
    // Each value must come back from its own word, and its text form is that word behind the
    // type's name.
    for (const SlideOrientation value : {SlideOrientation::landscape, SlideOrientation::portrait,
                                         SlideOrientation::portraitInverted}) {
        SCOPED_TRACE(toString(value));
        EXPECT_EQ(parseSlideOrientation(convertSlideOrientation(value)), value);
        EXPECT_EQ(toString(value), "SlideOrientation." + convertSlideOrientation(value));
    }
    EXPECT_EQ(convertSlideOrientation(SlideOrientation::portraitInverted), "portraitInverted");
    // A single letter in the wrong case is enough for the word to be refused.
    EXPECT_EQ(messageOf<EnumConversionError>([] { parseSlideOrientation("portraitinverted"); }),
              kOrientationError + "portraitinverted");
    // An absent optional stands for a missing word and is reported as "null".
    EXPECT_EQ(messageOf<EnumConversionError>([] { parseSlideOrientation(std::nullopt); }),
              kOrientationError + "null");
    // Like every converter, it ends with the value's text form.
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { convertSlideOrientation(static_cast<SlideOrientation>(7)); }),
              "Unknown value when trying to convert PresentationOrientation into String. Unknown "
              "value is SlideOrientation.7");
}

// Both portrait forms swap width and height, so 1920 by 1080 becomes 1080 by 1920 while the name
// stays. Landscape changes nothing.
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
    // Read after the turns above, this also shows that orientated returns a new size and leaves
    // the shared standard one alone.
    EXPECT_EQ(standard.toSize(), QSizeF(1920.0, 1080.0));
}
