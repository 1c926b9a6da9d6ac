/*
 * Turns the element enumerations into their stored words and back, mostly through convertEnum and
 * parseEnum, which look words up in the EnumWords tables. The name passed as second argument only
 * appears in the error message, so its spelling has no effect on which words are accepted. Three
 * writers choose between two fixed words instead, and so raise no EnumConversionError for a value
 * outside the list.
 */
#include "core/enum-converters/enum_converters.h"

namespace tavrel {

std::string convertTextAlign(TextAlign value)
{
    return convertEnum(value, "TextAlign");
}
TextAlign parseTextAlign(std::string_view text)
{
    return parseEnum<TextAlign>(text, "TextAlign");
}

// The parse messages keep their historic spellings.
std::string convertMainAxisAlignment(MainAxisAlignment value)
{
    return convertEnum(value, "MainAxisAlignment");
}
MainAxisAlignment parseMainAxisAlignment(std::string_view text)
{
    return parseEnum<MainAxisAlignment>(text, "MainAxisAliggnment");
}

std::string convertCrossAxisAlignment(CrossAxisAlignment value)
{
    return convertEnum(value, "CrossAxisAlignment");
}
CrossAxisAlignment parseCrossAxisAlignment(std::string_view text)
{
    return parseEnum<CrossAxisAlignment>(text, "CrossAxisAliggnment");
}

std::string convertRunAlignment(RunAlignment value)
{
    return convertEnum(value, "runAlignment");
}
RunAlignment parseRunAlignment(std::string_view text)
{
    return parseEnum<RunAlignment>(text, "runAlignment");
}

std::string writeAxis(Axis value)
{
    // A value outside the list is written as "horizontal", where convertEnum would throw.
    return value == Axis::vertical ? "vertical" : "horizontal";
}
Axis parseAxis(std::string_view text)
{
    return parseEnum<Axis>(text, "Axis");
}

std::string writeContainerRunLoading(ContainerRunLoading value)
{
    return value == ContainerRunLoading::bottomOrRightHeavy ? "bottomOrRightHeavy"
                                                            : "topOrLeftHeavy";
}
ContainerRunLoading parseContainerRunLoading(std::string_view text)
{
    return parseEnum<ContainerRunLoading>(text, "ContainerRunLoading");
}

std::string convertShapeElementType(ShapeElementType value)
{
    return convertEnum(value, "ShapeElementType");
}
ShapeElementType parseShapeElementType(std::string_view text)
{
    return parseEnum<ShapeElementType>(text, "ShapeElementType");
}

// Storing loses detail: cubic is written as "average" and read back as average, not cubic.
std::string convertImageInterpolationType(ImageInterpolationType value)
{
    return value == ImageInterpolationType::nearest ? "nearest" : "average";
}
ImageInterpolationType parseImageInterpolationType(std::string_view text)
{
    // Only the two words the writer gives are read back.
    if (text != "nearest" && text != "average")
        throw unknownEnumWordError("ImageInterpolationType", text);
    // Without the check above, this lookup would also accept "linear" and "cubic", which are in
    // the enumeration's word table.
    return parseEnum<ImageInterpolationType>(text, "ImageInterpolationType");
}

} // namespace tavrel
