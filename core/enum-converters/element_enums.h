/*
 * Declares the enumerations for alignment, axes, shapes, hovering, headshot fallbacks and image
 * scaling, and gives each a table of words. An EnumWords specialisation makes its enumeration a
 * NamedEnum, which the generic helpers for writing, parsing and logging require. Those helpers use
 * a value's number as the index into kValueNames, so enumerators and names must keep the same
 * order, from 0 without gaps. The checks at the end compare sizes, not order.
 */
#pragma once

#include "core/enum-converters/enum_words.h"

#include <array>
#include <string_view>

namespace tavrel {

// The order is tied to the word table: center is number 2 and so reads kValueNames[2], "center".
// Swapping two enumerators without swapping their names would still compile, but change which word
// is written and which value is read back.
enum class TextAlign { left, right, center, justify, start, end };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch };
// Has the same words as MainAxisAlignment, so a stored "spaceEvenly" does not tell the two apart;
// the caller picks the type when parsing.
enum class RunAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class Axis { horizontal, vertical };
enum class ContainerRunLoading { topOrLeftHeavy, bottomOrRightHeavy };
enum class ShapeElementType { square, circle };

// Never stored.
enum class HoverSide { start, end };
enum class HeadshotFallbackReason { noActor, noPhoto, noTrack };

// How pixels are resampled when a picture is scaled.
enum class ImageInterpolationType { nearest, average, linear, cubic };

// Text forms: the enumeration's name, a full stop and the value's name ("HoverSide.start").
template <> struct EnumWords<TextAlign>
{
    // toString puts this before the full stop. The converters' errors end with that form for a
    // value outside the list, such as "TextAlign.9".
    static constexpr std::string_view kTypeName = "TextAlign";
    // The array's length is the limit enumWord checks against: 0 to 5 give a word, other numbers
    // nullopt. With too few names listed, the rest of the array would be empty words and still
    // compile.
    static constexpr std::array<std::string_view, 6> kValueNames = {"left",    "right", "center",
                                                                    "justify", "start", "end"};
};

template <> struct EnumWords<MainAxisAlignment>
{
    static constexpr std::string_view kTypeName = "MainAxisAlignment";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "start", "end", "center", "spaceBetween", "spaceAround", "spaceEvenly"};
};

template <> struct EnumWords<CrossAxisAlignment>
{
    static constexpr std::string_view kTypeName = "CrossAxisAlignment";
    static constexpr std::array<std::string_view, 4> kValueNames = {"start", "end", "center",
                                                                    "stretch"};
};

template <> struct EnumWords<RunAlignment>
{
    static constexpr std::string_view kTypeName = "RunAlignment";
    static constexpr std::array<std::string_view, 6> kValueNames = {
        "start", "end", "center", "spaceBetween", "spaceAround", "spaceEvenly"};
};

template <> struct EnumWords<Axis>
{
    static constexpr std::string_view kTypeName = "Axis";
    static constexpr std::array<std::string_view, 2> kValueNames = {"horizontal", "vertical"};
};

template <> struct EnumWords<ContainerRunLoading>
{
    static constexpr std::string_view kTypeName = "ContainerRunLoading";
    static constexpr std::array<std::string_view, 2> kValueNames = {"topOrLeftHeavy",
                                                                    "bottomOrRightHeavy"};
};

template <> struct EnumWords<ShapeElementType>
{
    static constexpr std::string_view kTypeName = "ShapeElementType";
    static constexpr std::array<std::string_view, 2> kValueNames = {"square", "circle"};
};

template <> struct EnumWords<HoverSide>
{
    static constexpr std::string_view kTypeName = "HoverSide";
    static constexpr std::array<std::string_view, 2> kValueNames = {"start", "end"};
};

template <> struct EnumWords<HeadshotFallbackReason>
{
    static constexpr std::string_view kTypeName = "HeadshotFallbackReason";
    static constexpr std::array<std::string_view, 3> kValueNames = {"noActor", "noPhoto",
                                                                    "noTrack"};
};

template <> struct EnumWords<ImageInterpolationType>
{
    static constexpr std::string_view kTypeName = "ImageInterpolationType";
    // linear and cubic are named for toString; convertImageInterpolationType stores both as
    // "average".
    static constexpr std::array<std::string_view, 4> kValueNames = {"nearest", "average", "linear",
                                                                    "cubic"};
};

// The last enumerator's number plus one must equal the table's size: TextAlign::end is 5, and 5 +
// 1 matches 6. Inserting an enumerator before the last without enlarging the table stops the
// build; one added after it needs the check moved to the new last value.
static_assert(EnumWords<TextAlign>::kValueNames.size() == std::size_t(TextAlign::end) + 1);
static_assert(EnumWords<MainAxisAlignment>::kValueNames.size() ==
              std::size_t(MainAxisAlignment::spaceEvenly) + 1);
static_assert(EnumWords<CrossAxisAlignment>::kValueNames.size() ==
              std::size_t(CrossAxisAlignment::stretch) + 1);
static_assert(EnumWords<RunAlignment>::kValueNames.size() ==
              std::size_t(RunAlignment::spaceEvenly) + 1);
static_assert(EnumWords<HeadshotFallbackReason>::kValueNames.size() ==
              std::size_t(HeadshotFallbackReason::noTrack) + 1);
static_assert(EnumWords<ImageInterpolationType>::kValueNames.size() ==
              std::size_t(ImageInterpolationType::cubic) + 1);

} // namespace tavrel
