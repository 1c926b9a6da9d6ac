/*
 * Converts the cast side of a show to and from JSON. fromMap looks up its top-level fields first,
 * then fills a new model through readMembers for the maps and readEntries for the lists; both wrap
 * each record in withContext, so an error names the member or entry it came from. toMap goes the
 * other way through writeKeyedByOwnId and writeEntries. A record held under a key other than its
 * own id therefore comes back under that id after being written and read again.
 */
#include "core/models/show_data_model.h"

#include "core/models/record_json.h"

namespace tavrel {
namespace {

// The key comes from the document and may hold any text, so it passes through printable; the map
// name is a literal of the caller.
std::string memberContext(std::string_view map, const std::string &key)
{
    return "In \"" + std::string(map) + "\" member \"" + json::printable(key) + "\"";
}

std::string elementContext(std::string_view list, std::size_t index)
{
    return "In \"" + std::string(list) + "\" entry " + std::to_string(index);
}

// Reads each member of a JSON object in document order into map through read(key, value).
template <class Map, class Read>
Map readMembers(const Json &object, std::string_view name, Read read)
{
    // Filled through read, which gets it by reference and chooses how a member becomes a key and a
    // record. When a member fails, the exception leaves the function and the partly filled map is
    // dropped.
    Map map;
    map.reserve(object.size());
    for (const auto &member : object.items()) {
        // Named locals, not structured bindings: clang 14 cannot capture those.
        const std::string &key = member.key();
        const Json &value = member.value();
        recordjson::withContext([&] { return memberContext(name, key); },
                                [&] { read(map, key, value); });
    }
    return map;
}

template <class Entry> std::vector<Entry> readEntries(const Json *array, std::string_view name)
{
    std::vector<Entry> entries;
    // A null array stands for a list the document does not have, which reads as empty.
    if (!array)
        return entries;
    entries.reserve(array->size());
    for (std::size_t i = 0; i < array->size(); ++i) {
        entries.push_back(recordjson::withContext([&] { return elementContext(name, i); },
                                                  [&] { return Entry::fromMap((*array)[i]); }));
    }
    return entries;
}

template <class Entry> Json writeEntries(const std::vector<Entry> &entries)
{
    Json array = Json::array();
    array.get_ref<Json::array_t &>().reserve(entries.size());
    for (const Entry &entry : entries)
        array.push_back(entry.toMap());
    return array;
}

// The keyText function for maps whose key is already the id text. It hands back the reference it
// was given, so comparing keys with ids copies no string.
const std::string &sameText(const std::string &text)
{
    return text;
}

} // namespace

ShowDataModel ShowDataModel::fromMap(const Json &map)
{
    json::requireObject(map, "the show data");
    // These lookups come before any record is read, so a show without "presets" fails before its
    // tracks are converted. The references and pointers lead into map; nothing is copied.
    const Json &tracks = json::requireObjectField(map, "tracks");
    const Json &trackRefsByName = json::requireObjectField(map, "trackRefsByName");
    const Json &actors = json::requireObjectField(map, "actors");
    const Json &presets = json::requireObjectField(map, "presets");
    const Json *actorIndex = json::optArray(map, "actorIndex");
    const Json *trackIndex = json::optArray(map, "trackIndex");
    const Json *subtitleFields = json::optObject(map, "subtitleFields");

    ShowDataModel show;
    // The map type appears only in the result of readMembers and cannot be deduced, so it is
    // named; decltype keeps it in step with the field.
    show.tracks = readMembers<decltype(show.tracks)>(
        tracks, "tracks", [](auto &out, const std::string &key, const Json &value) {
            // The key is made from the member name alone and is not compared with the ref inside
            // the record. A track with uid "b" under the member "a" is held under "a" until toMap
            // writes it as "b".
            out.insert(TrackRef::fromJsonKey(key), TrackModel::fromMap(value));
        });
    show.trackRefsByName = readMembers<decltype(show.trackRefsByName)>(
        trackRefsByName, "trackRefsByName",
        [](auto &out, const std::string &key, const Json &value) {
            // The member name is the title and the value a plain uid text. Whether tracks holds
            // that uid is not checked.
            out.insert(key, TrackRef::fromJsonKey(json::textValue(value, "a track uid")));
        });
    show.actors = readMembers<decltype(show.actors)>(
        actors, "actors", [](auto &out, const std::string &key, const Json &value) {
            out.insert(ActorRef::fromJsonKey(key), ActorModel::fromMap(value));
        });
    show.presets = readMembers<PresetMap>(presets, "presets",
                                          [](auto &out, const std::string &key, const Json &value) {
                                              out.insert(key, PresetModel::fromMap(value));
                                          });
    show.actorIndex = readEntries<ActorIndexBase>(actorIndex, "actorIndex");
    show.trackIndex = readEntries<TrackIndexBase>(trackIndex, "trackIndex");
    if (subtitleFields) {
        show.subtitleFields = readMembers<decltype(show.subtitleFields)>(
            *subtitleFields, "subtitleFields",
            [](auto &out, const std::string &key, const Json &value) {
                out.insert(key, SubtitleFieldModel::fromMap(value));
            });
    }
    return show;
}

Json ShowDataModel::toMap() const
{
    Json map = json::objectWithRoom(7);
    // The lambdas spell out their reference return type because a deduced one would copy the uid
    // for every entry.
    json::appendNew(
        map, "tracks",
        recordjson::writeKeyedByOwnId(
            tracks, [](const TrackRef &key) -> const std::string & { return key.uid; },
            [](const TrackModel &track) -> const std::string & { return track.ref.uid; },
            [](const TrackModel &track) { return track.toMap(); }));
    // The values here are refs, not records with an id of their own, so the titles stay the keys.
    // They are distinct as keys of the map, which appendNew relies on.
    Json names = Json::object();
    names.get_ref<Json::object_t &>().reserve(trackRefsByName.size());
    for (const auto &entry : trackRefsByName)
        json::appendNew(names, entry.key, entry.value->uid);
    json::appendNew(map, "trackRefsByName", std::move(names));
    json::appendNew(
        map, "actors",
        recordjson::writeKeyedByOwnId(
            actors, [](const ActorRef &key) -> const std::string & { return key.uid; },
            [](const ActorModel &actor) -> const std::string & { return actor.ref.uid; },
            [](const ActorModel &actor) { return actor.toMap(); }));
    // If the keys "p1" and "p2" both hold a preset with uid "p1", the keys no longer match the ids
    // and one member "p1" is written: the second preset's content at the first one's place.
    json::appendNew(map, "presets",
                    recordjson::writeKeyedByOwnId(
                        presets, sameText,
                        [](const PresetModel &preset) -> const std::string & { return preset.uid; },
                        [](const PresetModel &preset) { return preset.toMap(); }));
    json::appendNew(map, "actorIndex", writeEntries(actorIndex));
    json::appendNew(map, "trackIndex", writeEntries(trackIndex));
    // Written even when there are no fields, as an empty object, although fromMap also accepts a
    // show without this key.
    json::appendNew(
        map, "subtitleFields",
        recordjson::writeKeyedByOwnId(
            subtitleFields, sameText,
            [](const SubtitleFieldModel &field) -> const std::string & { return field.uid; },
            [](const SubtitleFieldModel &field) { return field.toMap(); }));
    return map;
}

} // namespace tavrel
