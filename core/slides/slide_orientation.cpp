#include "core/slides/slide_orientation.h"

#include "core/enum-converters/enum_conversion_error.h"

namespace tavrel {
namespace {

const char *nameOf(SlideOrientation value)
{
    switch (value) {
    case SlideOrientation::landscape:
        return "landscape";
    case SlideOrientation::portrait:
        return "portrait";
    case SlideOrientation::portraitInverted:
        return "portraitInverted";
    }
    return nullptr;
}

} // namespace

std::string toString(SlideOrientation value)
{
    const char *name = nameOf(value);
    return std::string("SlideOrientation.") +
           (name ? name : std::to_string(static_cast<int>(value)));
}

std::string convertSlideOrientation(SlideOrientation value)
{
    if (const char *name = nameOf(value))
        return name;
    throw EnumConversionError("Unknown value when trying to convert PresentationOrientation into "
                              "String. Unknown value is " +
                              toString(value));
}

SlideOrientation parseSlideOrientation(std::optional<std::string_view> text)
{
    if (text == "landscape")
        return SlideOrientation::landscape;
    if (text == "portrait")
        return SlideOrientation::portrait;
    if (text == "portraitInverted")
        return SlideOrientation::portraitInverted;
    throw EnumConversionError("Unknown value when trying to parse String into "
                              "PresentationOrientation. Unknown value is " +
                              (text ? std::string(*text) : std::string("null")));
}

} // namespace tavrel
