/*
 * Fixes the text forms and the order of the editor's enumerations, then the comparison, hashing
 * and typed access of property values. toString joins the enumeration's name and the value's name,
 * valueName gives the second part alone, and enumValues lists the values as declared. A property
 * value remembers the type it was made with, and as gives a pointer for exactly that type and null
 * for others.
 */
#include "app/editor_types/editor_enums.h"
#include "app/editor_types/property_values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

TEST(EditorEnums, TextFormIsTheEnumerationNameAndTheValueName)
{
    // The left side is computed and the right side written out, so renaming an enumeration or one
    // of its values fails here. SlideEditorTool::trio has to give "SlideEditorTool.trio".
    const std::vector<std::pair<std::string, std::string>> rows = {
        {toString(SlideEditorTool::trio), "SlideEditorTool.trio"},
        {toString(ElementProperty::xPos), "ElementProperty.xPos"},
        {toString(ElementProperty::containerAllowWrap), "ElementProperty.containerAllowWrap"},
        {toString(SlideProperty::usePreviousBackground), "SlideProperty.usePreviousBackground"},
        {toString(ElementHardMoveAction::fullBottom), "ElementHardMoveAction.fullBottom"},
        {toString(ElementDistributeAction::center), "ElementDistributeAction.center"},
        {toString(ShutdownConfirmationDialogResult::dontSave),
         "ShutdownConfirmationDialogResult.dontSave"},
        {toString(EditingInfoOverlayStates::containerizing),
         "EditingInfoOverlayStates.containerizing"},
        {toString(OverlaySize::veryLarge), "OverlaySize.veryLarge"},
        {toString(OverlayLocation::bottomRight), "OverlayLocation.bottomRight"},
        {toString(CombinePresetsDialogResultType::goToSettings),
         "CombinePresetsDialogResultType.goToSettings"},
    };
    for (const auto &[actual, expected] : rows)
        EXPECT_EQ(actual, expected);
}

TEST(EditorEnums, ValuesComeInDeclaredOrder)
{
    std::vector<std::string> routes;
    // Collects the bare names in order, so a value that is moved, added or dropped changes the
    // list.
    for (PrimaryRoute route : enumValues<PrimaryRoute>())
        routes.emplace_back(valueName(route));
    EXPECT_EQ(routes, (std::vector<std::string>{"fileManager", "setup", "editor", "appSettings",
                                                "lumenos"}));
    EXPECT_EQ(enumValues<ElementProperty>().size(), 27u);
    // A value inserted ahead of padding would shift it from index 5, even if the count above were
    // corrected.
    EXPECT_EQ(enumValues<ElementProperty>()[5], ElementProperty::padding);
    EXPECT_EQ(enumValues<ShowSetupPage>().back(), ShowSetupPage::configuration);
}

TEST(PaddingPropertyValue, EqualWhenAllFourSidesAreEqualAndHashesAlike)
{
    const PaddingPropertyValue zero{0, 0, 0, 0};
    EXPECT_EQ(zero, (PaddingPropertyValue{0, 0, 0, 0}));
    EXPECT_NE(zero, (PaddingPropertyValue{0, 0, 0, 1}));
    // Equal values must hash alike for use as keys in unordered containers.
    const std::hash<PaddingPropertyValue> hash;
    EXPECT_EQ(hash(PaddingPropertyValue{1, 2, 3, 4}), hash(PaddingPropertyValue{1, 2, 3, 4}));
    // A plain sum would give 10 for both, so this pair tells an ordered combination from an
    // unordered one. Unequal hashes are not promised for every unequal pair.
    EXPECT_NE(hash(PaddingPropertyValue{1, 2, 3, 4}), hash(PaddingPropertyValue{4, 3, 2, 1}))
        << "the sides are combined in order";
}

TEST(ElementPropertyValue, KeepsTheKindItWasMadeWith)
{
    // All four sides are zero, yet the value is still a padding and not an absent one.
    const ElementPropertyValue padding{PaddingPropertyValue{0, 0, 0, 0}};
    ASSERT_NE(padding.as<PaddingPropertyValue>(), nullptr);
    EXPECT_EQ(padding.as<FontStylePropertyValue>(), nullptr);
    EXPECT_NE(padding, ElementPropertyValue{FontStylePropertyValue{}})
        << "a value of another kind is unequal";

    // A text of digits stays a text and is not turned into a number.
    EXPECT_EQ(*ElementPropertyValue::text("120").as<std::string>(), "120");
    EXPECT_EQ(ElementPropertyValue::color(0xff00ff00).as<ColorPropertyValue>()->argb, 0xff00ff00);
    // The number 1 would convert to true in plain C++, but a colour is not readable as a flag.
    EXPECT_EQ(ElementPropertyValue::color(1).as<bool>(), nullptr);
    EXPECT_EQ(*ElementPropertyValue::flag(true).as<bool>(), true);
    EXPECT_EQ(ElementPropertyValue::file("/tmp/a.png").as<FilePropertyValue>()->path,
              std::filesystem::path("/tmp/a.png"));
    // A file made from a text is a path, so asking for the text gives null.
    EXPECT_EQ(ElementPropertyValue::file("x").as<std::string>(), nullptr);
    EXPECT_EQ(*ElementPropertyValue{TextAlign::center}.as<TextAlign>(), TextAlign::center);
    EXPECT_EQ(ElementPropertyValue{TrackRef{"t1"}}.as<TrackRef>()->uid, "t1");
    // Absent and empty are different: none() carries no value, while an empty text is a value of
    // its own.
    EXPECT_TRUE(ElementPropertyValue::none().isAbsent());
    EXPECT_FALSE(ElementPropertyValue::text("").isAbsent());
}

} // namespace
} // namespace tavrel
