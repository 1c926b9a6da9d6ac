/*
 * Tests how ShowDataModel is read from and written to JSON. Most tests either take the model built
 * by sampleShow through toMap, dump, parseDocument and fromMap, or feed short hand-written
 * documents to fromMap and look at the result or the error. They hold the reader and writer to
 * stable key order, a fixed split between required and optional keys, errors that name the faulty
 * member, and records written under their own ids.
 */
#include "core/models/copy_with.h"
#include "core/models/show_data_model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tavrel;

namespace {

Json showDoc(const char *text)
{
    return Json::parse(text);
}

// A show with every kind of record, its maps in an order that is not sorted.
ShowDataModel sampleShow()
{
    // Each map key repeats the id inside its record. toMap writes records under their own ids, so
    // a sample with differing keys would come back with other keys and fail the round trip.
    ShowDataModel show;
    show.tracks.insert(TrackRef{"t2"}, TrackModel{TrackRef{"t2"}, "Glinda", "GLINDA"});
    show.tracks.insert(TrackRef{"t1"}, TrackModel{TrackRef{"t1"}, "Elphaba", "ELPHABA"});
    show.trackRefsByName.insert("GLINDA", TrackRef{"t2"});
    show.trackRefsByName.insert("ELPHABA", TrackRef{"t1"});
    ActorModel ann{ActorRef{"a9"}, "Ann", ImageRef{"h1", ".jpg"}, {}};
    ann.subtitleValues.insert("f2", "u/s Glinda");
    ann.subtitleValues.insert("f1", "Debut");
    show.actors.insert(ann.ref, ann);
    show.actors.insert(ActorRef{"a1"}, ActorModel{ActorRef{"a1"}, "Bea", {}, {}});
    show.presets.insert(std::string(kBuiltInPresetUid), PresetModel::builtIn());
    // This preset gives t2 to a1 and cuts t1, so the round trip covers both an ordinary actor and
    // the special cut reference.
    show.presets.insert("p1",
                        PresetModel{"p1", "Ann off", "",
                                    CastChangeModel::empty()
                                        .withUpdatedAssignment(TrackRef{"t2"}, ActorRef{"a1"})
                                        .withUpdatedAssignment(TrackRef{"t1"}, ActorRef::cut()),
                                    false, 5});
    show.actorIndex = {ActorIndexDivider{"d1", "Leads"}, ActorIndex{ActorRef{"a9"}},
                       ActorIndex{ActorRef{"a1"}}};
    show.trackIndex = {TrackIndex{TrackRef{"t1"}}, TrackIndexDivider{"d2", "Ensemble"},
                       TrackIndex{TrackRef{"t2"}}};
    show.subtitleFields.insert("f2", SubtitleFieldModel{"f2", "Understudy"});
    show.subtitleFields.insert("f1", SubtitleFieldModel{"f1", "Notes"});
    return show;
}

// Lists the member names in document order, which Json keeps, so callers can compare order as well
// as content.
std::vector<std::string> objectKeys(const Json &object)
{
    std::vector<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.push_back(key);
    return keys;
}

} // namespace

TEST(ShowDataModel, RoundTripKeepsRecordsAndOrders)
{
    const ShowDataModel show = sampleShow();
    // The model goes through text and not just through a Json value, so the parser's handling of
    // order is covered too.
    const std::string text = json::dump(show.toMap());
    const ShowDataModel read = ShowDataModel::fromMap(json::parseDocument(text));
    EXPECT_EQ(read, show);
    // The key lists are also compared one by one, so that a failure names the map whose order was
    // lost, down to the maps nested in an actor and in a preset.
    EXPECT_EQ(read.tracks.keys(), (std::vector<TrackRef>{TrackRef{"t2"}, TrackRef{"t1"}}));
    EXPECT_EQ(read.actors.keys(), (std::vector<ActorRef>{ActorRef{"a9"}, ActorRef{"a1"}}));
    EXPECT_EQ(read.presets.keys(), (std::vector<std::string>{"DEFAULT-BUILT-IN-PRESET", "p1"}));
    EXPECT_EQ(read.actors.at(ActorRef{"a9"}).subtitleValues.keys(),
              (std::vector<std::string>{"f2", "f1"}));
    EXPECT_EQ(read.presets.at("p1").castChange.assignments.keys(),
              (std::vector<TrackRef>{TrackRef{"t2"}, TrackRef{"t1"}}));
    EXPECT_EQ(read.subtitleFields.keys(), (std::vector<std::string>{"f2", "f1"}));
    // Written again, the text is the same.
    EXPECT_EQ(json::dump(read.toMap()), text);
}

