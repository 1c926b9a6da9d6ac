/*
 * Defines scoped enumerations and, for each, an EnumWords specialization holding its type name and
 * the names of its values as compile-time constants. A value and its name are tied only by
 * position: the number of the value is the index of its name. Enumeration and table must therefore
 * change together, in the same order. The assertions at the end compare some table sizes with the
 * last value of their enumeration, so a mismatch there stops the build.
 */
#pragma once

#include "core/enum-converters/enum_words.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace tavrel {

// The application's own enumerations. They are compared by identity and never stored in a file;
// their text form ("PrimaryRoute.setup") is for log lines and messages only.

// The destinations of the navigation rail, in the order it shows them.
enum class PrimaryRoute { fileManager, setup, editor, appSettings, lumenos };
// Without explicit numbers the values count up from 0, so configuration is 3. Inserting a page in
// the middle renumbers those after it, and its name must go in at the same place in the table.
enum class ShowSetupPage { artists, tracks, presets, configuration };
// The zero value is pointer, which is what SlideEditorTool{} gives.
enum class SlideEditorTool { pointer, text, image, circle, square, trio, container };
enum class SlideEditorDrawerDisplay { slideProperties, elementProperties };
// Scoping lets names such as text and width stand here although text is also a SlideEditorTool
// value, and stops the two kinds from being compared by mistake.
enum class ElementProperty {
    xPos,
    yPos,
    width,
    height,
    rotation,
    padding,
    text,
    fontFamily,
    fontSize,
    fontStyle,
    fontColor,
    textAlignment,
    shadowXOffset,
    shadowYOffset,
    shadowBlurRadius,
    shadowColor,
    fillColor,
    lineColor,
    lineWeight,
    trackAssignment,
    subtitleFieldId,
    containerAxis,
    containerMainAxisAlignment,
    containerCrossAxisAlignment,
    containerRunAlignment,
    containerRunLoading,
    containerAllowWrap,
};
enum class SlideProperty { name, backgroundColor, backgroundFile, usePreviousBackground, holdTime };
// Here center stands between left and right, and middle between top and bottom; they are separate
// values, 1 and 4.
enum class ElementAlignmentAction { left, center, right, top, middle, bottom };
enum class ElementDistributeAction { fromLeft, center, fromRight, fromTop, middle, fromBottom };
// Each of the four sides has a half and a full value, and the single center sits in the middle of
// the list at 4.
enum class ElementHardMoveAction {
    halfTop,
    fullTop,
    halfLeft,
    fullLeft,
    center,
    halfRight,
    fullRight,
    halfBottom,
    fullBottom,
};
enum class ElementArrangeAction { bringToFront, sendToBack, bringForward, sendBackward };
// The zero value is commit, so a result that is merely value-initialised reads as a commit, not as
// a cancel.
enum class CombinePresetsDialogResultType { commit, cancel, goToSettings };
// Here the zero value is cancel, unlike in CombinePresetsDialogResultType.
enum class ShutdownConfirmationDialogResult { cancel, dontSave, saveChanges };
// EditingInfoOverlayStates{} is none, because none comes first.
enum class EditingInfoOverlayStates {
    none,
    editingGroup,
    editingContainer,
    containerizing,
    choosing
};
enum class EditingType { overlay, group };
// Relational operators follow this order, in which veryLarge (4) is less than extraLarge (5).
enum class OverlaySize { mini, small, medium, large, veryLarge, extraLarge };
enum class OverlayLocation { topLeft, topRight, bottomLeft, bottomRight };

// The name of each enumeration and of its values, in declaration order.
template <> struct EnumWords<PrimaryRoute>
{
    static constexpr std::string_view kTypeName = "PrimaryRoute";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "fileManager", "setup", "editor", "appSettings", "lumenos"};
};

// A specialization must be declared before the first use that would instantiate EnumWords for this
// type, so it stays beside its enumeration.
template <> struct EnumWords<ShowSetupPage>
{
    // The type name is a literal typed by hand; renaming the enumeration does not change it.
    static constexpr std::string_view kTypeName = "ShowSetupPage";
    static constexpr std::array<std::string_view, 4> kValueNames = {"artists", "tracks", "presets",
                                                                    "configuration"};
};

template <> struct EnumWords<SlideEditorTool>
{
    static constexpr std::string_view kTypeName = "SlideEditorTool";
    static constexpr std::array<std::string_view, 7> kValueNames = {
        "pointer", "text", "image", "circle", "square", "trio", "container"};
};

template <> struct EnumWords<SlideEditorDrawerDisplay>
{
    static constexpr std::string_view kTypeName = "SlideEditorDrawerDisplay";
    static constexpr std::array<std::string_view, 2> kValueNames = {"slideProperties",
                                                                    "elementProperties"};
};

