/*
 * Checks showStateReducer, which takes a show slice and an action and returns a new slice, or the
 * very pointer it was given when the action changes nothing. Most tests build a sample with
 * show(), send actions through reduceShow() and compare either single records or lists flattened
 * to strings. After edits that touch tracks or artists, expectWhole() confirms that the records,
 * the title lookup and the ordered lists still agree. Comparisons through ptr() check that
 * untouched records are shared between the old and new slices. The last test sends an action
 * through the root reducer instead.
 */
#include "app/store/show/show_state_reducer.h"

#include "app/store/actions.h"
#include "core/slides/imported_show_data.h"
#include "slice_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavrel;

namespace {

TrackRef showTrack(const std::string &uid)
{
    return TrackRef{uid};
}

ActorRef actor(const std::string &uid)
{
    return ActorRef{uid};
}

TrackIndexDivider trackDivider(const std::string &uid, const std::string &title)
{
    return TrackIndexDivider{uid, title};
}

PresetModel showPreset(const std::string &uid, const std::string &name,
                       std::vector<std::pair<std::string, std::string>> assignments)
{
    PresetModel p;
    p.uid = uid;
    p.name = name;
    // withUpdatedAssignment hands back the updated cast, so its result has to be assigned for the
    // next pass to build on it.
    for (const auto &[t, a] : assignments)
        p.castChange = p.castChange.withUpdatedAssignment(showTrack(t), actor(a));
    return p;
}

// Tracks A (Swing), B (Violin 9), C (Violin 10), D (Conductor) listed A, divider X, B, C, D;
// artists a1 (with a value for field f1), a2, a3 listed a1, a2, divider, a3; the built-in preset,
// "matinee" (A: a1, B: a2) and "evening" (A: a1); subtitle fields f1 and f2.
ShowStatePtr show()
{
    // Copies the initial show into an object that can be filled in here, which also brings in the
    // built-in preset as the first one.
    auto s = std::make_shared<ShowState>(*ShowState::initial());
    const std::vector<std::pair<std::string, std::string>> tracks{
        {"A", "Swing"}, {"B", "Violin 9"}, {"C", "Violin 10"}, {"D", "Conductor"}};
    // A track lives in three places: the record, the lookup by internal title and the ordered list
    // below. A track added to this sample needs all three, or expectWhole fails.
    for (const auto &[uid, title] : tracks) {
        s->tracks.insert(showTrack(uid), TrackModel{showTrack(uid), "Public " + uid, title});
        s->trackRefsByName.insert(title, showTrack(uid));
    }
    // Dividers take up a position too: A is 0, X is 1, B is 2, C is 3 and D is 4. The positions in
    // the tests below count on this.
    s->trackIndex = {TrackIndex{showTrack("A")}, trackDivider("X", "Strings"),
                     TrackIndex{showTrack("B")}, TrackIndex{showTrack("C")},
                     TrackIndex{showTrack("D")}};
    for (const char *uid : {"a1", "a2", "a3"}) {
        ActorModel a;
        a.ref = actor(uid);
        a.name = std::string("Artist ") + uid;
        s->actors.insert(a.ref, a);
    }
    // Inserting under a key that exists replaces its value. The lambda edits a copy of the a1
    // record and is called on the spot to supply the replacement.
    s->actors.insert(actor("a1"), [&] {
        ActorModel a = s->actors.at(actor("a1"));
        a.subtitleValues.insert("f1", "Understudy");
        return a;
    }());
    s->actorIndex = {ActorIndex{actor("a1")}, ActorIndex{actor("a2")},
                     ActorIndexDivider{"Y", "Orchestra"}, ActorIndex{actor("a3")}};
    s->presets.insert("matinee", showPreset("matinee", "Matinee", {{"A", "a1"}, {"B", "a2"}}));
    s->presets.insert("evening", showPreset("evening", "Evening", {{"A", "a1"}}));
    s->subtitlesFields.insert("f1", SubtitleFieldModel{"f1", "Role note"});
    s->subtitlesFields.insert("f2", SubtitleFieldModel{"f2", "Pronouns"});
    return s;
}

ShowStatePtr reduceShow(const ShowStatePtr &state, const Action &action)
{
    return showStateReducer(state, action);
}

// A divider shows as "|" plus its title, so it cannot be mistaken for a track uid: the sample
// reads A, |Strings, B, C, D. asTrack() tests false for a divider, which picks the other branch.
std::vector<std::string> showTrackList(const ShowState &s)
{
    std::vector<std::string> names;
    for (const TrackIndexBase &entry : s.trackIndex)
        names.push_back(entry.asTrack() ? entry.asTrack()->ref.uid
                                        : "|" + entry.asDivider()->title);
    return names;
}

std::vector<std::string> actorList(const ShowState &s)
{
    std::vector<std::string> names;
    for (const ActorIndexBase &entry : s.actorIndex)
        names.push_back(entry.asActor() ? entry.asActor()->ref.uid
                                        : "|" + entry.asDivider()->title);
    return names;
}

// Shows the lookup in entry order, as "Swing=A", because renaming a track is expected to move its
// entry.
std::vector<std::string> titles(const ShowState &s)
{
    std::vector<std::string> result;
    for (const auto &entry : s.trackRefsByName)
        result.push_back(entry.key + "=" + entry.value->uid);
    return result;
}

// The document's own invariants: records keyed by their ids, one title entry per track, one list
// entry per track and per artist.
void expectWhole(const ShowState &s)
{
    const std::vector<std::string> trackEntries = showTrackList(s);
    const std::vector<std::string> actorEntries = actorList(s);
    for (const auto &entry : s.tracks) {
        EXPECT_EQ(entry.key, entry.value->ref);
        const TrackRef *named = s.trackRefsByName.find(entry.value->internalTitle);
        // ASSERT_TRUE guards the dereference below. In a helper it leaves only the helper, so the
        // calling test carries on after the failure.
        ASSERT_TRUE(named) << entry.key.uid;
        EXPECT_EQ(*named, entry.key);
        // Exactly one is required: 0 means the track has dropped out of the list, 2 that it is
        // listed twice. A divider titled "A" would not count, because of its "|" prefix.
        EXPECT_EQ(std::count(trackEntries.begin(), trackEntries.end(), entry.key.uid), 1)
            << entry.key.uid;
    }
    // The loop has shown that each title leads back to its own track, so the titles are distinct.
    // Equal sizes then rule out leftover entries, such as the old title after a rename.
    EXPECT_EQ(s.trackRefsByName.size(), s.tracks.size());
    for (const auto &entry : s.actors) {
        EXPECT_EQ(entry.key, entry.value->ref);
        EXPECT_EQ(std::count(actorEntries.begin(), actorEntries.end(), entry.key.uid), 1)
            << entry.key.uid;
    }
    for (const auto &entry : s.presets)
        EXPECT_EQ(entry.key, entry.value->uid);
}

} // namespace