TEST(ShowDataModel, WritesKeysInTheirOrderAsCompactJson)
{
    const Json map = sampleShow().toMap();
    EXPECT_EQ(objectKeys(map),
              (std::vector<std::string>{"tracks", "trackRefsByName", "actors", "presets",
                                        "actorIndex", "trackIndex", "subtitleFields"}));
    // The type tells the two kinds of index entry apart: a track entry nests its uid under ref,
    // while a divider carries uid and title directly.
    EXPECT_EQ(
        json::dump(map["trackIndex"]),
        R"([{"type":"track","ref":{"uid":"t1"}},{"type":"divider","uid":"d2","title":"Ensemble"},)"
        R"({"type":"track","ref":{"uid":"t2"}}])");
    // The name lookup stores a bare uid string, not the nested ref object that the index entries
    // use.
    EXPECT_EQ(json::dump(map["trackRefsByName"]), R"({"GLINDA":"t2","ELPHABA":"t1"})");
    const std::string empty = json::dump(ShowDataModel{}.toMap());
    EXPECT_EQ(empty, R"({"tracks":{},"trackRefsByName":{},"actors":{},"presets":{},)"
                     R"("actorIndex":[],"trackIndex":[],"subtitleFields":{}})");
}

TEST(ShowDataModel, OptionalAndRequiredKeys)
{
    // Only the four required maps are given. The two index lists and the subtitle fields then come
    // out empty, and an explicit null for them is accepted as well.
    const ShowDataModel show = ShowDataModel::fromMap(
        showDoc(R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {}})"));
    EXPECT_TRUE(show.actorIndex.empty());
    EXPECT_TRUE(show.trackIndex.empty());
    EXPECT_TRUE(show.subtitleFields.empty());
    EXPECT_NO_THROW(ShowDataModel::fromMap(showDoc(
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {}, "actorIndex": null,)"
        R"( "trackIndex": null, "subtitleFields": null})")));

    // The first four documents each lack one required key. The next gives null for a required key,
    // which is refused although the optional ones allow it. The rest have a value of the wrong
    // kind: an array for an object, an object or a string for a list, and an array as the whole
    // document.
    const char *failures[] = {
        R"({"trackRefsByName": {}, "actors": {}, "presets": {}})",
        R"({"tracks": {}, "actors": {}, "presets": {}})",
        R"({"tracks": {}, "trackRefsByName": {}, "presets": {}})",
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}})",
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": null})",
        R"({"tracks": [], "trackRefsByName": {}, "actors": {}, "presets": {}})",
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {}, "actorIndex": {}})",
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {}, "trackIndex": "x"})",
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {},)"
        R"( "subtitleFields": []})",
        R"([])",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ShowDataModel::fromMap(showDoc(text)), JsonReadError);
    }
}

TEST(ShowDataModel, NestedFailuresFailTheDocumentAndSayWhere)
{
    // where is the part of the error message that must point at the faulty member or list entry.
    struct Case
    {
        const char *json;
        const char *where;
    };
    // The faults lie one or more levels below the named member, and the message must still name
    // that outer member. List entries count from zero: in actorIndex the first entry reads without
    // a ref, so the number 5 is reported as entry 1. In trackIndex an entry without a ref is
    // itself the fault.
    const Case cases[] = {
        {R"({"tracks": {"t1": {"ref": {"uid": "t1"}, "internalTitle": "A"}},)"
         R"( "trackRefsByName": {}, "actors": {}, "presets": {}})",
         "\"tracks\" member \"t1\""},
        {R"({"tracks": {"t1": 3}, "trackRefsByName": {}, "actors": {}, "presets": {}})",
         "\"tracks\" member \"t1\""},
        {R"({"tracks": {}, "trackRefsByName": {"A": 1}, "actors": {}, "presets": {}})",
         "\"trackRefsByName\" member \"A\""},
        {R"({"tracks": {}, "trackRefsByName": {}, "actors": {"a1": {"subtitleValues": {"f": 2}}},)"
         R"( "presets": {}})",
         "\"actors\" member \"a1\""},
        {R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {"p": {"castChange":)"
         R"( {"assignments": {"t": 4}}}}})",
         "\"presets\" member \"p\""},
        {R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {},)"
         R"( "actorIndex": [{"type": "actor"}, 5]})",
         "\"actorIndex\" entry 1"},
        {R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {},)"
         R"( "trackIndex": [{"type": "track"}]})",
         "\"trackIndex\" entry 0"},
        {R"({"tracks": {}, "trackRefsByName": {}, "actors": {}, "presets": {},)"
         R"( "subtitleFields": {"f": {"fieldName": 1}}})",
         "\"subtitleFields\" member \"f\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The exception is caught by hand because its message is checked; ADD_FAILURE covers the
        // case where nothing is thrown.
        try {
            ShowDataModel::fromMap(showDoc(c.json));
            ADD_FAILURE() << "read a faulty document";
        } catch (const JsonReadError &e) {
            EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
        }
    }
}

