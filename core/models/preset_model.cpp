/*
 * Converts presets to and from JSON, takes a track or an artist out of their cast changes, and
 * holds the built-in preset and the tag colours. Both prune functions run through prunePresets and
 * differ only in the CastChangeModel call they pass to it. They return a new map and leave the
 * given one as it was; the two maps may share records, so a preset is copied before it is changed.
 */
#include "core/models/preset_model.h"

#include "core/models/record_json.h"

namespace tavrel {
namespace {

// An equal cast change after prune is what marks a preset as untouched. The new key is the
// record's uid, not the old key: a preset with uid "b" held under "a" comes out under "b".
template <class Prune> PresetMap prunePresets(const PresetMap &presets, Prune prune)
{
    PresetMap next;
    next.reserve(presets.size());
    for (const auto &entry : presets) {
        CastChangeModel castChange = prune(entry.value->castChange);
        // A preset the removal does not touch is shared, not copied.
        if (castChange == entry.value->castChange) {
            next.insertPtr(entry.value->uid, entry.value);
            continue;
        }
        auto preset = std::make_shared<PresetModel>(*entry.value);
        preset->castChange = std::move(castChange);
        // The uid is copied out first because the order in which arguments are evaluated is not
        // fixed: the pointer could be moved from before preset->uid is read.
        const std::string uid = preset->uid;
        next.insertPtr(uid, std::move(preset));
    }
    return next;
}

} // namespace

const PresetModel &PresetModel::builtIn()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const PresetModel preset{std::string(kBuiltInPresetUid), "Default", "", {}, false, -1};
    return preset;
}

const std::vector<ColorModel> &PresetModel::colorTags()
{
    // Presets store a position in this list, so reordering it would recolour stored presets.
    // Position 3, for example, is the red accent.
    static const std::vector<ColorModel> tags{
        {255, 0, 0, 0},       // black
        {255, 158, 158, 158}, // grey
        {255, 255, 255, 255}, // white
        {255, 255, 82, 82},   // red accent
        {255, 68, 138, 255},  // blue accent
        {255, 238, 255, 65},  // lime accent
        {255, 255, 64, 129},  // pink accent
        {255, 105, 240, 174}, // green accent
        {255, 255, 215, 64},  // amber accent
        {255, 83, 109, 254},  // indigo accent
        {255, 255, 171, 64},  // orange accent
        {255, 224, 64, 251},  // purple accent
        {255, 255, 255, 0},   // yellow accent
    };
    return tags;
}

Json PresetModel::toMap() const
{
    // The room matches the six appends below. appendNew does not search for an existing key, so
    // each key may be appended only once.
    Json map = json::objectWithRoom(6);
    json::appendNew(map, "uid", uid);
    json::appendNew(map, "name", name);
    json::appendNew(map, "details", details);
    json::appendNew(map, "castChange", castChange.toMap());
    json::appendNew(map, "createdOnRemote", createdOnRemote);
    json::appendNew(map, "colorTagIndex", colorTagIndex);
    return map;
}

std::string PresetModel::toJson() const
{
    return json::dump(toMap());
}

PresetModel PresetModel::fromMap(const Json &map)
{
    json::requireObject(map, "a preset");
    PresetModel preset;
    preset.uid = json::readText(map, "uid", "");
    preset.name = json::readText(map, "name", "");
    preset.details = json::readText(map, "details", "");
    preset.castChange = recordjson::withContext(
        [] { return "In \"castChange\""; },
        [&] { return CastChangeModel::fromMap(json::optObject(map, "castChange")); });
    preset.createdOnRemote = json::readBool(map, "createdOnRemote", false);
    // 2.9 is read as 2. The range is not checked here: 99 is kept, and fetchPresetColorTag then
    // gives no colour for it.
    preset.colorTagIndex = recordjson::readTruncatedInt(map, "colorTagIndex", -1);
    return preset;
}

PresetMap pruneTrackFromPresets(const TrackRef &track, const PresetMap &presets)
{
    return prunePresets(presets, [&track](const CastChangeModel &castChange) {
        return castChange.withRemovedAssignment(track);
    });
}

PresetMap pruneActorFromPresets(const ActorRef &actor, const PresetMap &presets)
{
    return prunePresets(presets, [&actor](const CastChangeModel &castChange) {
        return castChange.withPrunedActor(actor);
    });
}

std::optional<ColorModel> fetchPresetColorTag(std::int64_t index)
{
    const auto &tags = PresetModel::colorTags();
    // The sign is tested before the cast to size_t, which would turn -1 into a huge position.
    if (index < 0 || index >= static_cast<std::int64_t>(tags.size()))
        return std::nullopt;
    return tags[static_cast<std::size_t>(index)];
}

} // namespace tavrel
