#pragma once

#include "core/models/media_refs.h"

#include <QImage>

namespace tavrel {

// Which folder of the open show a picture lives in.
enum class SlideImageKind { image, headshot, background };

// Where the renderer gets the pictures of a show: the caller's access to the open show's media
// files, so that drawing stays a function of the show document. Implementations should keep
// decoded pictures, since a slide is built again on every change; a null image means the file
// is missing or unreadable, and nothing is drawn for it.
class SlideImageSource
{
public:
    virtual ~SlideImageSource() = default;
    virtual QImage loadImage(SlideImageKind kind, const ImageRef &ref) const = 0;
};

// Has no pictures at all.
class NoSlideImages final : public SlideImageSource
{
public:
    QImage loadImage(SlideImageKind, const ImageRef &) const override { return {}; }
};

} // namespace tavrel
