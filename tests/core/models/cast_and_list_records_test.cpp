/*
 * Checks how the show's small records are read from JSON, written back and turned into list rows.
 * Refs are tested first, since the track and actor records and the list entries are built on them,
 * then the records themselves, then the entries that mix refs with dividers. Reading is lenient
 * for actors, where missing parts become blank or empty, and strict for tracks, where a missing
 * key fails; a wrong type fails in both with JsonReadError. The last tests join entries with a map
 * of records into view rows, where the entries decide the order and number of rows.
 */
#include "core/models/actor_index.h"
#include "core/models/actor_model.h"
#include "core/models/copy_with.h"
#include "core/models/identities.h"
#include "core/models/subtitle_field_model.h"
#include "core/models/track_index.h"
#include "core/models/track_model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <concepts>
#include <unordered_map>

using namespace tavrel;

namespace {

// The text must be valid JSON even in the failure tables, so that the error under test comes from
// fromMap and not from the parser.
Json recordsDoc(const char *text)
{
    return Json::parse(text);
}

} // namespace

// An absent uid, a null uid, JSON null and a null pointer all read as the blank ref, whose uid is
// the empty string. The pointer parameter lets a caller pass on a key that was not found. The
// words CUT and UNASSIGNED give refs equal to the shared ones.
TEST(RefJson, ActorRefReadsSpecialUidsAsTheSharedRefs)
{
    struct Case
    {
        const char *json;
        std::string uid;
    };
    const Case cases[] = {
        {R"({"uid": "CUT"})", "CUT"},
        {R"({"uid": "UNASSIGNED"})", "UNASSIGNED"},
        {R"({"uid": ""})", ""},
        {R"({})", ""},
        {R"({"uid": null})", ""},
        {R"({"uid": "a1"})", "a1"},
        {"null", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const Json map = recordsDoc(c.json);
        EXPECT_EQ(ActorRef::fromMap(&map).uid, c.uid);
    }
    EXPECT_EQ(ActorRef::fromMap(nullptr), ActorRef::blank());
    EXPECT_EQ(ActorRef::fromJsonKey("CUT"), ActorRef::cut());
    EXPECT_EQ(ActorRef::fromJsonKey("UNASSIGNED"), ActorRef::unassigned());
    EXPECT_TRUE(ActorRef::fromJsonKey(std::nullopt).isBlank());
    EXPECT_TRUE(ActorRef::fromJsonKey("").isBlank());
}

// Equality and hash must both follow the uid's value. If either depended on the object itself, a
// ref read a second time would miss the map entry stored under the first.
TEST(RefJson, RefsReadTwiceFindEachOthersEntries)
{
    const Json map = recordsDoc(R"({"uid": "a1"})");
    std::unordered_map<ActorRef, int> byActor{{ActorRef::fromMap(&map), 7}};
    const ActorRef again = ActorRef::fromMap(&map);
    ASSERT_TRUE(byActor.count(again));
    EXPECT_EQ(std::hash<ActorRef>()(again), std::hash<ActorRef>()(ActorRef{"a1"}));

    std::unordered_map<TrackRef, int> byTrack{{TrackRef::fromMap(map), 3}};
    EXPECT_TRUE(byTrack.count(TrackRef::fromJsonKey("a1")));
    // An artist and a track with the same uid are different kinds of thing.
    static_assert(!std::equality_comparable_with<ActorRef, TrackRef>);
}

TEST(RefJson, WrongShapesFail)
{
    // Null and a missing uid are accepted for actors, but a uid of another type is not, nor is a
    // bare string, even one spelling a special uid.
    const char *actorFailures[] = {R"({"uid": 3})", R"("CUT")", R"([])"};
    for (const char *text : actorFailures) {
        SCOPED_TRACE(text);
        const Json map = recordsDoc(text);
        EXPECT_THROW(ActorRef::fromMap(&map), JsonReadError);
    }
    // Tracks have no blank form to fall back on, so the missing and null uids that actors accept
    // fail here.
    const char *trackFailures[] = {R"({})", R"({"uid": null})", R"({"uid": 3})", R"("t1")"};
    for (const char *text : trackFailures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TrackRef::fromMap(recordsDoc(text)), JsonReadError);
    }
    EXPECT_EQ(json::dump(TrackRef{"t1"}.toMap()), R"({"uid":"t1"})");
    EXPECT_EQ(json::dump(ActorRef::cut().toMap()), R"({"uid":"CUT"})");
}