TEST(ShowStateReducer, ActionsOfOtherSlicesAndNamesOfNothingReturnTheSameState)
{
    const ShowStatePtr state = show();
    // Besides actions of another slice and unknown or empty ids, the rows hold edits that would
    // alter nothing. ReorderTrack{1, 2} puts an entry in front of the one that already follows it,
    // position 9 lies beyond the five entries, and the last two rows set a value that is already
    // there.
    const std::vector<Action> unchanged{
        SelectSlide{"s1"},
        UpdatePresetColorTag{"", 3},
        UpdatePresetColorTag{"nope", 3},
        UpdatePresetName{"nope", "x"},
        UpdatePresetDetails{"", "x"},
        UpdateAssignment{"nope", showTrack("A"), actor("a2")},
        UpdateTrackTitle{showTrack("nope"), "x"},
        UpdateTrackInternalTitle{showTrack("nope"), "x"},
        DuplicateTrack{showTrack("nope"), showTrack("N"), 0},
        DuplicatePreset{"nope"},
        RemovePreset{"nope"},
        RemoveTrack{showTrack("nope")},
        RemoveActor{actor("nope")},
        UpdateActorHeadshot{actor("nope"), ImageRef{"u", ".jpg"}},
        UpdateActorName{actor("nope"), "x"},
        UpdateSubtitleFieldValue{actor("nope"), "f1", "x"},
        UpdateSubtitleFieldName{"nope", "x"},
        RemoveSubtitleField{"nope"},
        AddNewActors{{}},
        ReorderTrack{1, 2},
        ReorderActor{-1, 2},
        ReorderTrack{0, 9},
        UpdateSlideOrientation{{}, SlideOrientation::landscape},
        UpdatePresetName{"matinee", "Matinee"},
    };
    for (const Action &action : unchanged) {
        SCOPED_TRACE(action.name());
        // This compares pointers, not contents, so a reducer that rebuilt an equal slice would
        // fail here.
        EXPECT_EQ(reduceShow(state, action), state);
    }
}

