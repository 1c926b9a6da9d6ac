/*
 * Checks that a LayoutElementModel, a box with a path as uid and one child content, survives being
 * read from JSON and written back, and how it behaves when copied, moved or scaled. read() takes
 * text through parse() and fromMap(), while writing goes through toMap() and json::dump(). Many
 * results are compared as exact text, so key order and number format are part of what is checked.
 * Copies of a child share their content, so tests use == for equal values and sharesContentWith()
 * for the same content object.
 */
#include "core/elements/layout_element_model.h"

#include "core/enum-converters/enum_conversion_error.h"
#include "element_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavrel;
using tavrel::testing::keysOf;
using tavrel::testing::messageOf;
using tavrel::testing::parse;

namespace {

// The tests append the offending word and compare the whole message, so this text must match the
// thrown one character for character.
const std::string kElementTypeError = "Invalid elementType parameter of LayoutElementChild found "
                                      "during deserialization. elementType = ";

LayoutElementModel read(const std::string &text)
{
    return LayoutElementModel::fromMap(parse(text));
}

// One element of each kind, every field away from its default.
std::vector<LayoutElementModel> elementOfEveryKind()
{
    TextElementModel text{"Tonight {Romeo}", {}};
    // The values are positional and have to follow the declaration order of TextElementStyle. The
    // colours carry an alpha below 0xff in the top byte, so a dropped alpha would show in the
    // round trip.
    text.style = TextElementStyle{
        TextAlign::justify, 0x80ff0000, "Gill Sans", 36.5, true, true, true, 2.5, -1.5,
        0x4000ff00,         3.0};
    ActorElementModel actor{TrackRef{"track-1"}, 0xff445566, "field-1"};
    actor.style.alignment = TextAlign::end;
    actor.style.color = 0xff112233;
    TrackElementModel track{TrackRef{"track-2"}, 0xff000000};
    track.style.bold = true;
    track.style.shadowBlurRadius = 4.0;
    const ShapeElementModel shape{ShapeElementType::circle, 0xff00ff00, 0x800000ff, 2.5};
    const ImageElementModel image{ImageRef{"img-1", ".png"}};
    const HeadshotElementModel headshot{TrackRef{"track-3"}};

    // The copy test picks the shape by its index 3, so inserting a kind before it would change
    // what that test covers.
    const std::vector<LayoutElementChild> children{text,
                                                   actor,
                                                   track,
                                                   shape,
                                                   image,
                                                   headshot,
                                                   GroupElementModel{},
                                                   ContainerElementModel{},
                                                   BlankElementModel{}};
    std::vector<LayoutElementModel> elements;
    for (std::size_t i = 0; i < children.size(); ++i) {
        LayoutElementModel e;
        e.uid = ElementRef::fromString("parent/e" + std::to_string(i));
        // The fractions used here, such as 10.5 and -20.25, are exact in binary, so comparing with
        // == after a round trip is sound.
        e.xPos = 10.5 + static_cast<double>(i);
        e.yPos = -20.25;
        e.width = 300.0;
        e.height = 0.5;
        e.rotation = 1.25;
        // Four different values, so two swapped sides would be noticed; the negative one has to
        // survive too.
        e.topPadding = 1;
        e.rightPadding = 2;
        e.leftPadding = 3;
        e.bottomPadding = -4;
        e.child = children[i];
        elements.push_back(e);
    }
    return elements;
}

} // namespace

TEST(LayoutElementModel, ElementWithOnlyUidTakesEveryDefault)
{
    const LayoutElementModel e = read(R"({"uid": "a/b"})");
    EXPECT_EQ(e.uid, ElementRef::fromString("a/b"));
    EXPECT_EQ(e.xPos, 0.0);
    EXPECT_EQ(e.yPos, 0.0);
    EXPECT_EQ(e.width, 100.0);
    EXPECT_EQ(e.height, 100.0);
    EXPECT_EQ(e.rotation, 0.0);
    EXPECT_EQ(e.topPadding, 0);
    EXPECT_EQ(e.rightPadding, 0);
    EXPECT_EQ(e.bottomPadding, 0);
    EXPECT_EQ(e.leftPadding, 0);
    EXPECT_TRUE(e.child.is<BlankElementModel>());

    // The order of writing is fixed here: after the box come the paddings clockwise from the top,
    // then the child.
    const Json written = e.toMap();
    EXPECT_EQ(keysOf(written), (std::vector<std::string>{"uid", "xPos", "yPos", "width", "height",
                                                         "rotation", "topPadding", "rightPadding",
                                                         "bottomPadding", "leftPadding", "child"}));
    // Reals are written with a fraction even when whole, and paddings without one. The reader
    // depends on that: it refuses a bare 100 for width and 5.0 for topPadding.
    EXPECT_EQ(json::dump(written),
              R"({"uid":"a/b","xPos":0.0,"yPos":0.0,"width":100.0,"height":100.0,"rotation":0.0,)"
              R"("topPadding":0,"rightPadding":0,"bottomPadding":0,"leftPadding":0,)"
              R"("child":{"elementType":"blank"}})");
}

