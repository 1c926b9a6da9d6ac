#include "core/slides/slide_data_model.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <unordered_set>

namespace tavrel {

Json SlideDataModel::toMap() const
{
    Json slidesMap = Json::object();
    slidesMap.get_ref<Json::object_t &>().reserve(slides.size());
    std::unordered_set<std::string_view> written;
    written.reserve(slides.size());
    for (const auto &entry : slides) {
        const SlideModel &slide = *entry.value;
        if (!written.insert(slide.uid).second)
            throw JsonWriteError("Two slides share the uid \"" + slide.uid + "\"");
        json::appendNew(slidesMap, slide.uid, slide.toMap());
    }
    Json map = Json::object();
    json::appendNew(map, "slides", std::move(slidesMap));
    json::appendNew(map, "slideOrientation", convertSlideOrientation(slideOrientation));
    return map;
}

SlideDataModel SlideDataModel::fromMap(const Json &map)
{
    json::requireObject(map, "the slide data");
    SlideDataModel data;
    const Json &slidesMap = json::requireObjectField(map, "slides");
    if (!slidesMap.empty())
        data.slides.reserve(slidesMap.size());
    for (const auto &[key, value] : slidesMap.items()) {
        json::requireObject(value, "the slide \"" + key + "\"");
        data.slides.insert(key, SlideModel::fromMap(value));
    }
    data.slideOrientation = parseSlideOrientation(json::optText(map, "slideOrientation"));
    return data;
}

} // namespace tavrel