TEST(ShowStateReducer, InitialImportedAndNewShows)
{
    const ShowStatePtr initial = ShowState::initial();
    EXPECT_EQ(initial->presets.keys(), std::vector<std::string>{"DEFAULT-BUILT-IN-PRESET"});
    EXPECT_EQ(initial->presets.at("DEFAULT-BUILT-IN-PRESET").name, "Default");
    EXPECT_EQ(initial->slideOrientation, SlideOrientation::landscape);

    const ShowStatePtr state = show();
    // The sample's tracks and its two extra presets are gone, which leaves one preset.
    const ShowStatePtr fresh = reduceShow(state, CreateNewShowFile{});
    EXPECT_TRUE(fresh->tracks.empty());
    EXPECT_EQ(fresh->presets.size(), 1u);

    // The import comes in two parts: tracks and subtitle fields are read from showData, the
    // orientation from slideData.
    auto imported = std::make_shared<ImportedShowData>();
    imported->showData.tracks.insert(showTrack("T"), TrackModel{showTrack("T"), "Tee", "tee"});
    imported->showData.subtitleFields.insert("f9", SubtitleFieldModel{"f9", "Nine"});
    imported->slideData.slideOrientation = SlideOrientation::portrait;
    // An import replaces the show and does not merge with it: A to D disappear and T alone
    // remains. The built-in preset is not added back when the import has no presets.
    const ShowStatePtr opened = reduceShow(state, ImportShowData{imported});
    EXPECT_EQ(opened->tracks.keys(), std::vector<TrackRef>{showTrack("T")});
    EXPECT_EQ(opened->subtitlesFields.keys(), std::vector<std::string>{"f9"});
    EXPECT_EQ(opened->slideOrientation, SlideOrientation::portrait);
    EXPECT_TRUE(opened->presets.empty()) << "taken as they are";
    EXPECT_EQ(reduceShow(state, ImportShowData{nullptr}), state);

    EXPECT_EQ(
        reduceShow(state, UpdateSlideOrientation{{}, SlideOrientation::portrait})->slideOrientation,
        SlideOrientation::portrait);
}

TEST(ShowStateReducer, EditsPresets)
{
    const ShowStatePtr state = show();
    // An empty preset name is replaced by "Untitled". The two checks on ptr() show that the other
    // preset and the tracks are carried over, not rebuilt.
    const ShowStatePtr named = reduceShow(state, UpdatePresetName{"matinee", ""});
    EXPECT_EQ(named->presets.at("matinee").name, "Untitled");
    EXPECT_EQ(named->presets.ptr("evening"), state->presets.ptr("evening"));
    EXPECT_EQ(named->tracks.ptr(showTrack("A")), state->tracks.ptr(showTrack("A")));

    // Unlike the name, empty details are stored as they are.
    EXPECT_EQ(reduceShow(state, UpdatePresetDetails{"matinee", ""})->presets.at("matinee").details,
              "");
    EXPECT_EQ(
        reduceShow(state, UpdatePresetDetails{"matinee", "Sat 2pm"})->presets.at("matinee").details,
        "Sat 2pm");
    EXPECT_EQ(
        reduceShow(state, UpdatePresetColorTag{"matinee", 4})->presets.at("matinee").colorTagIndex,
        4);
    // "evening" casts only track A, so this update adds an entry instead of changing one.
    const ShowStatePtr assigned =
        reduceShow(state, UpdateAssignment{"evening", showTrack("B"), actor("a3")});
    EXPECT_EQ(assigned->presets.at("evening").castChange.actorAt(showTrack("B")), actor("a3"));

    // The caller supplies the new uid as the second field. The copy goes to the end, takes the
    // cast unchanged and gets " Copy" after its name.
    const ShowStatePtr copied = reduceShow(state, DuplicatePreset{"matinee", "m2"});
    EXPECT_EQ(copied->presets.keys().back(), "m2");
    const PresetModel &copy = copied->presets.at("m2");
    EXPECT_EQ(copy.uid, "m2");
    EXPECT_EQ(copy.name, "Matinee Copy");
    EXPECT_EQ(copy.castChange, state->presets.at("matinee").castChange);
    EXPECT_EQ(reduceShow(state, DuplicatePreset{"matinee"}), state)
        << "the reducer draws no uid of its own";
    EXPECT_EQ(reduceShow(state, DuplicatePreset{"matinee", "evening"}), state)
        << "a copy never replaces another preset";

    const ShowStatePtr removed = reduceShow(state, RemovePreset{"matinee"});
    EXPECT_EQ(removed->presets.keys(),
              (std::vector<std::string>{"DEFAULT-BUILT-IN-PRESET", "evening"}));

    const ShowStatePtr added = reduceShow(state, AddNewPreset{showPreset("new", "New", {})});
    EXPECT_EQ(added->presets.keys().back(), "new");
    // A preset without a uid is refused, and the same slice comes back.
    EXPECT_EQ(reduceShow(state, AddNewPreset{showPreset("", "No uid", {})}), state);
}