TEST(LayoutElementModel, MissingOrNullChildAndNullKeysReadAsDefaults)
{
    // A key that is present with null counts the same as a missing key, for numbers and for the
    // child alike.
    for (const char *text : {R"({"uid": "a"})", R"({"uid": "a", "child": null})",
                             R"({"uid": "a", "width": null, "topPadding": null, "child": null})"}) {
        SCOPED_TRACE(text);
        const LayoutElementModel e = read(text);
        EXPECT_TRUE(e.child.is<BlankElementModel>());
        EXPECT_EQ(e.width, 100.0);
        EXPECT_EQ(e.topPadding, 0);
        // The child is written even when the input had none, so a saved element names its kind.
        EXPECT_EQ(json::dump(e.toMap()["child"]), R"({"elementType":"blank"})");
    }
    EXPECT_EQ(read("{}").uid, ElementRef()) << "a missing uid is the empty path";

    // A default constructed Json holds null. This covers a pointer to a null value, and the last
    // check covers a null pointer.
    const Json null;
    EXPECT_TRUE(LayoutElementChild::fromMap(&null).is<BlankElementModel>())
        << "a null content object is no content, as for the other readers of an optional object";
    EXPECT_TRUE(LayoutElementChild::fromMap(nullptr).is<BlankElementModel>());
}

TEST(LayoutElementModel, EveryKindSurvivesARoundTrip)
{
    for (const LayoutElementModel &original : elementOfEveryKind()) {
        SCOPED_TRACE(std::string(original.child.kindName()));
        const Json written = original.toMap();
        const std::string text = json::dump(written);
        // Reads back from the text and not from the written object, so that number formats have to
        // survive the parser too.
        const LayoutElementModel back = LayoutElementModel::fromMap(parse(text));
        EXPECT_EQ(back, original);
        EXPECT_EQ(back.child.kindName(), original.child.kindName());
        // Writing a second time must give the same text, which would also reveal a difference that
        // == does not look at.
        EXPECT_EQ(json::dump(back.toMap()), text);
        EXPECT_EQ(written["child"]["elementType"], std::string(original.child.elementType()));
        EXPECT_EQ(keysOf(written["child"]).front(), "elementType");
    }
}

TEST(LayoutElementModel, RealsKeepTheirFractionAndNonFiniteOnesAreRefused)
{
    LayoutElementModel e = tavrel::testing::element("a", {}, 10.0, 20.0);
    const std::string text = json::dump(e.toMap());
    EXPECT_NE(text.find(R"("xPos":10.0)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("yPos":20.0)"), std::string::npos) << text;

    // JSON has no form for these numbers, and nlohmann's own dump writes them as null. A null key
    // reads back as its default, so the value would be lost without notice; toMap() throws
    // instead.
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        e.rotation = bad;
        EXPECT_THROW(e.toMap(), JsonWriteError);
    }
    // Rotation is made finite again first, otherwise the throw below could come from it and not
    // from the shape's line weight.
    e.rotation = 0.0;
    e.child = ShapeElementModel{ShapeElementType::square, 0, 0, std::nan("")};
    EXPECT_THROW(e.toMap(), JsonWriteError);
}

