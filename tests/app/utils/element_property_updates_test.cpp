/*
 * Pins down what a single property edit does to an element and to a slide. Typed text first goes
 * through number parsing, then applyPropertyUpdate edits one element, and
 * applyElementPropertyUpdates applies the same edit to several refs and refits the groups around
 * them. An edit can end in three ways that the tests keep apart: a changed element, an element
 * left as it was with its content still shared, or an empty optional that rejects the edit.
 */
#include "app/utils/element_property_updates.h"
#include "app/utils/element_tree.h"

#include "element_ops_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tavrel;
using namespace tavrel::ops_testing;

namespace {

using P = ElementProperty;
using V = ElementPropertyValue;

// Differs from the kOpaqueBlack that the builders below use, so a colour edit that took effect can
// be told from one that did not.
constexpr Argb kRed = 0xffff0000;

// The position (13, 17) is off the grid of 5 on purpose of comparison: an edit that snapped
// geometry it was not asked to touch would turn it into (15, 15).
LayoutElementModel text(std::string_view path)
{
    return box(path, 13, 17, 100, 50, TextElementModel{"Hi", {}});
}

// Starts with track romeo and subtitle field f1, so an edit of one can be checked to leave the
// other alone.
LayoutElementModel actor(std::string_view path)
{
    return box(path, 0, 0, 100, 50, ActorElementModel(TrackRef{"romeo"}, kOpaqueBlack, "f1"));
}

LayoutElementModel trackName(std::string_view path)
{
    return box(path, 0, 0, 100, 50, TrackElementModel(TrackRef{"romeo"}, kOpaqueBlack));
}

LayoutElementModel headshot(std::string_view path)
{
    return box(path, 0, 0, 100, 120, HeadshotElementModel{TrackRef{"romeo"}});
}

// Expects a text, artist name or track name. The last lookup is dereferenced without a check, so
// another kind of element must not be passed. The reference points into the element's own content.
const TextElementStyle &styleOf(const LayoutElementModel &e)
{
    if (const auto *t = e.child.as<TextElementModel>())
        return t->style;
    if (const auto *a = e.child.as<ActorElementModel>())
        return a->style;
    return e.child.as<TrackElementModel>()->style;
}

std::optional<TrackRef> trackOf(const LayoutElementModel &e)
{
    return trackRefOf(e.child);
}

// One element updated; fails the test when the edit is rejected.
LayoutElementModel updated(const LayoutElementModel &e, P property, const V &value)
{
    const std::optional<LayoutElementModel> next = applyPropertyUpdate(e, property, value);
    // This expectation does not stop the test; the fallback to the unedited element below lets the
    // remaining checks run after a rejection.
    EXPECT_TRUE(next) << "rejected";
    return next.value_or(e);
}

} // namespace

TEST(ParseDecimalNumber, ReadsDecimalTextsAndNothingElse)
{
    struct Row
    {
        const char *text;
        std::optional<double> number;
    };
    // The whole text has to be a number once outer blanks are dropped, so 12px and 1,5 give
    // nothing. The words nan and inf are refused, and so is 1e400, which is beyond the range of a
    // double and must not come back as infinity.
    for (const Row &row : std::vector<Row>{{"12", 12},
                                           {"-3.5", -3.5},
                                           {"+5", 5},
                                           {" 7 ", 7},
                                           {"1e3", 1000},
                                           {".5", 0.5},
                                           {"", std::nullopt},
                                           {"  ", std::nullopt},
                                           {"abc", std::nullopt},
                                           {"12px", std::nullopt},
                                           {"1,5", std::nullopt},
                                           {"--5", std::nullopt},
                                           {"+-5", std::nullopt},
                                           {"nan", std::nullopt},
                                           {"inf", std::nullopt},
                                           {"1e400", std::nullopt}}) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseDecimalNumber(row.text), row.number);
    }
}