TEST(ShowStateReducer, EditsTracksKeepingTheirTitleEntriesAndListEntries)
{
    const ShowStatePtr state = show();
    // A track's public title may be empty; no placeholder is put in, unlike for preset and artist
    // names.
    const ShowStatePtr titled = reduceShow(state, UpdateTrackTitle{showTrack("A"), ""});
    EXPECT_EQ(titled->tracks.at(showTrack("A")).title, "");

    // The entry moves to the end, even for the track whose entry stood first.
    const ShowStatePtr renamed =
        reduceShow(state, UpdateTrackInternalTitle{showTrack("A"), "Swing 1"});
    EXPECT_EQ(titles(*renamed),
              (std::vector<std::string>{"Violin 9=B", "Violin 10=C", "Conductor=D", "Swing 1=A"}));
    EXPECT_EQ(renamed->tracks.at(showTrack("A")).internalTitle, "Swing 1");
    // A track's own title does not count as taken. The rename goes through and moves the entry to
    // the end, so even an unchanged title yields a different lookup order.
    const ShowStatePtr same = reduceShow(state, UpdateTrackInternalTitle{showTrack("A"), "Swing"});
    EXPECT_EQ(titles(*same).back(), "Swing=A");
    EXPECT_EQ(reduceShow(state, UpdateTrackInternalTitle{showTrack("A"), "Violin 9"}), state)
        << "a title another track holds";
    expectWhole(*renamed);

    // The position counts dividers: 2 is where B stands, after A and the divider, so E goes in
    // front of B.
    const ShowStatePtr added =
        reduceShow(state, AddNewTrack{TrackModel{showTrack("E"), "Ee", "Cello"}, 2});
    EXPECT_EQ(showTrackList(*added),
              (std::vector<std::string>{"A", "|Strings", "E", "B", "C", "D"}));
    EXPECT_EQ(titles(*added).back(), "Cello=E");
    expectWhole(*added);
    // A position past the end is treated as the end, so 99 appends the track.
    EXPECT_EQ(showTrackList(
                  *reduceShow(state, AddNewTrack{TrackModel{showTrack("E"), "Ee", "Cello"}, 99}))
                  .back(),
              "E");
    EXPECT_EQ(reduceShow(state, AddNewTrack{TrackModel{showTrack("E"), "Ee", "Swing"}, 0}), state)
        << "a taken internal title";
    EXPECT_EQ(reduceShow(state, AddNewTrack{TrackModel{showTrack("B"), "Bee", "Oboe"}, 0}), state)
        << "a taken ref";

    // Removing a track has to clear the record, its title entry, its list entry and its assignment
    // in each preset that casts it. The divider and the other assignments stay.
    const ShowStatePtr removed = reduceShow(state, RemoveTrack{showTrack("B")});
    EXPECT_FALSE(removed->tracks.contains(showTrack("B")));
    EXPECT_FALSE(removed->trackRefsByName.contains("Violin 9"));
    EXPECT_EQ(showTrackList(*removed), (std::vector<std::string>{"A", "|Strings", "C", "D"}));
    EXPECT_FALSE(removed->presets.at("matinee").castChange.hasAssignment(showTrack("B")));
    EXPECT_EQ(removed->presets.at("matinee").castChange.actorAt(showTrack("A")), actor("a1"));
    expectWhole(*removed);
    EXPECT_TRUE(state->tracks.contains(showTrack("B"))) << "the slice held before is untouched";
    EXPECT_TRUE(state->presets.at("matinee").castChange.hasAssignment(showTrack("B")));
}