TEST(LayoutElementModel, WrongTypesFailNamingTheKey)
{
    struct Row
    {
        const char *text;
        const char *key;
    };
    // Numbers are not converted: 100 is no real and 5.0 is no integer. 18446744073709551615 is
    // 2^64 - 1, too large for a signed 64-bit integer. The key in the message is the innermost one
    // at fault, so a bad part of a fill is reported as "a" and not as "fill". Most rows have no
    // uid, which is not an error in itself.
    const std::vector<Row> rows{
        {R"({"uid": 5})", "uid"},
        {R"({"width": 100})", "width"},
        {R"({"xPos": "10.0"})", "xPos"},
        {R"({"rotation": true})", "rotation"},
        {R"({"topPadding": 5.0})", "topPadding"},
        {R"({"leftPadding": "5"})", "leftPadding"},
        {R"({"bottomPadding": 18446744073709551615})", "bottomPadding"},
        {R"({"child": 5})", "child"},
        {R"({"child": []})", "child"},
        {R"({"child": {"elementType": 3}})", "elementType"},
        {R"({"child": {"elementType": "shape"}})", "type"},
        {R"({"child": {"elementType": "shape", "type": "square", "lineWeight": 1}})", "lineWeight"},
        {R"({"child": {"elementType": "shape", "type": "square", "fill": 4}})", "fill"},
        {R"({"child": {"elementType": "shape", "type": "square", "fill": {"a": 1.0}}})", "a"},
        {R"({"child": {"elementType": "image", "ref": "x.png"}})", "ref"},
        {R"({"child": {"elementType": "image", "ref": {"uid": "x"}}})", "ext"},
        {R"({"child": {"elementType": "headshot"}})", "trackRef"},
        {R"({"child": {"elementType": "headshot", "trackRef": {}}})", "uid"},
        {R"({"child": {"elementType": "headshot", "trackRef": "t"}})", "trackRef"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        const std::string message = messageOf<JsonReadError>([&] { read(row.text); });
        // The key is searched together with its quotes, so that a short one such as "a" cannot
        // match a letter elsewhere in the message. Without an exception the message is "" and the
        // check fails.
        EXPECT_NE(message.find(std::string("\"") + row.key + "\""), std::string::npos) << message;
    }
    // The element itself has to be an object; null is refused here, whereas a null child reads as
    // blank.
    EXPECT_THROW(LayoutElementModel::fromMap(parse("[]")), JsonReadError);
    EXPECT_THROW(LayoutElementModel::fromMap(parse("null")), JsonReadError);
}

TEST(LayoutElementModel, UnknownOrMissingElementTypeFailsWithItsWord)
{
    struct Row
    {
        const char *child;
        const char *word;
    };
    // A missing type and a null one are both reported as "null". The words are case sensitive, so
    // "Blank" fails where "blank" is what gets written, and "circle" is a shape's type, not an
    // element type.
    const std::vector<Row> rows{
        {"{}", "null"},
        {R"({"elementType": null})", "null"},
        {R"({"elementType": "Text"})", "Text"},
        {R"({"elementType": "Blank"})", "Blank"},
        {R"({"elementType": "circle"})", "circle"},
        {R"({"elementType": ""})", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.child);
        const std::string message = messageOf<JsonReadError>(
            [&] { read(std::string(R"({"uid": "a", "child": )") + row.child + "}"); });
        EXPECT_EQ(message, kElementTypeError + row.word);
    }
}

TEST(LayoutElementModel, SimpleKindsTakeTheirDefaults)
{
    // A shape has to state its type, while the fill, line colour and line weight may be left out.
    const auto shape = read(R"({"child": {"elementType": "shape", "type": "circle"}})");
    ASSERT_TRUE(shape.child.is<ShapeElementModel>());
    EXPECT_EQ(*shape.child.as<ShapeElementModel>(),
              (ShapeElementModel{ShapeElementType::circle, 0xff000000, 0xff000000, 1.0}));

    // An image may lack its ref and is then written with an empty one. A headshot differs: its
    // trackRef has to be present, though the uid in it may be empty, as below.
    const auto image = read(R"({"child": {"elementType": "image"}})");
    ASSERT_TRUE(image.child.is<ImageElementModel>());
    EXPECT_TRUE(image.child.as<ImageElementModel>()->ref.isEmpty());
    EXPECT_EQ(json::dump(image.child.toMap()),
              R"({"elementType":"image","ref":{"uid":"","ext":""}})");

    const auto headshot =
        read(R"({"child": {"elementType": "headshot", "trackRef": {"uid": ""}}})");
    // An empty uid still counts as a track reference; it does not turn into nullopt.
    EXPECT_EQ(trackRefOf(headshot.child), TrackRef{""});
    EXPECT_EQ(json::dump(headshot.child.toMap()),
              R"({"elementType":"headshot","trackRef":{"uid":""}})");

    const auto written = ShapeElementModel{}.toMap();
    EXPECT_EQ(keysOf(written),
              (std::vector<std::string>{"elementType", "type", "fill", "lineColor", "lineWeight"}));
    // The colour 0xff000000 is split into its four bytes, written as integers: 0xff gives a = 255
    // and the rest are 0.
    EXPECT_EQ(json::dump(written["fill"]), R"({"a":255,"r":0,"g":0,"b":0})");
}

// A misspelt enumeration word raises EnumConversionError, unlike the other bad input, which raises
// JsonReadError. The uid "../x" would lead out of the show folder, so it is refused on reading.
TEST(LayoutElementModel, EnumerationWordsAndUnsafeNamesAreRefused)
{
    EXPECT_EQ(messageOf<EnumConversionError>(
                  [] { read(R"({"child": {"elementType": "shape", "type": "Square"}})"); }),
              "Unknown value when trying to parse String into ShapeElementType. Unknown value is "
              "Square");
    // An image ref names a file in the show folder.
    EXPECT_THROW(
        read(R"({"child": {"elementType": "image", "ref": {"uid": "../x", "ext": ".png"}}})"),
        JsonReadError);
}

TEST(LayoutElementModel, ContractsAndConditionalRenderingPerKind)
{
    using C = PropertyUpdateContracts;
    struct Row
    {
        LayoutElementChild child;
        PropertyUpdateContractSet contracts;
        bool conditional;
        // nullopt for kinds that hold no track reference.
        std::optional<TrackRef> track;
    };
    const TrackRef t{"t"};
    // Kinds with a track reference go together: they have the trackAssignment contract, can render
    // conditionally and return t. The group is the exception, as it is conditional without a track
    // or a contract.
    const std::vector<Row> rows{
        {TextElementModel{}, {C::textData, C::textStyle}, false, std::nullopt},
        {ActorElementModel{t, kOpaqueBlack}, {C::textStyle, C::trackAssignment}, true, t},
        {TrackElementModel{t, kOpaqueBlack}, {C::textStyle, C::trackAssignment}, true, t},
        {ShapeElementModel{}, {C::shape}, false, std::nullopt},
        {ImageElementModel{}, {}, false, std::nullopt},
        {HeadshotElementModel{t}, {C::trackAssignment}, true, t},
        {GroupElementModel{}, {}, true, std::nullopt},
        {ContainerElementModel{}, {C::container}, false, std::nullopt},
        {BlankElementModel{}, {}, false, std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.child.kindName()));
        EXPECT_EQ(row.child.propertyUpdateContracts(), row.contracts);
        EXPECT_EQ(row.child.canConditionallyRender(), row.conditional);
        EXPECT_EQ(trackRefOf(row.child), row.track);
        EXPECT_EQ(isMultiChild(row.child),
                  row.child.is<GroupElementModel>() || row.child.is<ContainerElementModel>());
    }
    // A group's card set is the union of its children's.
    PropertyUpdateContractSet selection;
    // Rows 0 and 5 are the text and the headshot, so reordering the table would change which
    // contracts are joined here.
    selection |= rows[0].child.propertyUpdateContracts();
    selection |= rows[5].child.propertyUpdateContracts();
    EXPECT_TRUE(selection.contains(C::textData));
    EXPECT_TRUE(selection.contains(C::trackAssignment));
    EXPECT_FALSE(selection.contains(C::shape));
    EXPECT_EQ(toString(C::trackAssignment), "PropertyUpdateContracts.trackAssignment");
}

