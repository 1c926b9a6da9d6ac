/*
 * Turns one slide element into its JSON object and back, and derives changed copies of it. The
 * copying methods start from a full copy of the element and then touch only the fields concerned,
 * so the source stays as it was. Work on nested elements is handed to the content, after
 * isMultiChild has told whether it holds any.
 */
#include "core/elements/layout_element_model.h"

#include "core/elements/element_json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace tavrel {
namespace {

using element_json::put;

// Reals as the documents write them: 100.0 keeps its fraction part.
std::string formatReal(double value)
{
    char buffer[64];
    // The shortest text that reads back as the same double fits easily in 64 bytes. No terminator
    // is written, so the string must end at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    // 100.0 comes out as "100" and becomes "100.0", while 0.5 and 1e+30 stay. Infinity and NaN
    // must not get a suffix.
    if (std::isfinite(value) && text.find_first_of(".e") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

Json LayoutElementModel::toMap() const
{
    Json map = element_json::newObject(11);
    put(map, "uid", uid.path());
    put(map, "xPos", json::real(xPos, "xPos"));
    put(map, "yPos", json::real(yPos, "yPos"));
    put(map, "width", json::real(width, "width"));
    put(map, "height", json::real(height, "height"));
    put(map, "rotation", json::real(rotation, "rotation"));
    put(map, "topPadding", topPadding);
    put(map, "rightPadding", rightPadding);
    put(map, "bottomPadding", bottomPadding);
    put(map, "leftPadding", leftPadding);
    put(map, "child", child.toMap());
    return map;
}

LayoutElementModel LayoutElementModel::fromMap(const Json &map)
{
    return element_json::readElement(map, 0);
}

LayoutElementModel LayoutElementModel::copy(const ElementRef &newRef,
                                            const ElementIdSource &newId) const
{
    LayoutElementModel result = *this;
    result.uid = newRef;
    // Nested keys begin with their parent's path, so they are rebuilt under newRef, not under the
    // old uid.
    result.child = isMultiChild(child) ? child.copy(newRef, newId) : child.copy();
    return result;
}

LayoutElementModel LayoutElementModel::copyWithOffset(double dx, double dy) const
{
    LayoutElementModel result = *this;
    result.xPos += dx;
    result.yPos += dy;
    return result;
}

LayoutElementModel LayoutElementModel::copyWithScale(double sx, double sy) const
{
    // Position scales along with size, so the fixed point is the coordinate origin, not the box's
    // corner: with sx = 2, xPos 10 and width 100 become 20 and 200.
    LayoutElementModel result = *this;
    result.xPos *= sx;
    result.width *= sx;
    result.yPos *= sy;
    result.height *= sy;
    return result;
}

LayoutElementModel LayoutElementModel::withRemovedChild(const ElementRef &ref) const
{
    if (!isMultiChild(child))
        return *this;
    LayoutElementModel result = *this;
    // The qualifier is needed because the member of the same name hides the namespace function.
    result.child = tavrel::withRemovedChild(child, ref);
    return result;
}

std::string LayoutElementModel::toString() const
{
    const std::string indent = "    ";
    std::string text = "\n";
    text += indent + "[LayoutElementModel]\n";
    text += indent + "uid: " + uid.path() + "\n";
    text += indent + "child-type: " + std::string(child.kindName()) + ",\n";
    text += indent + "dimensions: " + formatReal(width) + " x " + formatReal(height) + "\n";
    text += indent + "position: " + formatReal(xPos) + " , " + formatReal(yPos) + ",\n";
    text += indent + "child: " + child.toString() + "\n";
    text += "\n";
    return text;
}

} // namespace tavrel