TEST(ShowStateReducer, DuplicatesTracksUnderAFreeInternalTitle)
{
    const ShowStatePtr state = show();
    // B stands at 2, so position 3 puts the copy right behind it. Its title starts from "Violin
    // 9": "Violin 10" belongs to C, so the next candidate, "Violin 20", is used. The public title
    // is copied unchanged.
    const ShowStatePtr violin =
        reduceShow(state, DuplicateTrack{showTrack("B"), showTrack("N"), 3});
    EXPECT_EQ(violin->tracks.at(showTrack("N")).internalTitle, "Violin 20");
    EXPECT_EQ(violin->tracks.at(showTrack("N")).title, "Public B");
    EXPECT_EQ(showTrackList(*violin),
              (std::vector<std::string>{"A", "|Strings", "B", "N", "C", "D"}));
    expectWhole(*violin);

    auto swings = std::make_shared<ShowState>(*state);
    // The two names go only into the lookup, without track records, so the search for a free title
    // has to consult the lookup. "Swing 2" and "Swing 3" are passed over and "Swing 4" is free.
    // Such a slice would not pass expectWhole.
    swings->trackRefsByName.insert("Swing 2", showTrack("S2"));
    swings->trackRefsByName.insert("Swing 3", showTrack("S3"));
    EXPECT_EQ(reduceShow(swings, DuplicateTrack{showTrack("A"), showTrack("N"), 0})
                  ->tracks.at(showTrack("N"))
                  .internalTitle,
              "Swing 4");
    EXPECT_EQ(reduceShow(state, DuplicateTrack{showTrack("A"), showTrack("C"), 0}), state)
        << "a new ref that is taken";

    struct Row
    {
        const char *title;
        std::vector<std::string> taken;
        const char *expected;
    };
    // A free title is returned unchanged, and one without a usable number gets " 2". Otherwise the
    // digit after a space goes up until the title is free: "Violin 10" becomes "Violin 20" because
    // the trailing 0 stays, and "Act 2 Swing" changes in the middle. "Pit|1" has no space before
    // its digit and " 5" has nothing before the space, so both have " 2" appended.
    for (const Row &row : std::vector<Row>{
             {"Swing", {}, "Swing"},
             {"Swing", {"Swing"}, "Swing 2"},
             {"Swing 2", {"Swing 2"}, "Swing 3"},
             {"Violin 9", {"Violin 9"}, "Violin 10"},
             {"Violin 10", {"Violin 10"}, "Violin 20"},
             {"Swing", {"Swing", "Swing 2", "Swing 3"}, "Swing 4"},
             {"Act 2 Swing", {"Act 2 Swing"}, "Act 3 Swing"},
             {"Pit|1", {"Pit|1"}, "Pit|1 2"},
             {"a| 1", {"a| 1"}, "a| 2"},
             {" 5", {" 5"}, " 5 2"},
         }) {
        SCOPED_TRACE(row.title);
        OrderedMap<std::string, TrackRef> byName;
        for (const std::string &t : row.taken)
            byName.insert(t, showTrack(t));
        EXPECT_EQ(generateValidInternalTitle(row.title, byName), row.expected);
    }
}