TEST(LayoutElementModel, OffsetAndScaleMoveOnlyTheBox)
{
    LayoutElementModel e = tavrel::testing::element("a", TextElementModel{"x", {}}, 10.0, 20.0);
    e.width = 100.0;
    e.height = 40.0;
    e.rotation = 0.5;
    e.topPadding = 7;

    // The first factor applies to x and width, the second to y and height: 10 * 2 = 20 and 100 * 2
    // = 200, then 20 * 0.5 = 10 and 40 * 0.5 = 20. Rotation and padding stay as they are.
    const LayoutElementModel scaled = e.copyWithScale(2.0, 0.5);
    EXPECT_EQ(scaled.xPos, 20.0);
    EXPECT_EQ(scaled.yPos, 10.0);
    EXPECT_EQ(scaled.width, 200.0);
    EXPECT_EQ(scaled.height, 20.0);
    EXPECT_EQ(scaled.rotation, 0.5);
    EXPECT_EQ(scaled.topPadding, 7);
    // Changing the box does not duplicate the content; both elements refer to the same one.
    EXPECT_TRUE(scaled.child.sharesContentWith(e.child));
    EXPECT_EQ(scaled.size(), QSizeF(200.0, 20.0));

    // The offsets are added to the position, 10 - 5 = 5 and 20 + 2.5 = 22.5, and the size is left
    // alone.
    const LayoutElementModel moved = e.copyWithOffset(-5.0, 2.5);
    EXPECT_EQ(moved.xPos, 5.0);
    EXPECT_EQ(moved.yPos, 22.5);
    EXPECT_EQ(moved.width, 100.0);
    EXPECT_EQ(moved.uid, e.uid);
}

