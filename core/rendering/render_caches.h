#pragma once

#include "core/rendering/image_drawing.h"
#include "core/rendering/shadow_blur.h"
#include "core/rendering/text_layout.h"

#include <cstddef>

namespace tavrel {

// How much a set of render caches may keep; the application sizes them from its image cache
// limit.
struct RenderCacheLimits
{
    std::size_t shrunkPictureBytes = ShrunkPictureCache::kDefaultBudgetBytes;
    std::size_t shrunkPictureCount = ShrunkPictureCache::kDefaultCapacity;
    std::size_t largeGlyphBytes = LargeGlyphCache::kDefaultBudgetBytes;
    // Pictures kept as drawn at their place on the frame; none by default, as only painting one
    // set of slides again and again, as the export does, gains from them.
    std::size_t placedPictureBytes = 0;
    // Blurred text shadows kept as laid onto the frame; none by default, for the same reason.
    std::size_t placedShadowBytes = 0;
    // Blurred shadow masks before they are laid onto the frame; none by default, for the same
    // reason.
    std::size_t blurredMaskBytes = 0;
};

// What the renderer keeps from one paint to the next. Each view that paints slides (the editor's
// canvas, the slide list, the export) owns its own set and hands it in with the paint context,
// so one view's paints never evict another's. Every cache in it is safe to share between
// threads: the export's workers may paint frames with one set at the same time.
struct RenderCaches
{
    explicit RenderCaches(const RenderCacheLimits &limits = {})
        : shrunkPictures(limits.shrunkPictureBytes, limits.shrunkPictureCount),
          placedPictures(limits.placedPictureBytes, limits.shrunkPictureCount),
          largeGlyphs(limits.largeGlyphBytes), placedShadows(limits.placedShadowBytes),
          blurredMasks(limits.blurredMaskBytes)
    {}
    RenderCaches(const RenderCaches &) = delete;
    RenderCaches &operator=(const RenderCaches &) = delete;

    ShrunkPictureCache shrunkPictures;
    ShrunkPictureCache placedPictures;
    LargeGlyphCache largeGlyphs;
    PlacedShadowCache placedShadows;
    BlurredMaskCache blurredMasks;
    InstalledFontFamilies fontFamilies;
};

} // namespace tavrel
