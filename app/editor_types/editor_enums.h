#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrel {

// The application's own enumerations. They are compared by identity and never stored in a file;
// their text form ("PrimaryRoute.setup") is for log lines and messages only.

// The destinations of the navigation rail, in the order it shows them.
enum class PrimaryRoute { fileManager, setup, editor, appSettings, lumenos };
enum class ShowSetupPage { artists, tracks, presets, configuration };
enum class SlideEditorTool { pointer, text, image, circle, square, trio, container };
enum class SlideEditorDrawerDisplay { slideProperties, elementProperties };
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
enum class ElementAlignmentAction { left, center, right, top, middle, bottom };
enum class ElementDistributeAction { fromLeft, center, fromRight, fromTop, middle, fromBottom };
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
enum class CombinePresetsDialogResultType { commit, cancel, goToSettings };
enum class ShutdownConfirmationDialogResult { cancel, dontSave, saveChanges };
enum class EditingInfoOverlayStates {
    none,
    editingGroup,
    editingContainer,
    containerizing,
    choosing
};
enum class EditingType { overlay, group };
enum class OverlaySize { mini, small, medium, large, veryLarge, extraLarge };
enum class OverlayLocation { topLeft, topRight, bottomLeft, bottomRight };

// The name of each enumeration and of its values, in declaration order.
template <class E> struct EditorEnumInfo;

template <class E>
concept EditorEnum = requires
{
    EditorEnumInfo<E>::kTypeName;
    EditorEnumInfo<E>::kValueNames;
};

// Every value of the enumeration, in declaration order.
template <EditorEnum E> constexpr auto enumValues()
{
    constexpr std::size_t count = EditorEnumInfo<E>::kValueNames.size();
    std::array<E, count> values{};
    for (std::size_t i = 0; i < count; ++i)
        values[i] = static_cast<E>(i);
    return values;
}

template <EditorEnum E> constexpr std::string_view valueName(E value)
{
    return EditorEnumInfo<E>::kValueNames.at(static_cast<std::size_t>(value));
}

// "ElementProperty.fontSize".
template <EditorEnum E> std::string toString(E value)
{
    std::string text(EditorEnumInfo<E>::kTypeName);
    text += '.';
    text += valueName(value);
    return text;
}

template <> struct EditorEnumInfo<PrimaryRoute>
{
    static constexpr std::string_view kTypeName = "PrimaryRoute";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "fileManager", "setup", "editor", "appSettings", "lumenos"};
};

template <> struct EditorEnumInfo<ShowSetupPage>
{
    static constexpr std::string_view kTypeName = "ShowSetupPage";
    static constexpr std::array<std::string_view, 4> kValueNames = {"artists", "tracks", "presets",
                                                                    "configuration"};
};

template <> struct EditorEnumInfo<SlideEditorTool>
{
    static constexpr std::string_view kTypeName = "SlideEditorTool";
    static constexpr std::array<std::string_view, 7> kValueNames = {
        "pointer", "text", "image", "circle", "square", "trio", "container"};
};

template <> struct EditorEnumInfo<SlideEditorDrawerDisplay>
{
    static constexpr std::string_view kTypeName = "SlideEditorDrawerDisplay";
    static constexpr std::array<std::string_view, 2> kValueNames = {"slideProperties",
                                                                    "elementProperties"};
};

template <> struct EditorEnumInfo<ElementProperty>
{
    static constexpr std::string_view kTypeName = "ElementProperty";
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

template <> struct EditorEnumInfo<SlideProperty>
{
    static constexpr std::string_view kTypeName = "SlideProperty";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "name", "backgroundColor", "backgroundFile", "usePreviousBackground", "holdTime"};
};

template <> struct EditorEnumInfo<ElementAlignmentAction>
{
    static constexpr std::string_view kTypeName = "ElementAlignmentAction";
    static constexpr std::array<std::string_view, 6> kValueNames = {"left", "center", "right",
                                                                    "top",  "middle", "bottom"};
};