TEST(ApplyPropertyUpdate, GeometryIsSnappedToTheGridAndRotationTurnedIntoRadians)
{
    struct Row
    {
        P property;
        const char *value;
        // A pointer to member lets one loop read whichever field the row's property is meant to
        // change.
        double LayoutElementModel::*field;
        double expected;
    };
    const LayoutElementModel e = text("t");
    // Lengths go to the nearest multiple of 5: 12 becomes 10, 13 becomes 15, and -12.5, halfway
    // between two multiples, goes away from zero to -15. Text that is empty or no number counts as
    // 0 for these elements. Rotation is not snapped: 90 degrees become half of pi.
    for (const Row &row : std::vector<Row>{
             {P::xPos, "12", &LayoutElementModel::xPos, 10},
             {P::xPos, "13", &LayoutElementModel::xPos, 15},
             {P::xPos, "", &LayoutElementModel::xPos, 0},
             {P::xPos, "abc", &LayoutElementModel::xPos, 0},
             {P::xPos, "-2", &LayoutElementModel::xPos, 0},
             {P::yPos, "-12.5", &LayoutElementModel::yPos, -15},
             {P::width, "", &LayoutElementModel::width, 0},
             {P::width, "252", &LayoutElementModel::width, 250},
             {P::height, "88", &LayoutElementModel::height, 90},
             {P::rotation, "90", &LayoutElementModel::rotation, 1.5707963267948966},
             {P::rotation, "0", &LayoutElementModel::rotation, 0},
             {P::rotation, "-0", &LayoutElementModel::rotation, 0},
             {P::rotation, "nonsense", &LayoutElementModel::rotation, 0},
         }) {
        SCOPED_TRACE(::testing::Message() << toString(row.property) << " '" << row.value << "'");
        const LayoutElementModel next = updated(e, row.property, V::text(row.value));
        EXPECT_EQ(next.*row.field, row.expected);
        // Zero and negative zero compare equal, so the line above cannot tell them apart. Rounding
        // -2 to the grid, or reading -0, could leave the sign behind.
        EXPECT_FALSE(next.*row.field == 0.0 && std::signbit(next.*row.field)) << "no -0";
        // A geometry edit must hand on the same content object, not an equal copy.
        EXPECT_TRUE(next.child.sharesContentWith(e.child));
    }

    // Four different numbers, in the order left, top, right, bottom, so that two swapped sides
    // would show.
    const LayoutElementModel padded = updated(e, P::padding, V{PaddingPropertyValue{1, 2, 3, 4}});
    EXPECT_EQ(padded.leftPadding, 1);
    EXPECT_EQ(padded.topPadding, 2);
    EXPECT_EQ(padded.rightPadding, 3);
    EXPECT_EQ(padded.bottomPadding, 4);

    // A value of another kind leaves the element; a missing one rejects the edit.
    EXPECT_EQ(updated(e, P::xPos, V::color(kRed)), e);
    EXPECT_EQ(updated(e, P::padding, V::text("5")), e);
    // None is not the same as text that cannot be read: the text abc sets x to 0 above, while a
    // missing value yields no element at all.
    EXPECT_FALSE(applyPropertyUpdate(e, P::xPos, V::none()));
    EXPECT_FALSE(applyPropertyUpdate(e, P::padding, V::none()));
}

TEST(ApplyPropertyUpdate, AResizedGroupRescalesItsChildren)
{
    // 200 wide, children at 0 and 100 each 100 wide; the second is a group with one child.
    const LayoutElementModel g =
        group("g", 40, 40,
              {box("g/a", 0, 0, 100, 30),
               group("g/n", 100, 10, {box("g/n/x", 0, 0, 50, 20), box("g/n/y", 50, 0, 50, 40)})});
    // The width doubles from 200 to 400, so x positions and widths below are multiplied by 2 and
    // heights stay. The nested group moves from 100 to 200 inside g, which is 240 on the slide,
    // and g/n/y from 50 to 100 inside that, which is 340.
    const LayoutElementModel wide = updated(g, P::width, V::text("400"));
    EXPECT_EQ(wide.width, 400.0);
    EXPECT_EQ(wide.height, g.height);
    const ElementMap tree = mapOf({wide});
    EXPECT_EQ(slideRect(tree, "g/a"), QRectF(40, 40, 200, 30));
    EXPECT_EQ(slideRect(tree, "g/n"), QRectF(240, 50, 200, 40));
    // What lies inside the nested group scales with it, so it still fits its children.
    EXPECT_EQ(slideRect(tree, "g/n/x"), QRectF(240, 50, 100, 20));
    EXPECT_EQ(slideRect(tree, "g/n/y"), QRectF(340, 50, 100, 40));
    expectConsistent(tree);

    // The typed 101 is snapped to 100 before the children are scaled, so the scale comes from the
    // snapped size.
    EXPECT_EQ(updated(g, P::height, V::text("101")).height, 100.0);
    // A group reads its size strictly.
    EXPECT_FALSE(applyPropertyUpdate(g, P::width, V::text("")));
    // For a text element the same input would read as 0; a group scaled to 0 would flatten its
    // children, and here the edit is refused instead.
    EXPECT_FALSE(applyPropertyUpdate(g, P::width, V::text("wide")));

    // A group of width 0 takes the new width and keeps its children as they are.
    LayoutElementModel flat = g;
    // With an old width of 0 there is no ratio of new to old width to scale the children by.
    flat.width = 0;
    const LayoutElementModel grown = updated(flat, P::width, V::text("300"));
    EXPECT_EQ(grown.width, 300.0);
    EXPECT_TRUE(grown.child.sharesContentWith(flat.child));
}