TEST(ShowDataModel, SpecialArtistKeysMapOntoTheSharedRefs)
{
    // The key "CUT" must become a reference equal to ActorRef::cut(), or a lookup with the shared
    // reference would miss the actor.
    const ShowDataModel show = ShowDataModel::fromMap(showDoc(
        R"({"tracks": {}, "trackRefsByName": {}, "actors": {"CUT": {"ref": {"uid": "CUT"}}},)"
        R"( "presets": {}})"));
    EXPECT_TRUE(show.actors.contains(ActorRef::cut()));
    EXPECT_TRUE(show.actors.keyAt(0).isCut());
}

TEST(ShowDataModel, WritesRecordsUnderTheirOwnIds)
{
    // Four of the keys, old, x, y and z, differ from the id inside their record; t2 and p2 match
    // and serve as a control.
    const ShowDataModel show = ShowDataModel::fromMap(
        showDoc(R"({"tracks": {"old": {"ref": {"uid": "t1"}, "title": "A", "internalTitle": "A"},)"
                R"(            "t2": {"ref": {"uid": "t2"}, "title": "B", "internalTitle": "B"}},)"
                R"( "trackRefsByName": {"A": "t1", "B": "t2"},)"
                R"( "actors": {"x": {"ref": {"uid": "a1"}, "name": "Ann"}},)"
                R"( "presets": {"y": {"uid": "p1", "name": "One"}, "p2": {"uid": "p2"}},)"
                R"( "subtitleFields": {"z": {"uid": "f1", "fieldName": "Notes"}}})"));
    // The read keys stay as they were until written.
    EXPECT_TRUE(show.tracks.contains(TrackRef{"old"}));
    // Writing moves each record to its own id, so "old" becomes "t1" and "y" becomes "p1", with
    // the order of the records unchanged.
    const Json written = show.toMap();
    EXPECT_EQ(objectKeys(written["tracks"]), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(objectKeys(written["actors"]), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(objectKeys(written["presets"]), (std::vector<std::string>{"p1", "p2"}));
    EXPECT_EQ(objectKeys(written["subtitleFields"]), (std::vector<std::string>{"f1"}));

    // After one write and read the keys agree with the records, and a lookup by id finds them.
    const ShowDataModel again = ShowDataModel::fromMap(written);
    EXPECT_EQ(again.tracks.at(TrackRef{"t1"}).title, "A");
    EXPECT_EQ(again.presets.at("p1").name, "One");
}

TEST(ShowDataModel, TwoRecordsClaimingOneIdWriteValidJson)
{
    // Hand-edited or damaged: two members whose records carry the same ref. A JSON object cannot
    // hold a key twice, so the later record takes the earlier one's place.
    const ShowDataModel show = ShowDataModel::fromMap(showDoc(
        R"({"tracks": {"t1": {"ref": {"uid": "t1"}, "title": "First", "internalTitle": "A"},)"
        R"(            "t2": {"ref": {"uid": "t2"}, "title": "Two", "internalTitle": "B"},)"
        R"(            "copy": {"ref": {"uid": "t1"}, "title": "Second", "internalTitle": "C"}},)"
        R"( "trackRefsByName": {}, "actors": {}, "presets": {}})"));
    // Three records give two members. "copy" stands last in the document, but its id t1 was
    // already written first, so its content appears ahead of t2.
    const std::string text = json::dump(show.toMap()["tracks"]);
    EXPECT_EQ(text, R"({"t1":{"ref":{"uid":"t1"},"title":"Second","internalTitle":"C"},)"
                    R"("t2":{"ref":{"uid":"t2"},"title":"Two","internalTitle":"B"}})");
}

TEST(ShowDataModel, CopyWithReplacesOnlyTheLists)
{
    const ShowDataModel show = sampleShow();
    // The function edits a new model and show keeps its three actor entries. The storage checks
    // below prove that the untouched maps are shared between the two models and not duplicated.
    const ShowDataModel rebuilt = copyWith(show, [](ShowDataModel &s) {
        s.actorIndex = {ActorIndex{ActorRef{"a1"}}, ActorIndex{ActorRef{"a9"}}};
        s.trackIndex = {};
    });
    EXPECT_EQ(rebuilt.actorIndex.size(), 2u);
    EXPECT_TRUE(rebuilt.trackIndex.empty());
    EXPECT_TRUE(rebuilt.tracks.sharesStorageWith(show.tracks));
    EXPECT_TRUE(rebuilt.actors.sharesStorageWith(show.actors));
    EXPECT_EQ(show.actorIndex.size(), 3u);
}

TEST(ShowDataModel, WriteRefusesTextThatIsNotUtf8)
{
    ShowDataModel show;
    // The byte 0xff cannot occur in UTF-8. The space after the escape matters, because a hex digit
    // there would be read as part of it.
    show.subtitleFields.insert("f", SubtitleFieldModel{"f", "bad \xff text"});
    EXPECT_THROW(json::dump(show.toMap()), JsonWriteError);
}
