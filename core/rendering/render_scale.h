#pragma once

#include <cmath>

namespace tavrel {

// Screen pixels per slide unit, handed to everything that paints a slide. Every slide-unit
// measure is multiplied by it: positions, sizes, font sizes, line weights, shadows, paddings and
// frames alike, so a drawing at any scale is the drawing at scale 1 magnified.
struct RenderScale
{
    double renderScale = 1.0;

    // A scale that is zero, negative or not finite draws nothing.
    bool isDrawable() const { return std::isfinite(renderScale) && renderScale > 0.0; }

    // Whether a view that sized itself by the old scale has to be drawn again: the values differ,
    // or either is not a number.
    static bool updateShouldNotify(const RenderScale &before, const RenderScale &after)
    {
        return !(before.renderScale == after.renderScale);
    }

    friend bool operator==(const RenderScale &, const RenderScale &) = default;
};

// How image elements sample their pictures. The slide export asks for none (nearest pixel), so
// that the four-times rendering shrinks to the same picture on every run.
enum class ImageFilterQuality { none, low, medium, high };

// Used where no quality is given.
inline constexpr ImageFilterQuality kDefaultImageFilterQuality = ImageFilterQuality::medium;

} // namespace tavrel