TEST(ApplyPropertyUpdate, StyleEditsReachTheTextKindsAndPassThroughGroups)
{
    const LayoutElementModel g = group(
        "g", 0, 0,
        {text("g/t"), box("g/s", 0, 0, 10, 10),
         group("g/n", 0, 0, {text("g/n/t"), container("g/n/k", 0, 0, 10, 10, {text("g/n/k/t")})})});
    // The edit goes down from g to g/t and through g/n to g/n/t. It stops at the container g/n/k,
    // so the text inside that one keeps its colour.
    const LayoutElementModel red = updated(g, P::fontColor, V::color(kRed));
    const ElementMap tree = mapOf({red});
    EXPECT_EQ(styleOf(at(tree, "g/t")).color, kRed);
    EXPECT_EQ(styleOf(at(tree, "g/n/t")).color, kRed);
    EXPECT_EQ(styleOf(at(tree, "g/n/k/t")).color, kOpaqueBlack) << "a container passes nothing on";
    EXPECT_EQ(childrenOf(red.child)->ptr(eref("g/s")), childrenOf(g.child)->ptr(eref("g/s")))
        << "the shape is untouched";
    // Passing a style on to the children must not move or resize the group itself.
    EXPECT_EQ(QRectF(red.xPos, red.yPos, red.width, red.height),
              QRectF(g.xPos, g.yPos, g.width, g.height));

    // The group has no axis of its own; the edit passes through g and g/n and takes effect on the
    // container, which was built horizontal.
    const LayoutElementModel vertical = updated(g, P::containerAxis, V{Axis::vertical});
    EXPECT_EQ(at(mapOf({vertical}), "g/n/k").child.as<ContainerElementModel>()->axis,
              Axis::vertical);
    const LayoutElementModel k = container("k", 0, 0, 10, 10, {text("k/t")});
    // Aimed straight at a container, a font colour has no effect on it or on its text, while the
    // container's own properties below do.
    EXPECT_EQ(updated(k, P::fontColor, V::color(kRed)), k);
    EXPECT_EQ(updated(k, P::containerAllowWrap, V::flag(false))
                  .child.as<ContainerElementModel>()
                  ->wrapEnabled,
              false);
    EXPECT_EQ(updated(k, P::containerMainAxisAlignment, V{MainAxisAlignment::end})
                  .child.as<ContainerElementModel>()
                  ->mainAxisAlignment,
              MainAxisAlignment::end);
}

