#include "core/enum-converters/enum_converters.h"

#include <array>
#include <utility>

namespace tavrel {
namespace {

template <class E, std::size_t N> using WordTable = std::array<std::pair<E, std::string_view>, N>;

constexpr WordTable<TextAlign, 6> kTextAlignWords{{{TextAlign::left, "left"},
                                                   {TextAlign::right, "right"},
                                                   {TextAlign::center, "center"},
                                                   {TextAlign::justify, "justify"},
                                                   {TextAlign::start, "start"},
                                                   {TextAlign::end, "end"}}};

constexpr WordTable<MainAxisAlignment, 6> kMainAxisWords{
    {{MainAxisAlignment::start, "start"},
     {MainAxisAlignment::end, "end"},
     {MainAxisAlignment::center, "center"},
     {MainAxisAlignment::spaceBetween, "spaceBetween"},
     {MainAxisAlignment::spaceAround, "spaceAround"},
     {MainAxisAlignment::spaceEvenly, "spaceEvenly"}}};

constexpr WordTable<CrossAxisAlignment, 4> kCrossAxisWords{
    {{CrossAxisAlignment::start, "start"},
     {CrossAxisAlignment::end, "end"},
     {CrossAxisAlignment::center, "center"},
     {CrossAxisAlignment::stretch, "stretch"}}};

constexpr WordTable<RunAlignment, 6> kRunAlignmentWords{
    {{RunAlignment::start, "start"},
     {RunAlignment::end, "end"},
     {RunAlignment::center, "center"},
     {RunAlignment::spaceBetween, "spaceBetween"},
     {RunAlignment::spaceAround, "spaceAround"},
     {RunAlignment::spaceEvenly, "spaceEvenly"}}};

constexpr WordTable<Axis, 2> kAxisWords{
    {{Axis::horizontal, "horizontal"}, {Axis::vertical, "vertical"}}};

constexpr WordTable<ContainerRunLoading, 2> kRunLoadingWords{
    {{ContainerRunLoading::topOrLeftHeavy, "topOrLeftHeavy"},
     {ContainerRunLoading::bottomOrRightHeavy, "bottomOrRightHeavy"}}};

constexpr WordTable<ShapeElementType, 2> kShapeWords{
    {{ShapeElementType::square, "square"}, {ShapeElementType::circle, "circle"}}};

constexpr WordTable<HoverSide, 2> kHoverSideWords{
    {{HoverSide::start, "start"}, {HoverSide::end, "end"}}};

constexpr WordTable<HeadshotFallbackReason, 3> kFallbackWords{
    {{HeadshotFallbackReason::noActor, "noActor"},
     {HeadshotFallbackReason::noPhoto, "noPhoto"},
     {HeadshotFallbackReason::noTrack, "noTrack"}}};

constexpr WordTable<ImageInterpolationType, 4> kInterpolationWords{
    {{ImageInterpolationType::nearest, "nearest"},
     {ImageInterpolationType::average, "average"},
     {ImageInterpolationType::linear, "linear"},
     {ImageInterpolationType::cubic, "cubic"}}};

template <class E, std::size_t N>
const std::string_view *wordOf(const WordTable<E, N> &table, E value)
{
    for (const auto &[v, word] : table) {
        if (v == value)
            return &word;
    }
    return nullptr;
}

// The text form of a value: "TypeName.value", or the number for a value outside the list.
template <class E, std::size_t N>
std::string textForm(const WordTable<E, N> &table, std::string_view typeName, E value)
{
    const std::string_view *word = wordOf(table, value);
    std::string text(typeName);
    text.push_back('.');
    text.append(word ? std::string(*word) : std::to_string(static_cast<int>(value)));
    return text;
}

template <class E, std::size_t N>
std::string convert(const WordTable<E, N> &table, std::string_view typeName, E value,
                    std::string_view message)
{
    if (const std::string_view *word = wordOf(table, value))
        return std::string(*word);
    throw EnumConversionError(std::string(message) + textForm(table, typeName, value));
}

template <class E, std::size_t N>
E parse(const WordTable<E, N> &table, std::string_view text, std::string_view message)
{
    for (const auto &[value, word] : table) {
        if (word == text)
            return value;
    }
    throw EnumConversionError(std::string(message) + std::string(text));
}

} // namespace

std::string toString(TextAlign value)
{
    return textForm(kTextAlignWords, "TextAlign", value);
}
std::string toString(MainAxisAlignment value)
{
    return textForm(kMainAxisWords, "MainAxisAlignment", value);
}
std::string toString(CrossAxisAlignment value)
{
    return textForm(kCrossAxisWords, "CrossAxisAlignment", value);
}
std::string toString(RunAlignment value)
{
    return textForm(kRunAlignmentWords, "RunAlignment", value);
}
std::string toString(Axis value)
{
    return textForm(kAxisWords, "Axis", value);
}
std::string toString(ContainerRunLoading value)
{
    return textForm(kRunLoadingWords, "ContainerRunLoading", value);
}
std::string toString(ShapeElementType value)
{
    return textForm(kShapeWords, "ShapeElementType", value);
}
std::string toString(HoverSide value)
{
    return textForm(kHoverSideWords, "HoverSide", value);
}
std::string toString(HeadshotFallbackReason value)
{
    return textForm(kFallbackWords, "HeadshotFallbackReason", value);
}
std::string toString(ImageInterpolationType value)
{
    return textForm(kInterpolationWords, "ImageInterpolationType", value);
}

std::string convertTextAlign(TextAlign value)
{
    return convert(kTextAlignWords, "TextAlign", value,
                   "Unknown value when trying to convert TextAlign into String. Unknown value is ");
}
TextAlign parseTextAlign(std::string_view text)
{
    return parse(kTextAlignWords, text,
                 "Unknown value when trying to parse String into TextAlign. Unknown value is ");
}

std::string convertMainAxisAlignment(MainAxisAlignment value)
{
    return convert(
        kMainAxisWords, "MainAxisAlignment", value,
        "Unknown value when trying to convert MainAxisAlignment into String. Unknown value is ");
}
MainAxisAlignment parseMainAxisAlignment(std::string_view text)
{
    return parse(
        kMainAxisWords, text,
        "Unknown value when trying to parse String into MainAxisAliggnment. Unknown value is ");
}

std::string convertCrossAxisAlignment(CrossAxisAlignment value)
{
    return convert(
        kCrossAxisWords, "CrossAxisAlignment", value,
        "Unknown value when trying to convert CrossAxisAlignment into String. Unknown value is ");
}
CrossAxisAlignment parseCrossAxisAlignment(std::string_view text)
{
    return parse(
        kCrossAxisWords, text,
        "Unknown value when trying to parse String into CrossAxisAliggnment. Unknown value is ");
}

std::string convertRunAlignment(RunAlignment value)
{
    return convert(
        kRunAlignmentWords, "RunAlignment", value,
        "Unknown value when trying to convert runAlignment into String. Unknown value is ");
}
RunAlignment parseRunAlignment(std::string_view text)
{
    return parse(kRunAlignmentWords, text,
                 "Unknown value when trying to parse String into runAlignment. Unknown value is ");
}

std::string writeAxis(Axis value)
{
    return value == Axis::vertical ? "vertical" : "horizontal";
}
Axis parseAxis(std::string_view text)
{
    return parse(kAxisWords, text,
                 "Unknown value when trying to parse String into Axis. Unknown value is ");
}

std::string writeContainerRunLoading(ContainerRunLoading value)
{
    return value == ContainerRunLoading::bottomOrRightHeavy ? "bottomOrRightHeavy"
                                                            : "topOrLeftHeavy";
}
ContainerRunLoading parseContainerRunLoading(std::string_view text)
{
    return parse(
        kRunLoadingWords, text,
        "Unknown value when trying to parse String into ContainerRunLoading. Unknown value is ");
}

std::string convertShapeElementType(ShapeElementType value)
{
    return convert(
        kShapeWords, "ShapeElementType", value,
        "Unknown value when trying to convert ShapeElementType into String. Unknown value is ");
}
ShapeElementType parseShapeElementType(std::string_view text)
{
    return parse(
        kShapeWords, text,
        "Unknown value when trying to parse String into ShapeElementType. Unknown value is ");
}

std::string convertImageInterpolationType(ImageInterpolationType value)
{
    return value == ImageInterpolationType::nearest ? "nearest" : "average";
}
ImageInterpolationType parseImageInterpolationType(std::string_view text)
{
    if (text == "nearest")
        return ImageInterpolationType::nearest;
    if (text == "average")
        return ImageInterpolationType::average;
    throw EnumConversionError(
        "Unknown value when trying to parse String into ImageInterpolationType. Unknown value is " +
        std::string(text));
}

} // namespace tavrel