// All three keys are needed, and each failure row spoils just one thing: a missing key, a wrong
// type, a null, or a ref that is not an object holding a uid.
TEST(TrackModel, ReadsWritesAndRequiresEveryKey)
{
    const Json map =
        recordsDoc(R"({"ref": {"uid": "t1"}, "title": "Elphaba", "internalTitle": "ELPH"})");
    const TrackModel track = TrackModel::fromMap(map);
    EXPECT_EQ(track, (TrackModel{TrackRef{"t1"}, "Elphaba", "ELPH"}));
    EXPECT_EQ(track.toMap(), map);
    // Comparing the dumped text also fixes the key order and the compact form, which a comparison
    // of values alone might not show.
    EXPECT_EQ(json::dump(track.toMap()),
              R"({"ref":{"uid":"t1"},"title":"Elphaba","internalTitle":"ELPH"})");

    const char *failures[] = {
        R"({"title": "A", "internalTitle": "A"})",
        R"({"ref": {"uid": "t1"}, "internalTitle": "A"})",
        R"({"ref": {"uid": "t1"}, "title": "A"})",
        R"({"ref": {"uid": "t1"}, "title": 5, "internalTitle": "A"})",
        R"({"ref": {"uid": "t1"}, "title": null, "internalTitle": "A"})",
        R"({"ref": {}, "title": "A", "internalTitle": "A"})",
        R"({"ref": "t1", "title": "A", "internalTitle": "A"})",
        R"([])",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(TrackModel::fromMap(recordsDoc(text)), JsonReadError);
    }
}

TEST(TrackModel, ErrorNamesTheKey)
{
    try {
        TrackModel::fromMap(
            recordsDoc(R"({"ref": {"uid": "t1"}, "title": 5, "internalTitle": "A"})"));
        FAIL();
    } catch (const JsonReadError &e) {
        // The key is searched with its quotes, so the plain word title elsewhere in the message
        // would not be enough.
        EXPECT_NE(std::string(e.what()).find("\"title\""), std::string::npos) << e.what();
    }
}

// Every key may be missing, ref included: an empty object reads as an actor with the blank ref, no
// name, no headshot and no subtitles.
TEST(ActorModel, ObjectWithOnlyRefReadsWithDefaults)
{
    const ActorModel actor = ActorModel::fromMap(recordsDoc(R"({"ref": {"uid": "a1"}})"));
    EXPECT_EQ(actor.ref, ActorRef{"a1"});
    EXPECT_EQ(actor.name, "");
    EXPECT_TRUE(actor.headshotRef.isEmpty());
    EXPECT_TRUE(actor.subtitleValues.empty());

    const ActorModel nobody = ActorModel::fromMap(recordsDoc("{}"));
    EXPECT_TRUE(nobody.ref.isBlank());
}

TEST(ActorModel, RoundTripKeepsSubtitleOrder)
{
    // Written without spaces and in the writer's key order, because the dump is compared with it
    // character by character. The subtitle keys run f2 before f1 on purpose for the check: a map
    // sorted by key would swap them.
    const char *text =
        R"({"ref":{"uid":"a1"},"name":"Idina","headshotRef":{"uid":"h1","ext":".jpg"},)"
        R"("subtitleValues":{"f2":"Swing","f1":"Broadway debut"}})";
    const ActorModel actor = ActorModel::fromMap(recordsDoc(text));
    EXPECT_EQ(actor.subtitleValues.keys(), (std::vector<std::string>{"f2", "f1"}));
    EXPECT_EQ(actor.headshotRef, (ImageRef{"h1", ".jpg"}));
    EXPECT_EQ(json::dump(actor.toMap()), text);
    EXPECT_EQ(ActorModel::fromMap(actor.toMap()), actor);
}

