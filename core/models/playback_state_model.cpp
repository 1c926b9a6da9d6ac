/*
 * Reads a playback device's state from JSON and writes single slide entries back.
 * PlaybackStateModel::fromMap fills one state key by key and hands the cast change and each slide
 * entry to their own fromMap inside withContext, so that a read error tells where in the document
 * it arose. Slide entries convert both ways, while the state as a whole is only read.
 */
#include "core/models/playback_state_model.h"

#include "core/models/preset_model.h"
#include "core/models/record_json.h"

namespace tavrel {

Json SlideMetadataModel::toMap() const
{
    Json map = Json::object();
    map["slideId"] = slideId;
    map["slideName"] = slideName;
    map["index"] = index;
    return map;
}

std::string SlideMetadataModel::toJson() const
{
    return json::dump(toMap());
}

SlideMetadataModel SlideMetadataModel::fromMap(const Json &map)
{
    json::requireObject(map, "a slide metadata");
    // The values are matched to the fields by position; a swap of the two texts would still
    // compile.
    return SlideMetadataModel{json::readText(map, "slideId", ""),
                              json::readText(map, "slideName", ""),
                              recordjson::readTruncatedInt(map, "index", 0)};
}

std::string SlideMetadataModel::toString() const
{
    return "SlideMetadataModel(slideId: " + slideId + ", slideName: " + slideName + ")";
}

PlaybackStateModel PlaybackStateModel::defaultState()
{
    PlaybackStateModel state;
    state.currentPresetId = std::string(kBuiltInPresetUid);
    return state;
}

PlaybackStateModel PlaybackStateModel::fromMap(const Json &map)
{
    json::requireObject(map, "the playback state");
    PlaybackStateModel state;
    // A missing id stays empty here; the built-in preset is filled in by defaultState alone.
    state.currentPresetId = json::readText(map, "currentPresetId", "");
    if (const Json *ids = json::optArray(map, "combinedPresetIds")) {
        state.combinedPresetIds.reserve(ids->size());
        for (const Json &id : *ids)
            state.combinedPresetIds.push_back(
                json::textValue(id, "an entry of \"combinedPresetIds\""));
    }
    // The lookup happens inside the read function, so a value of the wrong shape gets the context
    // prefix too.
    state.activeCastChange = recordjson::withContext(
        [] { return "In \"activeCastChange\""; },
        [&] { return CastChangeModel::fromMap(json::optObject(map, "activeCastChange")); });
    // A repeated id keeps its first place: ["a", 5, "b", "a"] gives a, b.
    if (const Json *ids = json::optArray(map, "disabledSlideIds")) {
        for (const Json &id : *ids) {
            if (id.is_string())
                state.disabledSlideIds.insert(id.get<std::string>());
        }
    }
    if (const Json *slides = json::optArray(map, "slidesMetadata")) {
        state.slidesMetadata.reserve(slides->size());
        for (std::size_t i = 0; i < slides->size(); ++i) {
            // Positions count from 0, so an error in the third slide reads: In "slidesMetadata"
            // entry 2.
            state.slidesMetadata.push_back(recordjson::withContext(
                [i] { return "In \"slidesMetadata\" entry " + std::to_string(i); },
                [&] { return SlideMetadataModel::fromMap((*slides)[i]); }));
        }
    }
    return state;
}

} // namespace tavrel
