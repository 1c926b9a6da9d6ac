#pragma once

#include "core/enum-converters/element_enums.h"
#include "core/enum-converters/enum_conversion_error.h"

#include <string>
#include <string_view>

namespace tavrel {

// Stored words of the element enumerations. Converters and parsers raise EnumConversionError for
// a value or a word outside their list; parsers compare exactly, case included.
std::string convertTextAlign(TextAlign value);
TextAlign parseTextAlign(std::string_view text);

std::string convertMainAxisAlignment(MainAxisAlignment value);
MainAxisAlignment parseMainAxisAlignment(std::string_view text);

std::string convertCrossAxisAlignment(CrossAxisAlignment value);
CrossAxisAlignment parseCrossAxisAlignment(std::string_view text);

std::string convertRunAlignment(RunAlignment value);
RunAlignment parseRunAlignment(std::string_view text);

// The container writer writes these two without a converter: "vertical" for a vertical axis and
// "horizontal" otherwise, "bottomOrRightHeavy" for that value and "topOrLeftHeavy" otherwise.
std::string writeAxis(Axis value);
Axis parseAxis(std::string_view text);
std::string writeContainerRunLoading(ContainerRunLoading value);
ContainerRunLoading parseContainerRunLoading(std::string_view text);

std::string convertShapeElementType(ShapeElementType value);
ShapeElementType parseShapeElementType(std::string_view text);

// "nearest" for nearest, "average" for every other value.
std::string convertImageInterpolationType(ImageInterpolationType value);
ImageInterpolationType parseImageInterpolationType(std::string_view text);

} // namespace tavrel