template <> struct EnumWords<ElementProperty>
{
    static constexpr std::string_view kTypeName = "ElementProperty";
    // The count is part of the array's type, so a new property needs it raised as well as a name
    // added. One name too many fails to compile, while one too few leaves an empty string at the
    // end.
    static constexpr std::array<std::string_view, 27> kValueNames = {
        "xPos",
        "yPos",
        "width",
        "height",
        "rotation",
        "padding",
        "text",
        "fontFamily",
        "fontSize",
        "fontStyle",
        "fontColor",
        "textAlignment",
        "shadowXOffset",
        "shadowYOffset",
        "shadowBlurRadius",
        "shadowColor",
        "fillColor",
        "lineColor",
        "lineWeight",
        "trackAssignment",
        "subtitleFieldId",
        "containerAxis",
        "containerMainAxisAlignment",
        "containerCrossAxisAlignment",
        "containerRunAlignment",
        "containerRunLoading",
        "containerAllowWrap",
    };
};

template <> struct EnumWords<SlideProperty>
{
    static constexpr std::string_view kTypeName = "SlideProperty";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "name", "backgroundColor", "backgroundFile", "usePreviousBackground", "holdTime"};
};

template <> struct EnumWords<ElementAlignmentAction>
{
    static constexpr std::string_view kTypeName = "ElementAlignmentAction";
    static constexpr std::array<std::string_view, 6> kValueNames = {"left", "center", "right",
                                                                    "top",  "middle", "bottom"};
};

template <> struct EnumWords<ElementDistributeAction>
{
    static constexpr std::string_view kTypeName = "ElementDistributeAction";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "fromLeft", "center", "fromRight", "fromTop", "middle", "fromBottom"};
};

template <> struct EnumWords<ElementHardMoveAction>
{
    // The word center is index 4 here but index 1 in ElementAlignmentAction and
    // ElementDistributeAction, so the type name is needed to tell them apart in text.
    static constexpr std::string_view kTypeName = "ElementHardMoveAction";
    static constexpr std::array<std::string_view, 9> kValueNames = {
        "halfTop",   "fullTop",   "halfLeft",   "fullLeft",  "center",
        "halfRight", "fullRight", "halfBottom", "fullBottom"};
};

template <> struct EnumWords<ElementArrangeAction>
{
    static constexpr std::string_view kTypeName = "ElementArrangeAction";
    static constexpr std::array<std::string_view, 4> kValueNames = {"bringToFront", "sendToBack",
                                                                    "bringForward", "sendBackward"};
};

template <> struct EnumWords<CombinePresetsDialogResultType>
{
    static constexpr std::string_view kTypeName = "CombinePresetsDialogResultType";
    static constexpr std::array<std::string_view, 3> kValueNames = {"commit", "cancel",
                                                                    "goToSettings"};
};

template <> struct EnumWords<ShutdownConfirmationDialogResult>
{
    static constexpr std::string_view kTypeName = "ShutdownConfirmationDialogResult";
    static constexpr std::array<std::string_view, 3> kValueNames = {"cancel", "dontSave",
                                                                    "saveChanges"};
};

template <> struct EnumWords<EditingInfoOverlayStates>
{
    static constexpr std::string_view kTypeName = "EditingInfoOverlayStates";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "none", "editingGroup", "editingContainer", "containerizing", "choosing"};
};

template <> struct EnumWords<EditingType>
{
    static constexpr std::string_view kTypeName = "EditingType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"overlay", "group"};
};

template <> struct EnumWords<OverlaySize>
{
    static constexpr std::string_view kTypeName = "OverlaySize";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "mini", "small", "medium", "large", "veryLarge", "extraLarge"};
};

template <> struct EnumWords<OverlayLocation>
{
    // The order runs along the top and then the bottom: bottomLeft is 2, so its name is the third.
    static constexpr std::string_view kTypeName = "OverlayLocation";
    static constexpr std::array<std::string_view, 4> kValueNames = {"topLeft", "topRight",
                                                                    "bottomLeft", "bottomRight"};
};

// The name tables cover each enumeration to its last value.
static_assert(EnumWords<PrimaryRoute>::kValueNames.size() ==
              std::size_t(PrimaryRoute::lumenos) + 1);
static_assert(EnumWords<ShowSetupPage>::kValueNames.size() ==
              std::size_t(ShowSetupPage::configuration) + 1);
// A scoped enumeration does not convert to a number by itself, hence the explicit std::size_t.
static_assert(EnumWords<SlideEditorTool>::kValueNames.size() ==
              std::size_t(SlideEditorTool::container) + 1);
// containerAllowWrap is 26, and 26 + 1 matches the 27 names.
static_assert(EnumWords<ElementProperty>::kValueNames.size() ==
              std::size_t(ElementProperty::containerAllowWrap) + 1);
static_assert(EnumWords<SlideProperty>::kValueNames.size() ==
              std::size_t(SlideProperty::holdTime) + 1);
// Only the size is compared: two names swapped in the table would still pass, so their order has
// to be checked by eye.
static_assert(EnumWords<ElementHardMoveAction>::kValueNames.size() ==
              std::size_t(ElementHardMoveAction::fullBottom) + 1);
static_assert(EnumWords<EditingInfoOverlayStates>::kValueNames.size() ==
              std::size_t(EditingInfoOverlayStates::choosing) + 1);
// The check names the last value itself. A size added after extraLarge must take its place here,
// or the comparison still expects 6.
static_assert(EnumWords<OverlaySize>::kValueNames.size() ==
              std::size_t(OverlaySize::extraLarge) + 1);

} // namespace tavrel
