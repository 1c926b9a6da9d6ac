// The list helpers of the element panel and the forms its fields show numbers in.
#include "app/screens/editor/properties/decimal_text.h"
#include "app/screens/editor/properties/drawer_cards.h"
#include "app/screens/editor/properties/element_property_helpers.h"

#include "drawer_fixtures.h"

#include <cmath>
#include <numbers>

namespace tavrel::testing {
namespace {

// Comparing paths instead of whole models checks identity and order together, and a failed
// expectation prints readable strings.
std::vector<std::string> pathsOf(const std::vector<LayoutElementModel> &elements)
{
    std::vector<std::string> paths;
    for (const LayoutElementModel &element : elements)
        paths.push_back(element.uid.path());
    return paths;
}

TEST(ElementPropertyHelpers, FlatteningOpensGroupsOneLevelOnly)
{
    const std::vector<LayoutElementModel> selection = {
        textOfSize("t", 48),
        groupOf("g", {shapeFilled("a", 0xFF0000FF), groupOf("h", {textOfSize("x", 24)})}),
        shapeFilled("s", 0xFFFF0000),
    };
    // The group g is replaced in place by its own children, so g/a and g/h land between t and s.
    // The inner group h stays whole, which is why no path for x appears.
    EXPECT_EQ(pathsOf(flattenChildren(selection)),
              (std::vector<std::string>{"t", "g/a", "g/h", "s"}));
    EXPECT_TRUE(flattenChildren({}).empty());
}

TEST(ElementPropertyHelpers, FilteringCountsArtistAndRoleNamesAsText)
{
    const std::vector<LayoutElementModel> elements = {
        textOfSize("t", 48),    artistName("a", "romeo"),     roleName("r", "romeo"),
        headshot("h", "romeo"), shapeFilled("s", 0xFF000000), containerOf("c"),
    };
    // The headshot is bound to a track as well but does not count as text. Results keep the order
    // of the input.
    EXPECT_EQ(pathsOf(filterElementChilds<TextElementModel>(elements)),
              (std::vector<std::string>{"t", "a", "r"}));
    EXPECT_EQ(pathsOf(filterElementChilds<ShapeElementModel>(elements)),
              std::vector<std::string>{"s"});
    EXPECT_EQ(pathsOf(filterElementChilds<ContainerElementModel>(elements)),
              std::vector<std::string>{"c"});
    // A headshot is not taken for an image either, so this list stays empty although h is present.
    EXPECT_TRUE(filterElementChilds<ImageElementModel>(elements).empty());
}

TEST(ElementPropertyHelpers, ReducingGivesTheValueAllShare)
{
    // An empty list and differing values both give nullopt, so a caller cannot tell the two apart
    // from the result alone.
    EXPECT_EQ(reduceElementValues(std::vector<double>{}), std::nullopt);
    EXPECT_EQ(reduceElementValues(std::vector<double>{48.0}), 48.0);
    EXPECT_EQ(reduceElementValues(std::vector<double>{48.0, 48.0, 48.0}), 48.0);
    EXPECT_EQ(reduceElementValues(std::vector<double>{48.0, 24.0}), std::nullopt);
    EXPECT_EQ(reduceElementValues(std::vector<double>{48.0, 48.0, 24.0}), std::nullopt)
        << "a difference after the first two";
    // The reduction also works for values that are not numbers, as long as they compare equal.
    EXPECT_EQ(reduceElementValues(std::vector<TrackRef>{{"romeo"}, {"romeo"}}), TrackRef{"romeo"});
}

TEST(ElementPropertyHelpers, GetElementFindsNestedElementsOfTheSlide)
{
    SlideModel slide;
    const LayoutElementModel group = groupOf("g", {textOfSize("x", 24)});
    // Only the group is inserted into the slide. The text x is reachable solely through it, so the
    // lookup of g/x has to descend into children.
    slide.elements.insert(group.uid, group);
    EXPECT_EQ(getElement(nullptr, group.uid), nullptr);
    // This must be an ASSERT, because the next check dereferences the result.
    ASSERT_NE(getElement(&slide, ElementRef::fromString("g/x")), nullptr);
    EXPECT_EQ(getElement(&slide, ElementRef::fromString("g/x"))->child.as<TextElementModel>()->text,
              "x");
    EXPECT_EQ(getElement(&slide, ElementRef::fromString("g/nothing")), nullptr);
    EXPECT_EQ(getElement(&slide, ElementRef()), nullptr);
}

TEST(ElementPropertyHelpers, PropertyGroupsAreGatheredAtEveryDepth)
{
    using P = PropertyUpdateContracts;
    const auto contracts = [](std::vector<LayoutElementModel> elements) {
        return reducePropertyUpdateContracts(elements);
    };
    EXPECT_TRUE(contracts({}).empty());
    // The text sits two groups down and still brings both of its contracts, while the groups
    // around it add none of their own.
    EXPECT_EQ(contracts({groupOf("g", {groupOf("h", {textOfSize("x", 24)})})}),
              (PropertyUpdateContractSet{P::textData, P::textStyle}));
    EXPECT_EQ(contracts({headshot("h", "romeo"), shapeFilled("s", 0)}),
              (PropertyUpdateContractSet{P::trackAssignment, P::shape}));
    // An image has no contract here, so a selection that is not empty can still give an empty set.
    EXPECT_TRUE(contracts({boxed(ElementRef::fromSingle("i"), ImageElementModel{})}).empty());
}

TEST(ElementPropertyHelpers, ItemsCanBeEditedForExactlyOneContainerWithItems)
{
    const auto canEdit = [](std::vector<LayoutElementModel> flat) {
        return checkCanAllowChildrenEditing(flat);
    };
    // Elements of other types beside the container do not matter; only the number of containers
    // and whether that one has items count.
    EXPECT_TRUE(canEdit({containerOf("c", {textOfSize("x", 24)}), textOfSize("t", 48)}));
    EXPECT_FALSE(canEdit({containerOf("c")})) << "an empty container";
    EXPECT_FALSE(
        canEdit({containerOf("c", {textOfSize("x", 24)}), containerOf("d", {textOfSize("y", 24)})}))
        << "two containers";
    EXPECT_FALSE(canEdit({}));
}

TEST(ElementPropertyHelpers, NumberForms)
{
    using namespace property_numbers;
    struct Case
    {
        QString shown;
        QString expected;
    };
    // Halves round away from zero: 12.5 gives 13 and -2.5 gives -3, where rounding to even would
    // give 12 and -2. A small negative such as -0.4 must not show as "-0". The decimal form keeps
    // one digit after the point even for whole values. Angles come in as radians, so pi / 2 shows
    // as 90. A missing value is blank for wholeNumber but "0" for degrees.
    const Case cases[] = {
        {wholeNumber(47.5), "48"},
        {wholeNumber(12.5), "13"},
        {wholeNumber(-2.5), "-3"},
        {wholeNumber(-0.4), "0"},
        {wholeNumber(1080.0), "1080"},
        {wholeNumber(std::nullopt), ""},
        {shortestDecimalText(2.0), "2.0"},
        {shortestDecimalText(0.0), "0.0"},
        {shortestDecimalText(2.5), "2.5"},
        {shortestDecimalText(0.1), "0.1"},
        {shortestDecimalText(-3.25), "-3.25"},
        {degrees(std::numbers::pi / 2), "90"},
        {degrees(45.0 * std::numbers::pi / 180.0), "45"},
        {degrees(-std::numbers::pi / 4), "-45"},
        {degrees(0.0), "0"},
        {degrees(std::nullopt), "0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

} // namespace
} // namespace tavrel::testing
