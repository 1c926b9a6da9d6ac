/*
 * Pins down how cast changes, which are ordered maps from track to actor, are layered, queried,
 * edited and read from JSON, and how presets carry one next to a name, a colour tag and a remote
 * flag. Small helpers build a cast change from pairs of uids and flatten it back to ordered pairs,
 * so expectations cover order as well as content. Edits hand back new values, which is why several
 * tests look at the input again afterwards. The closing test runs the prune functions over a whole
 * map of presets.
 */
#include "core/models/cast_change_model.h"
#include "core/models/copy_with.h"
#include "core/models/preset_model.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <utility>

using namespace tavrel;

namespace {

Json castChangeDoc(const char *text)
{
    return Json::parse(text);
}

// {T1: A, T2: "CUT"} from pairs of uids.
CastChangeModel cast(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    CastChangeModel castChange;
    // Insertion order becomes map order, which later comparisons depend on. fromJsonKey turns
    // "CUT" and "UNASSIGNED" into the special refs and "" into the blank one.
    for (const auto &[track, actor] : entries)
        castChange.assignments.insert(TrackRef{track}, ActorRef::fromJsonKey(actor));
    return castChange;
}

// Keeps map order, so an expected list also fails when a track has merely moved. Special refs
// appear as their uid text, for example {"T2", "CUT"}.
std::vector<std::pair<std::string, std::string>> entries(const CastChangeModel &castChange)
{
    std::vector<std::pair<std::string, std::string>> result;
    for (const auto &entry : castChange.assignments)
        result.emplace_back(entry.key.uid, entry.value->uid);
    return result;
}

using Entries = std::vector<std::pair<std::string, std::string>>;

} // namespace

