#include "core/slides/slide_orientation.h"

namespace tavrel {

// The messages name the enumeration by its former name.
std::string convertSlideOrientation(SlideOrientation value)
{
    return convertEnum(value, "PresentationOrientation");
}

SlideOrientation parseSlideOrientation(std::optional<std::string_view> text)
{
    return parseEnum<SlideOrientation>(text, "PresentationOrientation");
}

} // namespace tavrel
