/*
 * Turns JSON objects into layout elements and back. readElement reads the frame and padding, then
 * hands the "child" object to readChild, which picks the content kind by its "elementType" word.
 * Elements inside a group or container go through readChildren, which calls readElement again one
 * level deeper, so depth counts nesting and stops runaway recursion. The small helpers at the end
 * serve the writing side.
 */
#include "core/elements/element_json.h"

#include "core/elements/layout_element_model.h"
#include "core/models/record_json.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tavrel::element_json {

LayoutElementModel readElement(const Json &map, int depth)
{
    // The bound is inclusive: an element at exactly kMaxElementDepth is still read. The test comes
    // before any field is touched, so the recursion ends here.
    if (depth > kMaxElementDepth) {
        throw JsonReadError("Elements are nested deeper than " + std::to_string(kMaxElementDepth) +
                            " levels");
    }
    json::requireObject(map, "an element");
    LayoutElementModel element;
    // An empty uid gives a ref with one empty id, which equals the empty ref by path. Siblings
    // with empty uids therefore share one key in readChildren.
    element.uid = ElementRef::fromString(json::readText(map, "uid", ""));
    element.xPos = json::readReal(map, "xPos", 0.0);
    element.yPos = json::readReal(map, "yPos", 0.0);
    element.width = json::readReal(map, "width", 100.0);
    element.height = json::readReal(map, "height", 100.0);
    element.rotation = json::readReal(map, "rotation", 0.0);
    element.topPadding = json::readInt(map, "topPadding", 0);
    element.rightPadding = json::readInt(map, "rightPadding", 0);
    element.bottomPadding = json::readInt(map, "bottomPadding", 0);
    element.leftPadding = json::readInt(map, "leftPadding", 0);
    // depth is passed on unchanged, since the content belongs to the same level; readChildren is
    // where it grows.
    element.child = readChild(json::optObject(map, "child"), depth);
    return element;
}

ElementMap readChildren(const Json &content, int depth)
{
    const Json &items = json::requireArray(content, "children");
    ElementMap children;
    children.reserve(items.size());
    for (const Json &item : items) {
        json::requireObject(item, "an item of \"children\"");
        const auto uid = item.find("uid");
        // uid is only peeked at to label errors, so a missing or non-string one is not rejected
        // here; readElement applies its own rules to it.
        LayoutElementModel element =
            uid != item.end() && uid->is_string()
                ? recordjson::withElementContext(uid->get_ref<const std::string &>(),
                                                 [&] { return readElement(item, depth + 1); })
                : readElement(item, depth + 1); // without a readable uid, its parent is named

        // A repeated path keeps the first one's place and the last one's element.
        const ElementRef key = element.uid;
        // key is a separate copy because element, its uid included, is moved from in the same
        // call.
        children.insert(key, std::move(element));
    }
    return children;
}

LayoutElementChild readChild(const Json *map, int depth)
{
    // Only an absent or null child means blank. An object that lacks "elementType" goes on to the
    // throw at the end.
    if (!map || map->is_null())
        return LayoutElementChild();
    const std::optional<std::string> word = json::optText(*map, "elementType");
    if (word) {
        // These words must stay equal to kWords in layout_element_child.cpp.
        if (*word == "blank")
            return BlankElementModel{};
        if (*word == "container")
            return readContainer(*map, depth);
        if (*word == "group")
            return readGroup(*map, depth);
        if (*word == "text")
            return TextElementModel::fromMap(*map);
        if (*word == "actor")
            return ActorElementModel::fromMap(*map);
        if (*word == "track")
            return TrackElementModel::fromMap(*map);
        if (*word == "shape")
            return ShapeElementModel::fromMap(*map);
        if (*word == "image")
            return ImageElementModel::fromMap(*map);
        if (*word == "headshot")
            return HeadshotElementModel::fromMap(*map);
    }
    throw JsonReadError("Invalid elementType parameter of LayoutElementChild found during "
                        "deserialization. elementType = " +
                        (word ? json::printable(*word) : std::string("null")));
}

Json writeChildren(const ElementMap &children)
{
    Json items = Json::array();
    // Json has no reserve of its own, so the underlying array is reached for it.
    items.get_ref<Json::array_t &>().reserve(children.size());
    // The array order is the stacking order, lowest first.
    for (const auto &entry : children)
        items.push_back(entry.value->toMap());
    return items;
}

TrackRef requireTrackRef(const Json &object, std::string_view key)
{
    return TrackRef::fromMap(json::requireObjectField(object, key));
}

Json newObject(std::size_t keyCount)
{
    Json object = Json::object();
    // This needs an object_t with reserve, which the std::map of a plain nlohmann::json does not
    // have.
    object.get_ref<Json::object_t &>().reserve(keyCount);
    return object;
}

void put(Json &object, std::string_view key, Json value)
{
    json::appendNew(object, std::string(key), std::move(value));
}

} // namespace tavrel::element_json