TEST(ApplyPropertyUpdate, EachPropertyAppliesToItsKinds)
{
    struct Row
    {
        const char *name;
        LayoutElementModel element;
        P property;
        V value;
        // With no function here the loop requires an unchanged element that also shares its old
        // content.
        std::function<bool(const LayoutElementModel &)> check; // empty: left as it was
    };
    // A property that does not suit the element is ignored, not rejected. The same goes for a
    // colour given as text, a missing colour or track, and a line weight that cannot be read. Font
    // size 33 and line weight 2.5 are kept as typed, so the grid applies to geometry only.
    const std::vector<Row> rows{
        {"text on a text", text("t"), P::text, V::text("{Romeo} plays"),
         [](const auto &e) {
             // The parameter is generic, so the word template is needed for the compiler to read
             // the following angle bracket as a template argument.
             const auto *t = e.child.template as<TextElementModel>();
             // The braces in the new text must also be noticed as interpolation, not just stored.
             return t->text == "{Romeo} plays" && t->hasInterpolation();
         }},
        {"text on an artist name keeps its empty text", actor("a"), P::text, V::text("x"), {}},
        {"font family on a track name", trackName("k"), P::fontFamily, V::text("Futura"),
         [](const auto &e) { return styleOf(e).fontFamily == "Futura"; }},
        {"font size on an artist name, not snapped", actor("a"), P::fontSize, V::text("33"),
         [](const auto &e) { return styleOf(e).fontSize == 33.0; }},
        {"font style sets all three", text("t"), P::fontStyle,
         V{FontStylePropertyValue{true, false, true}},
         [](const auto &e) {
             return styleOf(e).bold && !styleOf(e).italics && styleOf(e).underline;
         }},
        {"alignment", text("t"), P::textAlignment, V{TextAlign::justify},
         [](const auto &e) { return styleOf(e).alignment == TextAlign::justify; }},
        {"shadow offsets and blur", text("t"), P::shadowBlurRadius, V::text("2.5"),
         [](const auto &e) { return styleOf(e).shadowBlurRadius == 2.5; }},
        {"shadow colour", trackName("k"), P::shadowColor, V::color(kRed),
         [](const auto &e) { return styleOf(e).shadowColor == kRed; }},
        {"fill of a shape", box("s", 0, 0, 1, 1), P::fillColor, V::color(kRed),
         [](const auto &e) { return e.child.template as<ShapeElementModel>()->fill == kRed; }},
        {"line weight, not snapped", box("s", 0, 0, 1, 1), P::lineWeight, V::text("2.5"),
         [](const auto &e) { return e.child.template as<ShapeElementModel>()->lineWeight == 2.5; }},
        {"a line weight that is no number", box("s", 0, 0, 1, 1), P::lineWeight, V::text("x"), {}},
        {"font colour on a shape", box("s", 0, 0, 1, 1), P::fontColor, V::color(kRed), {}},
        {"fill on a text", text("t"), P::fillColor, V::color(kRed), {}},
        {"a track on a text", text("t"), P::trackAssignment, V{TrackRef{"juliet"}}, {}},
        {"a track on a headshot", headshot("h"), P::trackAssignment, V{TrackRef{"juliet"}},
         [](const auto &e) { return trackOf(e) == TrackRef{"juliet"}; }},
        {"no track keeps the track", headshot("h"), P::trackAssignment, V::none(), {}},
        {"a subtitle field on an artist name keeps its track", actor("a"), P::subtitleFieldId,
         V::text("f2"),
         [](const auto &e) {
             const auto *a = e.child.template as<ActorElementModel>();
             // The track is checked as well, because replacing the whole content could lose it.
             return a->subtitleFieldId == "f2" && a->trackRef == TrackRef{"romeo"};
         }},
        {"a subtitle field on a track name", trackName("k"), P::subtitleFieldId, V::text("f2"), {}},
        {"a colour of another kind", text("t"), P::fontColor, V::text("red"), {}},
        {"no colour", text("t"), P::fontColor, V::none(), {}},
        {"an image takes nothing",
         box("i", 0, 0, 1, 1, ImageElementModel{}),
         P::fontColor,
         V::color(kRed),
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const LayoutElementModel next = updated(row.element, row.property, row.value);
        if (row.check) {
            EXPECT_TRUE(row.check(next));
            // None of these edits is about geometry, so even the off-grid position of a text has
            // to survive exactly.
            EXPECT_EQ(
                QRectF(next.xPos, next.yPos, next.width, next.height),
                QRectF(row.element.xPos, row.element.yPos, row.element.width, row.element.height));
        } else {
            EXPECT_EQ(next, row.element);
            // Equality alone would also accept a rebuilt copy; sharing shows that nothing was
            // rebuilt.
            EXPECT_TRUE(next.child.sharesContentWith(row.element.child));
        }
    }

    // The text in the group takes no track, and that must not keep the headshot and the artist
    // name beside it from getting theirs.
    const LayoutElementModel g = group("g", 0, 0, {headshot("g/h"), actor("g/a"), text("g/t")});
    const ElementMap tree = mapOf({updated(g, P::trackAssignment, V{TrackRef{"juliet"}})});
    EXPECT_EQ(trackOf(at(tree, "g/h")), TrackRef{"juliet"});
    EXPECT_EQ(trackOf(at(tree, "g/a")), TrackRef{"juliet"});
}

TEST(ApplyPropertyUpdate, AMissingOrUnreadableStrictValueRejectsTheEdit)
{
    struct Row
    {
        const char *name;
        LayoutElementModel element;
        P property;
        V value;
    };
    // These properties demand a readable value from an element that takes them. In the group row
    // the shape ignores the font size, but the text g/t cannot read it, and that one refusal
    // rejects the edit for the whole group.
    for (const Row &row : std::vector<Row>{
             {"an empty font size", text("t"), P::fontSize, V::text("")},
             {"a shadow offset that is no number", actor("a"), P::shadowXOffset, V::text("x")},
             {"no shadow offset", trackName("k"), P::shadowYOffset, V::none()},
             {"no font style", text("t"), P::fontStyle, V::none()},
             {"no subtitle field on an artist name", actor("a"), P::subtitleFieldId, V::none()},
             {"a bad font size inside a group",
              group("g", 0, 0, {box("g/s", 0, 0, 1, 1), text("g/t")}), P::fontSize, V::text("")},
         }) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(applyPropertyUpdate(row.element, row.property, row.value));
    }
    // Kinds that do not take the property are not asked for a value.
    EXPECT_TRUE(applyPropertyUpdate(box("s", 0, 0, 1, 1), P::fontSize, V::text("")));
    // A track name has no subtitle field, so the missing value is never looked at and the edit
    // still succeeds.
    EXPECT_TRUE(applyPropertyUpdate(trackName("k"), P::subtitleFieldId, V::none()));
}