// A key that is present must have the right shape, even though it may be left out. A headshot
// needs both uid and ext, and a uid with a path step such as "../x" is refused. A null subtitle
// value fails, unlike a null uid in a ref.
TEST(ActorModel, WrongTypesFail)
{
    const char *failures[] = {
        R"({"name": 3})",
        R"({"ref": "a1"})",
        R"({"ref": {"uid": 1}})",
        R"({"headshotRef": {"uid": "h1"}})",
        R"({"headshotRef": {"uid": "../x", "ext": ".jpg"}})",
        R"({"subtitleValues": []})",
        R"({"subtitleValues": {"f1": 3}})",
        R"({"subtitleValues": {"f1": null}})",
        R"("artist")",
    };
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ActorModel::fromMap(recordsDoc(text)), JsonReadError);
    }
}

// Both fields default to empty text when missing, but a number in place of the name fails. The
// three written forms differ: toMap can be read back, toJson is compact text, and toString is a
// readable line without quotes.
TEST(SubtitleFieldModel, FormsAndDefaults)
{
    const SubtitleFieldModel field{"f1", "Understudy for"};
    EXPECT_EQ(field.toJson(), R"({"uid":"f1","fieldName":"Understudy for"})");
    EXPECT_EQ(field.toString(), "SubtitleFieldModel(uid: f1, fieldName: Understudy for)");
    EXPECT_EQ(SubtitleFieldModel::fromMap(field.toMap()), field);
    EXPECT_EQ(SubtitleFieldModel::fromMap(recordsDoc("{}")), (SubtitleFieldModel{"", ""}));
    EXPECT_THROW(SubtitleFieldModel::fromMap(recordsDoc(R"({"fieldName": 1})")), JsonReadError);
}

// Only the exact word makes an actor entry. Any other string, including an empty one, "Actor" with
// a capital, or the word used by the other list, gives a divider, and a ref in such an entry does
// not change that.
TEST(ListEntries, TypeWordDecidesTheKind)
{
    struct Case
    {
        const char *json;
        bool isArtist;
    };
    const Case cases[] = {
        {R"({"type": "actor", "ref": {"uid": "a1"}})", true},
        {R"({"type": "actor"})", true},
        {R"({"type": "divider", "uid": "d1", "title": "Ensemble"})", false},
        {R"({"type": ""})", false},
        {R"({"type": "Actor", "ref": {"uid": "a1"}})", false},
        {R"({"type": "track"})", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const ActorIndexBase entry = ActorIndexBase::fromMap(recordsDoc(c.json));
        EXPECT_EQ(entry.asActor() != nullptr, c.isArtist);
        EXPECT_EQ(entry.type(), c.isArtist ? "actor" : "divider");
    }
    const ActorIndexBase blank = ActorIndexBase::fromMap(recordsDoc(R"({"type": "actor"})"));
    EXPECT_TRUE(blank.asActor()->ref.isBlank());
    const ActorIndexBase odd = ActorIndexBase::fromMap(recordsDoc(R"({"type": "heading"})"));
    EXPECT_EQ(*odd.asDivider(), (ActorIndexDivider{"", ""}));
    // An unknown word is not kept: "heading" is written back as "divider", with the missing uid
    // and title as empty strings.
    EXPECT_EQ(json::dump(odd.toMap()), R"({"type":"divider","uid":"","title":""})");

    const TrackIndexBase track =
        TrackIndexBase::fromMap(recordsDoc(R"({"type": "track", "ref": {"uid": "t1"}})"));
    ASSERT_NE(track.asTrack(), nullptr);
    EXPECT_EQ(track.asTrack()->ref, TrackRef{"t1"});
    EXPECT_EQ(json::dump(track.toMap()), R"({"type":"track","ref":{"uid":"t1"}})");
    // The same rule seen from the track list, where "actor" is just another unknown word. The uid
    // is still read into the divider.
    const TrackIndexBase other =
        TrackIndexBase::fromMap(recordsDoc(R"({"type": "actor", "uid": "d"})"));
    EXPECT_EQ(other.type(), "divider");
    EXPECT_EQ(other.asDivider()->uid, "d");
}

TEST(ListEntries, MalformedEntriesFail)
{
    // Falling back to a divider needs a type that is a string. A missing, null or numeric type
    // fails in both lists, and so does a divider whose title is not text.
    const char *both[] = {R"({})", R"({"type": null})", R"({"type": 1})", R"("actor")",
                          R"({"type": "divider", "title": 2})"};
    for (const char *text : both) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ActorIndexBase::fromMap(recordsDoc(text)), JsonReadError);
        EXPECT_THROW(TrackIndexBase::fromMap(recordsDoc(text)), JsonReadError);
    }
    // A track entry needs its track; an artist entry without one lists the blank ref.
    EXPECT_THROW(TrackIndexBase::fromMap(recordsDoc(R"({"type": "track"})")), JsonReadError);
    EXPECT_THROW(TrackIndexBase::fromMap(recordsDoc(R"({"type": "track", "ref": {}})")),
                 JsonReadError);
    EXPECT_THROW(ActorIndexBase::fromMap(recordsDoc(R"({"type": "actor", "ref": 3})")),
                 JsonReadError);
}

