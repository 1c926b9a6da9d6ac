#pragma once

#include <string>
#include <string_view>

namespace tavrel {

enum class TextAlign { left, right, center, justify, start, end };
enum class MainAxisAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class CrossAxisAlignment { start, end, center, stretch };
enum class RunAlignment { start, end, center, spaceBetween, spaceAround, spaceEvenly };
enum class Axis { horizontal, vertical };
enum class ContainerRunLoading { topOrLeftHeavy, bottomOrRightHeavy };
enum class ShapeElementType { square, circle };

// Never stored.
enum class HoverSide { start, end };
enum class HeadshotFallbackReason { noActor, noPhoto, noTrack };

// How pixels are resampled when a picture is scaled.
enum class ImageInterpolationType { nearest, average, linear, cubic };

// Text forms: the enumeration's name, a full stop and the value's name ("HoverSide.start").
std::string toString(TextAlign value);
std::string toString(MainAxisAlignment value);
std::string toString(CrossAxisAlignment value);
std::string toString(RunAlignment value);
std::string toString(Axis value);
std::string toString(ContainerRunLoading value);
std::string toString(ShapeElementType value);
std::string toString(HoverSide value);
std::string toString(HeadshotFallbackReason value);
std::string toString(ImageInterpolationType value);

} // namespace tavrel
