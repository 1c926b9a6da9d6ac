#pragma once

#include "core/slides/slide_orientation.h"

#include <QSizeF>

#include <cstdint>
#include <string>

namespace tavrel {

// A slide's size in slide units. The one standard size is "default", 1920 by 1080 (a
// default-constructed SlideSizeModel); the sizes derived from it keep that id.
struct SlideSizeModel
{
    std::string id = "default";
    std::int64_t width = 1920;
    std::int64_t height = 1080;

    static const SlideSizeModel &standard();

    // Width and height exchanged for both portrait orientations; an equal copy for landscape.
    SlideSizeModel orientated(SlideOrientation orientation) const;
    QSizeF toSize() const;

    friend bool operator==(const SlideSizeModel &, const SlideSizeModel &) = default;
};

} // namespace tavrel