TEST(ShowStateReducer, EditsArtists)
{
    const ShowStatePtr state = show();
    // An empty artist name is replaced by a placeholder, so the stored name is not empty.
    EXPECT_EQ(reduceShow(state, UpdateActorName{actor("a2"), ""})->actors.at(actor("a2")).name,
              "Unnamed Artist");
    // Setting one artist's photo leaves the record of a1 shared with the earlier slice.
    const ShowStatePtr photo =
        reduceShow(state, UpdateActorHeadshot{actor("a2"), ImageRef{"h", ".jpg"}});
    EXPECT_EQ(photo->actors.at(actor("a2")).headshotRef, (ImageRef{"h", ".jpg"}));
    EXPECT_EQ(photo->actors.ptr(actor("a1")), state->actors.ptr(actor("a1")));

    ActorModel newcomer;
    newcomer.ref = actor("a4");
    // Position 1 places the newcomer between a1 and a2, and the later entries move down by one.
    const ShowStatePtr added = reduceShow(state, AddNewActor{newcomer, 1});
    EXPECT_EQ(actorList(*added), (std::vector<std::string>{"a1", "a4", "a2", "|Orchestra", "a3"}));
    expectWhole(*added);
    EXPECT_EQ(reduceShow(state, AddNewActor{state->actors.at(actor("a2")), 0}), state)
        << "a taken ref";
    // These refs are reserved: an artist record that carries one of them is refused, even though
    // no existing artist holds it.
    for (const ActorRef &reserved : {ActorRef::blank(), ActorRef::cut(), ActorRef::unassigned()}) {
        ActorModel odd;
        odd.ref = reserved;
        EXPECT_EQ(reduceShow(state, AddNewActor{odd, 0}), state) << reserved.uid;
    }

    std::vector<ActorModel> three;
    // Of the five models three are added. The second b1 repeats one from the same batch and a1 is
    // already in the show, so both are skipped without rejecting the rest. The new ones follow a3
    // in the order given.
    for (const char *uid : {"b1", "b2", "b1", "a1", "b3"}) {
        ActorModel a;
        a.ref = actor(uid);
        three.push_back(a);
    }
    const ShowStatePtr many = reduceShow(state, AddNewActors{three});
    EXPECT_EQ(actorList(*many),
              (std::vector<std::string>{"a1", "a2", "|Orchestra", "a3", "b1", "b2", "b3"}));
    expectWhole(*many);

    // The assignments of a removed artist are deleted from both presets, not turned into an
    // unassigned entry. Matinee keeps a2 on track B.
    const ShowStatePtr removed = reduceShow(state, RemoveActor{actor("a1")});
    EXPECT_EQ(actorList(*removed), (std::vector<std::string>{"a2", "|Orchestra", "a3"}));
    EXPECT_FALSE(removed->presets.at("matinee").castChange.hasAssignment(showTrack("A")));
    EXPECT_FALSE(removed->presets.at("evening").castChange.hasAssignment(showTrack("A")));
    EXPECT_EQ(removed->presets.at("matinee").castChange.actorAt(showTrack("B")), actor("a2"));
    EXPECT_EQ(removed->presets.at("DEFAULT-BUILT-IN-PRESET"),
              state->presets.at("DEFAULT-BUILT-IN-PRESET"));
    expectWhole(*removed);
}