TEST(ApplyElementPropertyUpdates, UpdatesTheNamedElementsAndRefitsTheirGroups)
{
    // The group is built 250 by 67, yet its leftmost child starts at 13, so it is not fitted to
    // its children. A refit that should not happen would therefore change it.
    const ElementMap slide = mapOf({text("t1"), text("t2"), text("t3"),
                                    group("g", 100, 100, {text("g/a"), box("g/b", 200, 0, 50, 50)}),
                                    box("s", 0, 0, 10, 10)});
    // The refs zz and g/t9 name nothing and are skipped; they neither reject the edit nor stop the
    // others.
    const auto sized = applyElementPropertyUpdates(slide, refs({"t1", "zz", "t3", "g/t9"}),
                                                   P::fontSize, V::text("36"));
    ASSERT_TRUE(sized);
    EXPECT_EQ(styleOf(sized->at(eref("t1"))).fontSize, 36.0);
    EXPECT_EQ(styleOf(sized->at(eref("t3"))).fontSize, 36.0);
    // The same pointer, not just an equal element. For g this also shows that g/t9, which lies
    // under its path but does not exist, causes no refit.
    for (const char *path : {"t2", "g", "s"})
        EXPECT_EQ(sized->ptr(eref(path)), slide.ptr(eref(path))) << path;

    // The result is all or nothing: no slide with only some of the texts changed is ever returned.
    EXPECT_FALSE(
        applyElementPropertyUpdates(slide, refs({"t1", "t2", "t3"}), P::fontSize, V::text("")))
        << "one unreadable size rejects the edit for all three";

    // A child of a group moved by a typed x: the group follows it.
    const auto moved = applyElementPropertyUpdates(slide, refs({"g/b"}), P::xPos, V::text("-52"));
    ASSERT_TRUE(moved);
    EXPECT_EQ(slideRect(*moved, "g/b"), QRectF(50, 100, 50, 50));
    // To stay where it was on the slide, g/a has its relative x raised from 13 to 63.
    EXPECT_EQ(slideRect(*moved, "g/a"), QRectF(113, 117, 100, 50));
    EXPECT_EQ(slideRect(*moved, "g"), QRectF(50, 100, 163, 67));
    expectConsistent(*moved);

    // Refs that find nothing change nothing.
    const auto none = applyElementPropertyUpdates(slide, refs({"zz"}), P::xPos, V::text("5"));
    ASSERT_TRUE(none);
    // Stronger than equality: the slide passed in comes back with its storage shared, so callers
    // can cheaply see that nothing changed.
    EXPECT_TRUE(none->sharesStorageWith(slide));
}