template <> struct EditorEnumInfo<ElementDistributeAction>
{
    static constexpr std::string_view kTypeName = "ElementDistributeAction";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "fromLeft", "center", "fromRight", "fromTop", "middle", "fromBottom"};
};

template <> struct EditorEnumInfo<ElementHardMoveAction>
{
    static constexpr std::string_view kTypeName = "ElementHardMoveAction";
    static constexpr std::array<std::string_view, 9> kValueNames = {
        "halfTop",   "fullTop",   "halfLeft",   "fullLeft",  "center",
        "halfRight", "fullRight", "halfBottom", "fullBottom"};
};

template <> struct EditorEnumInfo<ElementArrangeAction>
{
    static constexpr std::string_view kTypeName = "ElementArrangeAction";
    static constexpr std::array<std::string_view, 4> kValueNames = {"bringToFront", "sendToBack",
                                                                    "bringForward", "sendBackward"};
};

template <> struct EditorEnumInfo<CombinePresetsDialogResultType>
{
    static constexpr std::string_view kTypeName = "CombinePresetsDialogResultType";
    static constexpr std::array<std::string_view, 3> kValueNames = {"commit", "cancel",
                                                                    "goToSettings"};
};

template <> struct EditorEnumInfo<ShutdownConfirmationDialogResult>
{
    static constexpr std::string_view kTypeName = "ShutdownConfirmationDialogResult";
    static constexpr std::array<std::string_view, 3> kValueNames = {"cancel", "dontSave",
                                                                    "saveChanges"};
};

template <> struct EditorEnumInfo<EditingInfoOverlayStates>
{
    static constexpr std::string_view kTypeName = "EditingInfoOverlayStates";
    static constexpr std::array<std::string_view, 5> kValueNames = {
        "none", "editingGroup", "editingContainer", "containerizing", "choosing"};
};

template <> struct EditorEnumInfo<EditingType>
{
    static constexpr std::string_view kTypeName = "EditingType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"overlay", "group"};
};

template <> struct EditorEnumInfo<OverlaySize>
{
    static constexpr std::string_view kTypeName = "OverlaySize";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "mini", "small", "medium", "large", "veryLarge", "extraLarge"};
};

template <> struct EditorEnumInfo<OverlayLocation>
{
    static constexpr std::string_view kTypeName = "OverlayLocation";
    static constexpr std::array<std::string_view, 4> kValueNames = {"topLeft", "topRight",
                                                                    "bottomLeft", "bottomRight"};
};

// The name tables cover each enumeration to its last value.
static_assert(EditorEnumInfo<PrimaryRoute>::kValueNames.size() ==
              std::size_t(PrimaryRoute::lumenos) + 1);
static_assert(EditorEnumInfo<ShowSetupPage>::kValueNames.size() ==
              std::size_t(ShowSetupPage::configuration) + 1);
static_assert(EditorEnumInfo<SlideEditorTool>::kValueNames.size() ==
              std::size_t(SlideEditorTool::container) + 1);
static_assert(EditorEnumInfo<ElementProperty>::kValueNames.size() ==
              std::size_t(ElementProperty::containerAllowWrap) + 1);
static_assert(EditorEnumInfo<SlideProperty>::kValueNames.size() ==
              std::size_t(SlideProperty::holdTime) + 1);
static_assert(EditorEnumInfo<ElementHardMoveAction>::kValueNames.size() ==
              std::size_t(ElementHardMoveAction::fullBottom) + 1);
static_assert(EditorEnumInfo<EditingInfoOverlayStates>::kValueNames.size() ==
              std::size_t(EditingInfoOverlayStates::choosing) + 1);
static_assert(EditorEnumInfo<OverlaySize>::kValueNames.size() ==
              std::size_t(OverlaySize::extraLarge) + 1);

} // namespace tavrel