TEST(ShowStateReducer, InsertsReordersAndRetitlesListEntries)
{
    const ShowStatePtr state = show();
    // An insert position outside the list is moved to the nearest end: -5 becomes the front and 99
    // the back. Reordering differs, as it refuses positions out of range.
    EXPECT_EQ(
        showTrackList(*reduceShow(state, InsertTrackDivider{-5, trackDivider("Z", "Top")})).front(),
        "|Top");
    EXPECT_EQ(
        showTrackList(*reduceShow(state, InsertTrackDivider{99, trackDivider("Z", "End")})).back(),
        "|End");
    EXPECT_EQ(actorList(*reduceShow(state, InsertActorDivider{1, ActorIndexDivider{"Z", "Leads"}})),
              (std::vector<std::string>{"a1", "|Leads", "a2", "|Orchestra", "a3"}));

    // On A, X, B, C, D (positions 0 to 4).
    struct Row
    {
        std::int64_t from;
        // Counted in the list as it stands before the move: the entry lands in front of the one
        // now at this position, and the list size means the end.
        std::int64_t to;
        std::vector<std::string> expected;
    };
    // Moving 0 to 3 takes A and puts it in front of C, so it ends up at index 2 once its old place
    // has closed. Moving 0 to 5 makes it last, 5 being the size of the list.
    for (const Row &row : std::vector<Row>{{0, 3, {"|Strings", "B", "A", "C", "D"}},
                                           {4, 0, {"D", "A", "|Strings", "B", "C"}},
                                           {0, 5, {"|Strings", "B", "C", "D", "A"}}}) {
        SCOPED_TRACE(::testing::Message() << row.from << " to " << row.to);
        EXPECT_EQ(showTrackList(*reduceShow(state, ReorderTrack{row.from, row.to})), row.expected);
    }
    EXPECT_EQ(actorList(*reduceShow(state, ReorderActor{3, 0})),
              (std::vector<std::string>{"a3", "a1", "a2", "|Orchestra"}));

    // Only the title changes; the divider keeps its uid, so it can still be identified by it.
    const ShowStatePtr retitled = reduceShow(state, UpdateTrackDividerTitle{1, "Brass"});
    EXPECT_EQ(showTrackList(*retitled)[1], "|Brass");
    EXPECT_EQ(retitled->trackIndex[1].asDivider()->uid, "X");
    EXPECT_EQ(actorList(*reduceShow(state, UpdateActorDividerTitle{2, "Band"}))[2], "|Band");

    EXPECT_EQ(showTrackList(*reduceShow(state, DeleteTrackDivider{1})),
              (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(actorList(*reduceShow(state, DeleteActorDivider{2})),
              (std::vector<std::string>{"a1", "a2", "a3"}));
    // A track or artist entry is not a divider: deleting or retitling it changes nothing.
    for (const Action &action :
         std::vector<Action>{DeleteTrackDivider{0}, DeleteTrackDivider{9}, DeleteActorDivider{-1},
                             DeleteActorDivider{0}, UpdateTrackDividerTitle{2, "x"},
                             UpdateActorDividerTitle{7, "x"}}) {
        SCOPED_TRACE(action.name());
        // The rows also cover positions with no entry at all: 9, -1 and 7 lie outside their lists
        // and are refused in the same way.
        EXPECT_EQ(reduceShow(state, action), state);
    }
}

TEST(ShowStateReducer, ReplacesAListOnlyWithOneThatKeepsEveryEntry)
{
    const ShowStatePtr state = show();
    // The divider reorder: the same entries in another order.
    const std::vector<TrackIndexBase> reordered{
        trackDivider("X", "Strings"), TrackIndex{showTrack("B")}, TrackIndex{showTrack("C")},
        TrackIndex{showTrack("A")}, TrackIndex{showTrack("D")}};
    EXPECT_EQ(showTrackList(*reduceShow(state, SetTrackIndex{reordered})),
              (std::vector<std::string>{"|Strings", "B", "C", "A", "D"}));
    // Each list breaks the rule in its own way: this one lacks C and D, the next has all four
    // tracks but A twice, and the last has the right number of tracks but names Q in place of D.
    const std::vector<TrackIndexBase> missing{TrackIndex{showTrack("A")},
                                              TrackIndex{showTrack("B")}};
    const std::vector<TrackIndexBase> twice{TrackIndex{showTrack("A")}, TrackIndex{showTrack("A")},
                                            TrackIndex{showTrack("B")}, TrackIndex{showTrack("C")},
                                            TrackIndex{showTrack("D")}};
    const std::vector<TrackIndexBase> stranger{
        TrackIndex{showTrack("A")}, TrackIndex{showTrack("B")}, TrackIndex{showTrack("C")},
        TrackIndex{showTrack("Q")}};
    for (const auto &list : {missing, twice, stranger})
        EXPECT_EQ(reduceShow(state, SetTrackIndex{list}), state);

    // A list that names every artist once is taken, also where the current one did not.
    auto broken = std::make_shared<ShowState>(*state);
    broken->actorIndex = {ActorIndex{actor("a1")}};
    const std::vector<ActorIndexBase> whole{ActorIndex{actor("a3")}, ActorIndex{actor("a1")},
                                            ActorIndex{actor("a2")}};
    EXPECT_EQ(actorList(*reduceShow(broken, SetActorIndex{whole})),
              (std::vector<std::string>{"a3", "a1", "a2"}));
    // Two of the three artists are missing, so the list is refused.
    EXPECT_EQ(reduceShow(state, SetActorIndex{{ActorIndex{actor("a1")}}}), state);
}

TEST(ShowStateReducer, EditsSubtitleFields)
{
    const ShowStatePtr state = show();
    const ShowStatePtr valued =
        reduceShow(state, UpdateSubtitleFieldValue{actor("a2"), "f2", "she/her"});
    EXPECT_EQ(valued->actors.at(actor("a2")).subtitleValues.at("f2"), "she/her");
    // Writing the value that is already stored returns the same slice.
    EXPECT_EQ(reduceShow(valued, UpdateSubtitleFieldValue{actor("a2"), "f2", "she/her"}), valued);

    EXPECT_EQ(reduceShow(state, UpdateSubtitleFieldName{"f2", "Pronoun"})
                  ->subtitlesFields.at("f2")
                  .fieldName,
              "Pronoun");

    // Starts from `valued`, so that a2 has a value for f2 to lose. The record of a1 holds only f1
    // and has nothing to clear.
    const ShowStatePtr removed = reduceShow(valued, RemoveSubtitleField{"f2"});
    EXPECT_EQ(removed->subtitlesFields.keys(), std::vector<std::string>{"f1"});
    EXPECT_FALSE(removed->actors.at(actor("a2")).subtitleValues.contains("f2"));
    EXPECT_EQ(removed->actors.ptr(actor("a1")), valued->actors.ptr(actor("a1")))
        << "an artist without a value is shared";
    EXPECT_EQ(removed->actors.at(actor("a1")).subtitleValues.at("f1"), "Understudy");

    // Named by the number of fields, even when a field of that name exists.
    auto named = std::make_shared<ShowState>(*state);
    // This replaces the existing f2, so there are still two fields. The new one is named from the
    // count, 2 + 1 = 3, and ends up sharing the name "Subtitle 3" with f2; the uids tell them
    // apart.
    named->subtitlesFields.insert("f2", SubtitleFieldModel{"f2", "Subtitle 3"});
    const ShowStatePtr added = reduceShow(named, AddSubtitleField{"f3"});
    EXPECT_EQ(added->subtitlesFields.keys(), (std::vector<std::string>{"f1", "f2", "f3"}));
    EXPECT_EQ(added->subtitlesFields.at("f3").fieldName, "Subtitle 3");
    EXPECT_EQ(added->subtitlesFields.at("f3").uid, "f3");
    // With no fields yet, the count gives 0 + 1, hence "Subtitle 1".
    const ShowStatePtr first = reduceShow(ShowState::initial(), AddSubtitleField{"first"});
    ASSERT_EQ(first->subtitlesFields.size(), 1u);
    EXPECT_EQ(first->subtitlesFields.valueAt(0).fieldName, "Subtitle 1");
    EXPECT_EQ(first->subtitlesFields.keyAt(0), "first");
    const ShowStatePtr empty = ShowState::initial();
    EXPECT_EQ(reduceShow(empty, AddSubtitleField{}), empty)
        << "the reducer draws no uid of its own";
}

TEST(ShowStateReducer, AnArtistEditThroughTheRootReducerChangesTheShowSliceAlone)
{
    // The initial state is copied so that the sample show can be put in place before the state is
    // handed on as an AppStatePtr.
    auto start = std::make_shared<AppState>(*AppState::initial());
    start->showState = show();
    const AppStatePtr before = start;
    const AppStatePtr after = appStateReducer(before, UpdateActorName{actor("a2"), "Sondheim"});
    tavrel::testing::expectOnlyChanged(*before, *after, {tavrel::testing::Slice::show});
    EXPECT_EQ(after->showState->actors.at(actor("a2")).name, "Sondheim");
    // Sharing is checked at two levels: the whole track map is carried over, while the artist map
    // is a new one that still shares the untouched record of a1.
    EXPECT_EQ(after->showState->tracks.sharesStorageWith(before->showState->tracks), true);
    EXPECT_EQ(after->showState->actors.ptr(actor("a1")),
              before->showState->actors.ptr(actor("a1")));
}
