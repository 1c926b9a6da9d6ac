#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/models/color_model.h"
#include "core/models/identities.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>

namespace tavrel {

// The value of a padding edit, in slide units.
struct PaddingPropertyValue
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;

    friend bool operator==(const PaddingPropertyValue &, const PaddingPropertyValue &) = default;
};

// The three text style toggles, always all set.
struct FontStylePropertyValue
{
    bool bold = false;
    bool italics = false;
    bool underline = false;

    friend bool operator==(const FontStylePropertyValue &,
                           const FontStylePropertyValue &) = default;
};

// A colour edit (32-bit ARGB), kept apart from integers so a colour is never taken for a number.
struct ColorPropertyValue
{
    Argb argb = 0;

    friend bool operator==(const ColorPropertyValue &, const ColorPropertyValue &) = default;
};

// A chosen file, such as a slide's new background picture.
struct FilePropertyValue
{
    std::filesystem::path path;

    friend bool operator==(const FilePropertyValue &, const FilePropertyValue &) = default;
};

// One edited value for an ElementProperty or a SlideProperty. Its kind is fixed when it is made
// and the update checks it: a value of another kind than the property expects changes nothing.
// Numbers travel as the text typed into the field. monostate is the absent value (a track
// assignment cleared, for one).
struct ElementPropertyValue
{
    using Value =
        std::variant<std::monostate, std::string, FilePropertyValue, ColorPropertyValue, bool,
                     TextAlign, TrackRef, FontStylePropertyValue, PaddingPropertyValue, Axis,
                     MainAxisAlignment, CrossAxisAlignment, RunAlignment, ContainerRunLoading>;
    Value value;

    static ElementPropertyValue none() { return {}; }
    static ElementPropertyValue text(std::string text) { return {Value(std::move(text))}; }
    static ElementPropertyValue file(std::filesystem::path path)
    {
        return {Value(FilePropertyValue{std::move(path)})};
    }
    static ElementPropertyValue color(Argb argb) { return {Value(ColorPropertyValue{argb})}; }
    static ElementPropertyValue flag(bool on) { return {Value(on)}; }

    bool isAbsent() const { return std::holds_alternative<std::monostate>(value); }

    // The value when it is of kind T, else nullptr.
    template <class T> const T *as() const { return std::get_if<T>(&value); }

    friend bool operator==(const ElementPropertyValue &, const ElementPropertyValue &) = default;
};

} // namespace tavrel

// Combines the four sides in the order left, top, right, bottom, so equal values hash alike.
template <> struct std::hash<tavrel::PaddingPropertyValue>
{
    std::size_t operator()(const tavrel::PaddingPropertyValue &value) const noexcept
    {
        std::size_t seed = 0;
        for (std::int64_t side : {value.left, value.top, value.right, value.bottom})
            seed = seed * 31 + std::hash<std::int64_t>()(side);
        return seed;
    }
};
