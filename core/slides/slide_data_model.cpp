#include "core/slides/slide_data_model.h"

#include "core/models/get_uid.h"
#include "core/models/record_json.h"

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

SlideDataModel SlideDataModel::fromMap(const Json &map, std::vector<ReassignedSlideUid> *reassigned)
{
    json::requireObject(map, "the slide data");
    SlideDataModel data;
    const Json &slidesMap = json::requireObjectField(map, "slides");
    if (!slidesMap.empty())
        data.slides.reserve(slidesMap.size());
    std::unordered_set<std::string> uids;
    uids.reserve(slidesMap.size());
    for (const auto &item : slidesMap.items()) {
        // Named, not structured bindings: clang 14 cannot capture those in the lambdas below.
        const std::string &key = item.key();
        const Json &value = item.value();
        SlideModel slide =
            recordjson::withContext([&key] { return "In slide \"" + json::printable(key) + "\""; },
                                    [&value] {
                                        json::requireObject(value, "the slide");
                                        return SlideModel::fromMap(value);
                                    });
        std::string slideKey = key;
        // The writer keys slides by uid, so a shared uid would cost a slide, or every save.
        if (!uids.insert(slide.uid).second) {
            std::string fresh = getUid();
            if (slideKey == slide.uid)
                slideKey = fresh;
            if (reassigned)
                reassigned->push_back({slideKey, slide.uid, fresh});
            slide.uid = fresh;
            uids.insert(std::move(fresh));
        }
        data.slides.insert(std::move(slideKey), std::move(slide));
    }
    data.slideOrientation = parseSlideOrientation(json::optText(map, "slideOrientation"));
    return data;
}

} // namespace tavrel