TEST(ListEntries, DividerCopyKeepsUid)
{
    const ActorIndexDivider divider{"d1", "Cast"};
    // The function passed in edits a copy, so fields it does not touch, here the uid, carry over
    // and the source divider keeps its title.
    const ActorIndexDivider renamed =
        copyWith(divider, [](ActorIndexDivider &d) { d.title = "Orchestra"; });
    EXPECT_EQ(renamed, (ActorIndexDivider{"d1", "Orchestra"}));
    EXPECT_EQ(divider.title, "Cast");
}

// The map holds b before a while the entries list a before b, so the rows show which order wins:
// the entries'. A row fills either its divider or its actor and leaves the other empty, so code
// using a row should look at type first.
TEST(ListEntries, ViewModelsFollowTheListOrder)
{
    OrderedMap<ActorRef, ActorModel> actors;
    actors.insert(ActorRef{"b"}, ActorModel{ActorRef{"b"}, "Bea", {}, {}});
    actors.insert(ActorRef{"a"}, ActorModel{ActorRef{"a"}, "Ann", {}, {}});
    const std::vector<ActorIndexBase> entries{ActorIndexDivider{"d1", "Leads"}, ActorIndex{{"a"}},
                                              ActorIndex{{"b"}}};
    const auto rows = ActorIndexBase::toViewModels(actors, entries);
    // Stops the test on a wrong count, since the checks below index the rows directly.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, ActorOrDividerViewModelType::divider);
    EXPECT_EQ(rows[0].divider, (ActorIndexDivider{"d1", "Leads"}));
    EXPECT_EQ(rows[0].actor, nullptr);
    EXPECT_EQ(rows[1].type, ActorOrDividerViewModelType::actor);
    EXPECT_EQ(rows[1].actor->name, "Ann");
    EXPECT_FALSE(rows[1].divider.has_value());
    // Rows share the show's records.
    EXPECT_EQ(rows[2].actor, actors.ptr(ActorRef{"b"}));
    EXPECT_TRUE(ActorIndexBase::toViewModels(actors, {}).empty());

    EXPECT_EQ(toString(ActorOrDividerViewModelType::divider),
              "ActorOrDividerViewModelType.divider");
    EXPECT_EQ(toString(TrackOrDividerViewModelType::track), "TrackOrDividerViewModelType.track");
}

// An entry whose ref is not in the map still yields a row with a non-null track that carries the
// entry's ref. Dropping it would shift the rows after it, so that row 2 would no longer belong to
// entry 2.
TEST(ListEntries, EntryWithoutRecordKeepsItsRow)
{
    OrderedMap<TrackRef, TrackModel> tracks;
    tracks.insert(TrackRef{"t1"}, TrackModel{TrackRef{"t1"}, "Glinda", "GL"});
    const std::vector<TrackIndexBase> entries{TrackIndex{{"gone"}}, TrackIndexDivider{"d", "Band"},
                                              TrackIndex{{"t1"}}};
    const auto rows = TrackIndexBase::toViewModels(tracks, entries);
    ASSERT_EQ(rows.size(), 3u);
    // Checked with an assertion that ends the test, because the next line reads through the
    // pointer.
    ASSERT_NE(rows[0].track, nullptr);
    EXPECT_EQ(rows[0].track->ref, TrackRef{"gone"});
    EXPECT_EQ(rows[1].type, TrackOrDividerViewModelType::divider);
    EXPECT_EQ(rows[2].track->title, "Glinda");
}
