/*
 * Converts the deck to and from its JSON document. Writing goes two ways, as a tree or as text put
 * together slide by slide; both key each slide by its own uid and run the same duplicate check
 * before adding it. Reading walks the members of "slides" in document order and gives a slide a
 * fresh uid when an earlier one already holds its uid, so that a deck just read can pass the
 * duplicate check when it is written again.
 */
#include "core/slides/slide_data_model.h"

#include "core/models/get_uid.h"
#include "core/models/record_json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace tavrel {

namespace {

// The set holds views into the slides' own uid strings, so the slides must stay alive and
// unchanged while it is in use.
void refuseSharedUid(std::unordered_set<std::string_view> &written, const SlideModel &slide)
{
    if (!written.insert(slide.uid).second)
        throw JsonWriteError("Two slides share the uid \"" + slide.uid + "\"");
}

} // namespace

Json SlideDataModel::toMap() const
{
    Json slidesMap = Json::object();
    slidesMap.get_ref<Json::object_t &>().reserve(slides.size());
    std::unordered_set<std::string_view> written;
    written.reserve(slides.size());
    for (const auto &entry : slides) {
        const SlideModel &slide = *entry.value;
        refuseSharedUid(written, slide);
        json::appendNew(slidesMap, slide.uid, slide.toMap());
    }
    Json map = Json::object();
    json::appendNew(map, "slides", std::move(slidesMap));
    json::appendNew(map, "slideOrientation", convertSlideOrientation(slideOrientation));
    return map;
}

std::string SlideDataModel::toText() const
{
    // The literal pieces repeat the member order of toMap() by hand, so a member added there must
    // be added here at the same place.
    std::string text = "{\"slides\":{";
    std::unordered_set<std::string_view> written;
    written.reserve(slides.size());
    std::size_t done = 0;
    for (const auto &entry : slides) {
        const SlideModel &slide = *entry.value;
        refuseSharedUid(written, slide);
        const std::string key = json::dump(Json(slide.uid));
        const std::string body = json::dump(slide.toMap());
        // The 2 covers the comma and the colon. With 99 slides and 1000 bytes after the first, the
        // estimate is 1000 / 1 * 100 = 100000 bytes, one slide's worth of slack.
        const std::size_t after = text.size() + key.size() + body.size() + 2;
        // Room for the rest at the mean size so far, so the text is not copied at every doubling.
        if (after > text.capacity())
            text.reserve(std::max(2 * text.capacity(), after / (done + 1) * (slides.size() + 1)));
        if (done++ > 0)
            text += ',';
        text += key;
        text += ':';
        text += body;
    }
    text += "},\"slideOrientation\":";
    text += json::dump(Json(convertSlideOrientation(slideOrientation)));
    text += '}';
    return text;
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
            // A slide under key "b" with the shared uid "a" keeps "b"; one keyed "a" moves to the
            // fresh uid. The key test and the report both need the old uid, so slide.uid is
            // overwritten after them.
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
