/*
 * Works out which colour and picture lie behind a slide and paints them into a rectangle.
 * getBackgroundDecoration finds the slide by uid, lets getSlideBackground follow the reuse flag to
 * an earlier slide, and loads the picture when it has a source to ask. paintBackgroundDecoration
 * needs only that result, so painting reads no slides.
 */
#include "core/rendering/slide_background.h"

#include "core/rendering/image_drawing.h"
#include "core/rendering/render_caches.h"

#include <QPainter>

namespace tavrel {

SlideBackground getSlideBackground(const SlideMap &slides, const SlideModel &slide)
{
    if (!slide.usePreviousBackground || slide.index <= 0)
        return {slide.backgroundRef, slide.backgroundColor};
    // The last slide in index order before this one with its own background; among slides of
    // equal index the later one in the map, as a stable sort by index would give.
    const SlideModel *source = nullptr;
    for (const auto &entry : slides) {
        const SlideModel &candidate = *entry.value;
        if (candidate.usePreviousBackground || candidate.index >= slide.index)
            continue;
        // With own backgrounds at indexes 1 and 3 and a reusing slide at 5, this settles on 3
        // whichever of the two the map yields first.
        if (!source || candidate.index >= source->index)
            source = &candidate;
    }
    if (!source)
        return {ImageRef{}, kOpaqueWhite};
    return {source->backgroundRef, source->backgroundColor};
}

BackgroundDecoration getBackgroundDecoration(const SlideMap &slides, const std::string &slideUid,
                                             const SlideImageSource *images)
{
    const SlideModel *slide = slides.find(slideUid);
    if (!slide)
        return {};
    const SlideBackground background = getSlideBackground(slides, *slide);
    BackgroundDecoration decoration;
    decoration.color = background.color;
    if (!background.imageRef.isEmpty() && !background.imageRef.uid.empty()) {
        // Set even when the picture is not loaded, so a ref with a null image means a picture that
        // was not available.
        decoration.imageRef = background.imageRef;
        if (images)
            decoration.image = images->loadImage(SlideImageKind::background, background.imageRef);
    }
    return decoration;
}

void paintBackgroundDecoration(QPainter &painter, const BackgroundDecoration &decoration,
                               const QRectF &frame, std::optional<ImageFilterQuality> filterQuality,
                               RenderCaches *caches)
{
    if (!frame.isValid())
        return;
    if (qAlpha(decoration.color) != 0)
        painter.fillRect(frame, QColor::fromRgba(decoration.color));
    // Painted after the fill, so the colour stays visible around the picture.
    drawImageContained(painter, decoration.image, frame, filterQuality,
                       caches ? &caches->shrunkPictures : nullptr,
                       caches ? &caches->placedPictures : nullptr);
}

} // namespace tavrel