TEST(LayoutElementModel, WithRemovedChildOfALeafIsTheElementItself)
{
    const LayoutElementModel e = tavrel::testing::element("a", TextElementModel{"x", {}});
    // A text has no children to remove, so even a path below the element changes nothing and the
    // content stays shared.
    const LayoutElementModel same = e.withRemovedChild(ElementRef::fromString("a/b"));
    EXPECT_EQ(same, e);
    EXPECT_TRUE(same.child.sharesContentWith(e.child));
}

TEST(LayoutElementModel, CopyOfALeafKeepsTheBoxUnderTheNewPath)
{
    LayoutElementModel e = elementOfEveryKind()[3];
    // Unlike copyWithScale(), copy() makes a new content object, equal in value but not shared.
    // The given path replaces the uid as a whole.
    const LayoutElementModel copied = e.copy(ElementRef::fromString("other/new"));
    EXPECT_EQ(copied.uid.path(), "other/new");
    EXPECT_EQ(copied.xPos, e.xPos);
    EXPECT_EQ(copied.bottomPadding, e.bottomPadding);
    EXPECT_EQ(copied.child, e.child);
    EXPECT_FALSE(copied.child.sharesContentWith(e.child)) << "an independent copy";
}

TEST(LayoutElementModel, ToStringForDiagnostics)
{
    LayoutElementModel e = tavrel::testing::element("a/b", ShapeElementModel{}, 10.0, 20.5);
    e.width = 100.0;
    e.height = 40.0;
    // The text is compared exactly, with the blank lines at both ends. Whole reals keep their
    // ".0", and a shape's kind name stands in both child lines.
    EXPECT_EQ(e.toString(), "\n"
                            "    [LayoutElementModel]\n"
                            "    uid: a/b\n"
                            "    child-type: ShapeElementModel,\n"
                            "    dimensions: 100.0 x 40.0\n"
                            "    position: 10.0 , 20.5,\n"
                            "    child: ShapeElementModel\n"
                            "\n");
}

TEST(LayoutElementChild, CopiesShareTheirContent)
{
    // Records name only the fields they change.
    const LayoutElementModel named{
        .uid = ElementRef::fromSingle("n"), .width = 20.0, .child = TextElementModel{"hi"}};
    // Members left out of the braces keep their declared defaults, here the height, and in the
    // text content the style with its font size.
    EXPECT_EQ(named.height, 100.0);
    EXPECT_EQ(named.child.as<TextElementModel>()->style.fontSize, 48.0);

    // Building a child from a model creates content of its own, while copying a child shares what
    // is there. So b shares with a, but c, built from equal text, does not.
    const LayoutElementChild a = TextElementModel{"hello", {}};
    const LayoutElementChild b = a;
    EXPECT_TRUE(b.sharesContentWith(a));
    EXPECT_TRUE(LayoutElementChild().sharesContentWith(LayoutElementChild()))
        << "every blank content is the one shared blank";
    const LayoutElementChild c = TextElementModel{"hello", {}};
    EXPECT_FALSE(c.sharesContentWith(a));
    // Equality goes by value, so two children can be equal without sharing.
    EXPECT_EQ(c, a);
    EXPECT_NE(LayoutElementChild(TextElementModel{"other", {}}), a);
    EXPECT_EQ(LayoutElementChild::fromMap(nullptr), LayoutElementChild());
}
