#pragma once

#include "core/models/color_model.h"
#include "core/models/media_refs.h"
#include "core/rendering/render_scale.h"
#include "core/rendering/slide_image_source.h"
#include "core/slides/slide_model.h"

#include <QImage>
#include <QRectF>

#include <optional>
#include <string>

class QPainter;

namespace tavrel {

struct RenderCaches;

inline constexpr Argb kOpaqueWhite = 0xffffffff;

// A slide's effective background: its own, or for "Same as previous" the last earlier slide's
// that has its own.
struct SlideBackground
{
    ImageRef imageRef;
    Argb color = kOpaqueWhite;

    friend bool operator==(const SlideBackground &, const SlideBackground &) = default;
};

// A slide at index 0 never looks back; a run of "Same as previous" slides without an earlier
// slide of its own shows opaque white without a picture. The walk back follows index, not the
// map's order.
SlideBackground getSlideBackground(const SlideMap &slides, const SlideModel &slide);

// What the slide frame paints behind the elements: a colour with a picture fitted inside,
// centred, keeping its aspect ratio.
struct BackgroundDecoration
{
    Argb color = 0x00000000;
    // The background file the picture comes from; none without a picture.
    std::optional<ImageRef> imageRef;
    // Null when there is none or it could not be read.
    QImage image;
};

// Fully transparent without a picture when no slide has that uid. A ref with an empty uid has
// no file, so it gives no picture.
BackgroundDecoration getBackgroundDecoration(const SlideMap &slides, const std::string &slideUid,
                                             const SlideImageSource *images);

// Fills the frame (device coordinates) with the decoration; a picture shrunk for it is kept in
// the caches when there are some.
void paintBackgroundDecoration(QPainter &painter, const BackgroundDecoration &decoration,
                               const QRectF &frame,
                               std::optional<ImageFilterQuality> filterQuality = std::nullopt,
                               RenderCaches *caches = nullptr);

} // namespace tavrel