// Layering works track by track: a later cast change overwrites an earlier one, an UNASSIGNED
// entry lets the value beneath show through, and a track the base lacks goes to the end.
TEST(CastChangeModel, Combining)
{
    struct Case
    {
        const char *name;
        CastChangeModel base;
        std::vector<CastChangeModel> others;
        Entries expected;
    };
    // In the first row T2 stays B because the overlay leaves it UNASSIGNED, while T3 is new and is
    // appended as CUT. In the last row T1 takes D yet stays first, although the overlay lists it
    // after T3.
    const Case cases[] = {
        {"unassigned is skipped, cut appended",
         cast({{"T1", "A"}, {"T2", "B"}}),
         {cast({{"T2", "UNASSIGNED"}, {"T3", "CUT"}})},
         {{"T1", "A"}, {"T2", "B"}, {"T3", "CUT"}}},
        {"blank wins like an artist", cast({{"T1", "A"}}), {cast({{"T1", ""}})}, {{"T1", ""}}},
        {"last of the list wins",
         cast({{"T1", "A"}}),
         {cast({{"T1", "B"}}), cast({{"T1", "C"}})},
         {{"T1", "C"}}},
        {"unassigned later keeps earlier",
         cast({{"T1", "A"}}),
         {cast({{"T1", "B"}}), cast({{"T1", "UNASSIGNED"}})},
         {{"T1", "B"}}},
        {"empty list", cast({{"T1", "A"}}), {}, {{"T1", "A"}}},
        {"existing track keeps its position",
         cast({{"T1", "A"}, {"T2", "B"}}),
         {cast({{"T3", "C"}, {"T1", "D"}})},
         {{"T1", "D"}, {"T2", "B"}, {"T3", "C"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copied before the calls so the final check can show that combining leaves the base as it
        // was.
        const CastChangeModel baseBefore = c.base;
        EXPECT_EQ(entries(c.base.combinedWithOthers(c.others)), c.expected);
        // A list of one must give the same result as the single form, so these rows go through
        // both.
        if (c.others.size() == 1) {
            EXPECT_EQ(entries(c.base.combinedWithOther(c.others[0])), c.expected);
        }
        EXPECT_EQ(c.base, baseBefore);
    }
    // A blank result is the shared blank ref.
    EXPECT_TRUE(cast({{"T1", "A"}})
                    .combinedWithOther(cast({{"T1", ""}}))
                    .actorAt(TrackRef{"T1"})
                    ->isBlank());
}

TEST(CastChangeModel, Queries)
{
    const CastChangeModel castChange = cast({{"T1", "A"}, {"T2", "CUT"}, {"T3", "UNASSIGNED"}});
    EXPECT_FALSE(castChange.isCut(TrackRef{"T9"}));
    EXPECT_TRUE(castChange.isCut(TrackRef{"T2"}));
    EXPECT_FALSE(castChange.isCut(TrackRef{"T1"}));
    // An UNASSIGNED entry still counts as an assignment, because the key is present. Being
    // unassigned and having no entry are different states.
    EXPECT_TRUE(castChange.hasAssignment(TrackRef{"T3"}));
    EXPECT_FALSE(castChange.hasAssignment(TrackRef{"T9"}));
    EXPECT_EQ(castChange.actorAt(TrackRef{"T1"}), ActorRef{"A"});
    // No entry gives nullopt, not a blank ref, so callers must check before dereferencing.
    EXPECT_EQ(castChange.actorAt(TrackRef{"T9"}), std::nullopt);
}

TEST(CastChangeModel, EditsReturnNewCastChanges)
{
    const CastChangeModel castChange = cast({{"T1", "A"}, {"T2", "B"}, {"T3", "A"}});
    // Pruning drops each entry held by the actor: T1 and T3 both go, and T2 is left.
    EXPECT_EQ(entries(castChange.withPrunedActor(ActorRef{"A"})), (Entries{{"T2", "B"}}));
    // Updating a known track replaces its actor in place, while an unknown one such as T4 below is
    // appended.
    EXPECT_EQ(entries(castChange.withUpdatedAssignment(TrackRef{"T2"}, ActorRef::cut())),
              (Entries{{"T1", "A"}, {"T2", "CUT"}, {"T3", "A"}}));
    EXPECT_EQ(entries(castChange.withUpdatedAssignment(TrackRef{"T4"}, ActorRef{"C"})),
              (Entries{{"T1", "A"}, {"T2", "B"}, {"T3", "A"}, {"T4", "C"}}));
    EXPECT_EQ(entries(castChange.withRemovedAssignment(TrackRef{"T1"})),
              (Entries{{"T2", "B"}, {"T3", "A"}}));
    // Removing a track that has no entry is not an error and gives an equal cast change.
    EXPECT_EQ(castChange.withRemovedAssignment(TrackRef{"T9"}), castChange);
    EXPECT_EQ(entries(castChange), (Entries{{"T1", "A"}, {"T2", "B"}, {"T3", "A"}}));
    EXPECT_TRUE(CastChangeModel::empty().assignments.empty());
}

TEST(CastChangeModel, MapBuildsRowsInOrder)
{
    // T2 goes in before T1 so that a result sorted by key would fail.
    const CastChangeModel castChange = cast({{"T2", "B"}, {"T1", "A"}});
    const auto rows = castChange.map([](const TrackRef &track, const ActorRef &actor) {
        return std::pair{track.uid, actor.uid + "!"};
    });
    EXPECT_EQ(rows.keys(), (std::vector<std::string>{"T2", "T1"}));
    EXPECT_EQ(rows.at("T1"), "A!");
}

TEST(CastChangeModel, JsonForm)
{
    // The null for T3 is read as the blank ref and written back as "", so null does not survive a
    // round trip. T2 comes before T1 to show that document order is kept.
    const Json map = castChangeDoc(
        R"({"assignments": {"T2": "CUT", "T1": "a1", "T3": null, "T4": "UNASSIGNED", "T5": ""}})");
    const CastChangeModel castChange = CastChangeModel::fromMap(&map);
    EXPECT_EQ(entries(castChange),
              (Entries{{"T2", "CUT"}, {"T1", "a1"}, {"T3", ""}, {"T4", "UNASSIGNED"}, {"T5", ""}}));
    EXPECT_TRUE(castChange.isCut(TrackRef{"T2"}));
    EXPECT_TRUE(castChange.actorAt(TrackRef{"T4"})->isUnassigned());
    EXPECT_EQ(json::dump(castChange.toMap()),
              R"({"assignments":{"T2":"CUT","T1":"a1","T3":"","T4":"UNASSIGNED","T5":""}})");
    // A null pointer and a JSON null both stand for an empty cast change.
    EXPECT_EQ(CastChangeModel::fromMap(nullptr), CastChangeModel::empty());
    const Json null;
    EXPECT_EQ(CastChangeModel::fromMap(&null), CastChangeModel::empty());
    EXPECT_EQ(json::dump(CastChangeModel::empty().toMap()), R"({"assignments":{}})");

    // Once a value is given it must be an object with an "assignments" object, and each actor must
    // be text or null. An absent cast change is tolerated, a malformed one is not.
    const char *failures[] = {R"({})",
                              R"({"assignments": null})",
                              R"({"assignments": []})",
                              R"({"assignments": {"T1": 3}})",
                              R"({"assignments": {"T1": {}}})",
                              R"([])"};
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        const Json bad = castChangeDoc(text);
        EXPECT_THROW(CastChangeModel::fromMap(&bad), JsonReadError);
    }
}

TEST(PresetModel, ReadsWithDefaultsAndWritesEveryKey)
{
    const PresetModel preset = PresetModel::fromMap(castChangeDoc("{}"));
    // The fields are uid, name, details, cast change, remote flag and colour tag index. The index
    // defaults to -1, for which the tag lookup returns nothing.
    EXPECT_EQ(preset, (PresetModel{"", "", "", {}, false, -1}));
    EXPECT_EQ(preset.toJson(),
              R"({"uid":"","name":"","details":"","castChange":{"assignments":{}},)"
              R"("createdOnRemote":false,"colorTagIndex":-1})");

    // The keys stand in the order toJson writes them, so the same text serves as input and as
    // expected output.
    const char *full = R"({"uid":"p1","name":"Mon","details":"Ann off","castChange":)"
                       R"({"assignments":{"T1":"b"}},"createdOnRemote":true,"colorTagIndex":3})";
    const PresetModel read = PresetModel::fromMap(castChangeDoc(full));
    EXPECT_TRUE(read.createdOnRemote);
    EXPECT_EQ(read.castChange.actorAt(TrackRef{"T1"}), ActorRef{"b"});
    EXPECT_EQ(read.toJson(), full);
}

TEST(PresetModel, ColorTagIndexTakesAnyNumber)
{
    struct Case
    {
        const char *json;
        std::int64_t index;
    };
    // Fractions are cut towards zero: 4.9 gives 4 and -1.5 gives -1, where rounding down would
    // give -2. Null is treated like a missing key.
    const Case cases[] = {
        {R"({"colorTagIndex": 3})", 3},     {R"({"colorTagIndex": 3.0})", 3},
        {R"({"colorTagIndex": 4.9})", 4},   {R"({"colorTagIndex": -1.5})", -1},
        {R"({"colorTagIndex": null})", -1}, {R"({})", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(PresetModel::fromMap(castChangeDoc(c.json)).colorTagIndex, c.index);
    }
    // 1e300 is a number but does not fit the 64-bit index, so it is refused instead of converted.
    // An empty castChange object fails too, although leaving the key out is fine.
    const char *failures[] = {R"({"colorTagIndex": "3"})",
                              R"({"colorTagIndex": 1e300})",
                              R"({"name": 1})",
                              R"({"createdOnRemote": 1})",
                              R"({"castChange": {"assignments": {"T1": 1}}})",
                              R"({"castChange": {}})",
                              R"({"castChange": "x"})"};
    for (const char *text : failures) {
        SCOPED_TRACE(text);
        EXPECT_THROW(PresetModel::fromMap(castChangeDoc(text)), JsonReadError);
    }
}

TEST(PresetModel, BuiltInAndColorTags)
{
    const PresetModel &builtIn = PresetModel::builtIn();
    EXPECT_EQ(builtIn.uid, "DEFAULT-BUILT-IN-PRESET");
    EXPECT_EQ(builtIn.name, "Default");
    EXPECT_TRUE(builtIn.isBuiltIn());
    EXPECT_TRUE(builtIn.castChange.assignments.empty());
    EXPECT_EQ(builtIn.colorTagIndex, -1);
    // A default-made preset has an empty uid, so it does not pass for the built-in one.
    EXPECT_FALSE(PresetModel{}.isBuiltIn());

    // Stops the test on a wrong count, since the lookups below rely on 0 to 12 being the valid
    // indexes.
    ASSERT_EQ(PresetModel::colorTags().size(), 13u);
    EXPECT_EQ(fetchPresetColorTag(0), (ColorModel{255, 0, 0, 0}));
    EXPECT_EQ(fetchPresetColorTag(4), (ColorModel{255, 68, 138, 255}));
    EXPECT_EQ(fetchPresetColorTag(12), (ColorModel{255, 255, 255, 0}));
    // Alpha takes the top byte, then red, green and blue: 255, 255, 255, 0 packs to 0xFFFFFF00.
    EXPECT_EQ(fetchPresetColorTag(12)->toColor(), 0xFFFFFF00u);
    EXPECT_EQ(fetchPresetColorTag(13), std::nullopt);
    EXPECT_EQ(fetchPresetColorTag(-1), std::nullopt);
    EXPECT_EQ(fetchPresetColorTag(-7), std::nullopt);
}

TEST(PresetModel, CopyCarriesTheRemoteFlag)
{
    const PresetModel remote{"p1", "Remote", "", {}, true, 2};
    // The callback edits a copy, so fields it does not touch, the remote flag among them, come
    // along and the source keeps its name.
    const PresetModel renamed = copyWith(remote, [](PresetModel &p) { p.name = "Renamed"; });
    EXPECT_TRUE(renamed.createdOnRemote);
    EXPECT_EQ(renamed.uid, "p1");
    EXPECT_EQ(remote.name, "Remote");
}

TEST(PruneFromPresets, RemovesEntriesInEveryPresetAndKeepsOrder)
{
    PresetMap presets;
    presets.insert("p3",
                   PresetModel{"p3", "Three", "", cast({{"T1", "A"}, {"T2", "B"}}), false, -1});
    presets.insert("p1", PresetModel{"p1", "One", "", cast({{"T2", "A"}}), false, 1});
    // This key differs from the preset's uid on purpose. Pruning keys its result by uid, so the
    // preset comes back under "p2", still in third place.
    presets.insert("old-key", PresetModel{"p2", "Two", "", cast({{"T1", "C"}}), true, -1});

    const PresetMap withoutT1 = pruneTrackFromPresets(TrackRef{"T1"}, presets);
    EXPECT_EQ(withoutT1.keys(), (std::vector<std::string>{"p3", "p1", "p2"}));
    EXPECT_EQ(entries(withoutT1.at("p3").castChange), (Entries{{"T2", "B"}}));
    EXPECT_TRUE(withoutT1.at("p2").castChange.assignments.empty());
    EXPECT_TRUE(withoutT1.at("p2").createdOnRemote);
    // Untouched presets come back equal, and as the same record.
    EXPECT_EQ(withoutT1.at("p1"), presets.at("p1"));
    EXPECT_EQ(withoutT1.ptr("p1"), presets.ptr("p1"));
    // The map passed in still holds the T1 entry, so pruning built new records for the presets it
    // changed.
    EXPECT_EQ(entries(presets.at("p3").castChange), (Entries{{"T1", "A"}, {"T2", "B"}}));

    const PresetMap withoutA = pruneActorFromPresets(ActorRef{"A"}, presets);
    EXPECT_EQ(withoutA.keys(), (std::vector<std::string>{"p3", "p1", "p2"}));
    EXPECT_EQ(entries(withoutA.at("p3").castChange), (Entries{{"T2", "B"}}));
    EXPECT_TRUE(withoutA.at("p1").castChange.assignments.empty());
    // This preset has no entry for A, so its content is equal although its key went from "old-key"
    // to "p2".
    EXPECT_EQ(withoutA.at("p2"), presets.at("old-key"));
}
