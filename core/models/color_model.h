#pragma once

#include "core/models/json_fields.h"

#include <cstdint>

namespace tavrel {

// A 32-bit ARGB colour: alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
using Argb = std::uint32_t;

// The JSON form of a colour. Keeps the stored integers as they are (300 stays 300) until it is
// turned into an ARGB value, which masks each part to 8 bits.
struct ColorModel
{
    std::int64_t a = 255;
    std::int64_t r = 0;
    std::int64_t g = 0;
    std::int64_t b = 0;

    static ColorModel fromColor(Argb color);
    Argb toColor() const;

    Json toMap() const;
    // No map (nullptr) gives opaque black; a missing "a" is 255, a missing "r", "g" or "b" is 0.
    static ColorModel fromMap(const Json *map);

    friend bool operator==(const ColorModel &, const ColorModel &) = default;
};

// Writes and reads an element colour through ColorModel.
Json colorToJson(Argb color);
Argb colorFromJson(const Json *map);

} // namespace tavrel
