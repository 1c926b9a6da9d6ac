/*
 * Supplies the shared standard slide size and derives turned or floating-point forms from a size
 * without changing it.
 */
#include "core/slides/slide_size_model.h"

namespace tavrel {

const SlideSizeModel &SlideSizeModel::standard()
{
    static const SlideSizeModel size;
    return size;
}

SlideSizeModel SlideSizeModel::orientated(SlideOrientation orientation) const
{
    // 1920 by 1080 becomes 1080 by 1920.
    if (orientation == SlideOrientation::portrait ||
        orientation == SlideOrientation::portraitInverted)
        return SlideSizeModel{id, height, width};
    return *this;
}

QSizeF SlideSizeModel::toSize() const
{
    return QSizeF(static_cast<double>(width), static_cast<double>(height));
}

} // namespace tavrel
