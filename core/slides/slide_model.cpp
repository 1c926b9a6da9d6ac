/*
 * Turns one slide into a JSON object and back. The background ref, the colour and the elements are
 * converted by their own functions, and the elements travel as an object keyed by path. Reading
 * starts from a default slide and fills in the same fields that writing puts out, so a field added
 * to one direction needs its counterpart in the other.
 */
#include "core/slides/slide_model.h"

#include "core/models/record_json.h"

#include <nlohmann/json.hpp>

namespace tavrel {
namespace {

void put(Json &object, const char *key, Json value)
{
    json::appendNew(object, key, std::move(value));
}

} // namespace

Json SlideModel::toMap() const
{
    Json map = Json::object();
    // Nine is the number of put calls below, "elements" included.
    map.get_ref<Json::object_t &>().reserve(9);
    put(map, "uid", uid);
    put(map, "index", index);
    put(map, "name", name);
    put(map, "backgroundRef", backgroundRef.toMap());
    put(map, "backgroundFileName", backgroundFileName);
    put(map, "backgroundColor", colorToJson(backgroundColor));
    put(map, "usePreviousBackground", usePreviousBackground);
    put(map, "holdTime", json::real(holdTime, "holdTime"));
    Json elementsMap = Json::object();
    elementsMap.get_ref<Json::object_t &>().reserve(elements.size());
    // Keys of an ElementMap are distinct paths, so none repeats.
    for (const auto &entry : elements)
        json::appendNew(elementsMap, entry.key.path(), entry.value->toMap());
    put(map, "elements", std::move(elementsMap));
    return map;
}

SlideModel SlideModel::fromMap(const Json &map)
{
    json::requireObject(map, "a slide");
    SlideModel slide;
    slide.uid = json::readText(map, "uid", "");
    slide.index = json::readInt(map, "index", 0);
    slide.name = json::readText(map, "name", "");
    slide.backgroundRef = ImageRef::fromMap(json::optObject(map, "backgroundRef"));
    slide.backgroundFileName = json::readText(map, "backgroundFileName", "");
    slide.backgroundColor = colorFromJson(json::optObject(map, "backgroundColor"));
    slide.usePreviousBackground = json::readBool(map, "usePreviousBackground", false);
    slide.holdTime = json::readReal(map, "holdTime", 1.0);
    const Json *elementsMap = json::optObject(map, "elements");
    // An absent and an empty "elements" both leave the default empty map untouched.
    if (elementsMap && !elementsMap->empty()) {
        slide.elements.reserve(elementsMap->size());
        for (const auto &item : elementsMap->items()) {
            // Named, not structured bindings: clang 14 cannot capture those.
            const std::string &key = item.key();
            const Json &value = item.value();
            // The key is parsed inside the wrapper as well, so a malformed path is handled in the
            // same element context as a bad value.
            recordjson::withElementContext(key, [&] {
                json::requireObject(value, "the element");
                slide.elements.insert(ElementRef::fromString(key),
                                      LayoutElementModel::fromMap(value));
            });
        }
    }
    return slide;
}

} // namespace tavrel
