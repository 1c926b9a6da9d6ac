/*
 * Checks the selectors that derive display data from an AppState: the combined cast, nested
 * presets, slide size, track rows and insert position, subtitle values and selected elements. Each
 * state starts from AppState::initial() and has slices replaced through nested copyWith calls,
 * whose results must be assigned back into the enclosing copy. The two fixtures build their sample
 * in the constructor and keep it in `state`, which a test may swap for a changed copy before it
 * calls a selector. Helpers flatten maps into short strings, so one comparison covers keys, values
 * and order together.
 */
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/selectors/element_selectors.h"
#include "app/store/selectors/setup_selectors.h"
#include "app/store/selectors/slide_size_selectors.h"

#include "app/store/actions.h"
#include "app/store/app_state.h"
#include "app/store/config_editor/config_editor_state_reducer.h"
#include "core/elements/layout_element_model.h"
#include "core/elements/multi_child_element_models.h"
#include "core/models/combined_assignments.h"
#include "core/models/copy_with.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrel {
namespace {

using SelectorTexts = std::vector<std::string>;

// The uid doubles as the name. Assignments go in as listed, and the tests compare them in that
// order, so reordering a literal can change an expected result. Special values such as "CUT" and
// "UNASSIGNED" are passed as ordinary actor uids.
PresetModel selectorPreset(std::string uid, std::vector<std::pair<std::string, std::string>> cast)
{
    PresetModel p;
    p.uid = uid;
    p.name = uid;
    for (auto &[track, actor] : cast)
        p.castChange.assignments.insert(TrackRef{track}, ActorRef{actor});
    return p;
}

// Keeps the iteration order of the map, so t1 cast with ann followed by t2 cast with ben gives
// {"t1=ann", "t2=ben"}, and a mere change of order fails the comparison.
SelectorTexts assignmentsOf(const CastChangeModel &cast)
{
    SelectorTexts texts;
    for (const auto &entry : cast.assignments)
        texts.push_back(entry.key.uid + "=" + entry.value->uid);
    return texts;
}

// A show whose base preset casts three tracks, with an understudy preset and a cut preset.
class CastChangeSelectorTest : public ::testing::Test
{
protected:
    CastChangeSelectorTest()
    {
        // The inner copyWith replaces the show slice within the copied AppState. The three presets
        // overlap on purpose: all cast t1, "cover" leaves t2 unassigned, and "cut" marks t3 as
        // cut.
        state = copyWith(AppState::initial(), [](AppState &s) {
            s.showState = copyWith(s.showState, [](ShowState &show) {
                show.presets.insert(
                    "base", selectorPreset("base", {{"t1", "ann"}, {"t2", "ben"}, {"t3", "cy"}}));
                show.presets.insert("cover",
                                    selectorPreset("cover", {{"t1", "dee"}, {"t2", "UNASSIGNED"}}));
                show.presets.insert("cut", selectorPreset("cut", {{"t1", "eve"}, {"t3", "CUT"}}));
            });
        });
    }

    // Replaces `state` with a copy that differs in the config editor slice, so a reference taken
    // from the earlier state does not see the new selection. The uids are not checked against the
    // show, which lets tests name presets that do not exist.
    void configure(std::string selected, SelectorTexts nested)
    {
        state = copyWith(state, [&](AppState &s) {
            s.configEditorState = copyWith(s.configEditorState, [&](ConfigEditorState &c) {
                c.selectedPresetId = selected;
                c.nestedPresets = nested;
            });
        });
    }

    AppStatePtr state;
};

TEST_F(CastChangeSelectorTest, LaterNestedPresetsWinExceptWhereTheyAreUnassigned)
{
    // t1 goes from ann to dee to eve as the nested presets apply in turn. The UNASSIGNED for t2 in
    // "cover" does not displace ben, while CUT is a value like an actor and replaces cy.
    configure("base", {"cover", "cut"});
    EXPECT_EQ(assignmentsOf(selectDisplayedCastChange(*state)),
              (SelectorTexts{"t1=eve", "t2=ben", "t3=CUT"}));

    // With the order swapped, "cover" comes last and t1 ends as dee. It has no entry for t3, so
    // the CUT from the earlier preset stays.
    configure("base", {"cut", "cover"});
    EXPECT_EQ(assignmentsOf(selectDisplayedCastChange(*state)),
              (SelectorTexts{"t1=dee", "t2=ben", "t3=CUT"}));

    configure("cover", {});
    EXPECT_EQ(assignmentsOf(selectDisplayedCastChange(*state)),
              (SelectorTexts{"t1=dee", "t2=UNASSIGNED"}))
        << "the selected preset's own entries stand as they are";
}

TEST_F(CastChangeSelectorTest, TheSlidesDrawWhatTheAssignmentEditorShows)
{
    // The editor's combination: the selected preset from the show, the nested ones as the setup
    // screen lists them.
    const auto editorShows = [this] {
        // Captured through `this`, the state is read when the lambda is called, so each call sees
        // the configuration set just before it.
        const PresetModel *selected =
            state->showState->presets.find(state->configEditorState->selectedPresetId);
        SelectorTexts texts;
        // This combination is keyed by plain track uid and wraps the actor in a value with an
        // actorRef. Formatting it like assignmentsOf makes the two results comparable.
        for (const auto &entry : buildCombinedAssignments(selected, selectNestedPresets(*state)))
            texts.push_back(entry.key + "=" + entry.value->actorRef.uid);
        return texts;
    };
    // "blank" adds two cases the fixture lacks: an empty actor uid for t2, and t4, a track that no
    // other preset casts.
    state = copyWith(state, [](AppState &s) {
        s.showState = copyWith(s.showState, [](ShowState &show) {
            show.presets.insert("blank", selectorPreset("blank", {{"t2", ""}, {"t4", "fay"}}));
        });
    });
    // The rows vary the nesting order, select presets that lack some tracks, nest "base" itself,
    // and select "gone", a uid without a preset.
    const std::vector<std::pair<std::string, SelectorTexts>> configurations = {
        {"base", {}},
        {"base", {"cover"}},
        {"base", {"cover", "cut"}},
        {"base", {"cut", "cover", "blank"}},
        {"cover", {"blank", "cut"}},
        {"cut", {"base", "cover"}},
        {"gone", {"cover"}},
    };
    for (const auto &[selected, nested] : configurations) {
        SCOPED_TRACE(selected + " with " + std::to_string(nested.size()) + " nested");
        configure(selected, nested);
        // The expected side is computed, not written out, so this pins agreement between the two
        // paths, order included. The exact values are pinned by the test above.
        EXPECT_EQ(assignmentsOf(selectDisplayedCastChange(*state)), editorShows());
    }
}

TEST_F(CastChangeSelectorTest, NestedPresetsInTheirOrder)
{
    // "cover" was added to the show before "cut", so getting "cut" first proves that the order
    // comes from nestedPresets and not from the show.
    configure("base", {"cut", "cover", "gone"});
    SelectorTexts uids;
    for (const PresetModel &p : selectNestedPresets(*state))
        uids.push_back(p.uid);
    EXPECT_EQ(uids, (SelectorTexts{"cut", "cover"})) << "a uid that names no preset is skipped";
}

TEST_F(CastChangeSelectorTest, RemovingTheSelectedPresetLeavesTheEmptyCastChange)
{
    configure("cover", {"cut"});
    // Only the config editor reducer runs, so the show slice still holds "cover". The cast must be
    // empty because the selection was cleared, even though "cut" had been nested.
    const AppStatePtr removed = copyWith(state, [](AppState &s) {
        s.configEditorState = configEditorStateReducer(s.configEditorState, RemovePreset{"cover"});
    });
    EXPECT_EQ(removed->configEditorState->selectedPresetId, "");
    EXPECT_TRUE(selectDisplayedCastChange(*removed).assignments.empty());
}

TEST(SlideSizeSelector, TheStandardSizeTurnedByTheOrientation)
{
    // Both portrait forms swap width and height, and the inverted one has the same size as the
    // upright one.
    for (const auto &[orientation, expected] : std::vector<std::pair<SlideOrientation, QSizeF>>{
             {SlideOrientation::landscape, QSizeF(1920, 1080)},
             {SlideOrientation::portrait, QSizeF(1080, 1920)},
             {SlideOrientation::portraitInverted, QSizeF(1080, 1920)}}) {
        SCOPED_TRACE(toString(orientation));
        const AppStatePtr state = copyWith(AppState::initial(), [&](AppState &s) {
            s.showState = copyWith(s.showState,
                                   [&](ShowState &show) { show.slideOrientation = orientation; });
        });
        EXPECT_EQ(selectActualSlideSize(*state), expected);
    }
}

// The title and internal title differ, so a test can tell which of them a selector passed on.
TrackModel track(std::string uid)
{
    TrackModel t;
    t.ref = TrackRef{uid};
    t.title = "Title " + uid;
    t.internalTitle = uid;
    return t;
}

// Tracks A, divider X, B.
AppStatePtr trackList(std::string selected)
{
    return copyWith(AppState::initial(), [&](AppState &s) {
        s.showState = copyWith(s.showState, [](ShowState &show) {
            show.tracks.insert(TrackRef{"A"}, track("A"));
            show.tracks.insert(TrackRef{"B"}, track("B"));
            show.trackIndex = {TrackIndex{TrackRef{"A"}},
                               TrackIndexDivider{.uid = "X", .title = "Act Two"},
                               TrackIndex{TrackRef{"B"}}};
        });
        s.configEditorState = copyWith(s.configEditorState, [&](ConfigEditorState &c) {
            c.selectedTrackRef = TrackRef{selected};
        });
    });
}

TEST(TrackInsertIndex, GoesAfterTheSelectedTrackOrAtTheEnd)
{
    struct Row
    {
        const char *selected;
        std::int64_t expected;
    };
    // The list positions are A 0, X 1 and B 2. Selecting A gives 0 + 1 = 1, which is ahead of the
    // divider, and B gives 3. No selection gives the list size, 3, but a ref missing from the list
    // gives 0, the top.
    for (const Row &row : std::vector<Row>{{"B", 3}, {"", 3}, {"A", 1}, {"stale", 0}}) {
        SCOPED_TRACE(row.selected);
        EXPECT_EQ(selectTrackInsertIndex(*trackList(row.selected)), row.expected);
    }

    const AppStatePtr empty = copyWith(AppState::initial(), [](AppState &s) {
        s.configEditorState = copyWith(
            s.configEditorState, [](ConfigEditorState &c) { c.selectedTrackRef = TrackRef{"A"}; });
    });
    EXPECT_EQ(selectTrackInsertIndex(*empty), 0) << "an empty list appends";
}

TEST(TrackViewModels, OneRowPerEntryInListOrder)
{
    const std::vector<TrackOrDividerViewModel> rows = selectTrackViewModels(*trackList(""));
    // Stops the test on a wrong size, since the lines below index three rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].type, TrackOrDividerViewModelType::track);
    EXPECT_EQ(rows[0].track->title, "Title A");
    EXPECT_EQ(rows[1].type, TrackOrDividerViewModelType::divider);
    EXPECT_EQ(rows[1].divider->title, "Act Two");
    EXPECT_EQ(rows[2].track->ref, TrackRef{"B"});
}

TEST(SubtitleFieldValues, TheArtistsValuesOrNone)
{
    ActorModel withValues;
    withValues.ref = ActorRef{"a1"};
    withValues.subtitleValues.insert("f1", "Swing");
    withValues.subtitleValues.insert("f2", "Dance captain");
    ActorModel without;
    without.ref = ActorRef{"a2"};
    const AppStatePtr state = copyWith(AppState::initial(), [&](AppState &s) {
        s.showState = copyWith(s.showState, [&](ShowState &show) {
            show.actors.insert(withValues.ref, withValues);
            show.actors.insert(without.ref, without);
        });
    });

    // An artist without values and a ref that names no artist both give an empty map, so callers
    // need not tell them apart.
    const OrderedMap<std::string, std::string> values =
        selectSubtitleFieldValues(*state, ActorRef{"a1"});
    EXPECT_EQ(values.keys(), (SelectorTexts{"f1", "f2"}));
    EXPECT_EQ(values.at("f2"), "Dance captain");
    EXPECT_TRUE(selectSubtitleFieldValues(*state, ActorRef{"a2"}).empty());
    EXPECT_TRUE(selectSubtitleFieldValues(*state, ActorRef{"nobody"}).empty());
}

LayoutElementModel element(std::string_view path, double x)
{
    LayoutElementModel e;
    e.uid = ElementRef::fromString(path);
    e.xPos = x;
    return e;
}

// Slide s1 holds a top-level x and a group g of g/a and g/b; s1 is selected.
class ElementSelectorTest : public ::testing::Test
{
protected:
    ElementSelectorTest()
    {
        GroupElementModel content;
        // Children are keyed by their full path, "g/a", not by "a" alone. The group is built from
        // the inside out, each part being complete before it is placed in the next.
        for (const LayoutElementModel &child : {element("g/a", 1), element("g/b", 2)})
            content.children.insert(child.uid, child);
        LayoutElementModel group = element("g", 50);
        group.child = content;
        SlideModel slide;
        slide.uid = "s1";
        slide.elements.insert(group.uid, group);
        slide.elements.insert(ElementRef::fromString("x"), element("x", 3));
        state = copyWith(AppState::initial(), [&](AppState &s) {
            s.slidesState = copyWith(
                s.slidesState, [&](SlidesState &slides) { slides.slides.insert("s1", slide); });
            s.editorState = copyWith(s.editorState, [](SlideEditorState &e) {
                e.selectedSlideId = "s1";
                // "x" is selected first although the slide holds it after "g", so selection order
                // and tree order give different results.
                e.selectedElementIds = {ElementRef::fromString("x"), ElementRef::fromString("g/b"),
                                        ElementRef::fromString("deleted")};
            });
        });
    }

    static SelectorTexts pathsOf(const ElementMap &elements)
    {
        SelectorTexts paths;
        // The cast to int drops the decimals that std::to_string would print for a double, giving
        // "x@3" for an xPos of 3.
        for (const auto &entry : elements)
            paths.push_back(entry.key.path() + "@" + std::to_string(int(entry.value->xPos)));
        return paths;
    }

    AppStatePtr state;
};

TEST_F(ElementSelectorTest, FindsSelectedElementsAnywhereInTheTreeInSelectionOrder)
{
    EXPECT_EQ(pathsOf(selectSelectedElements(*state)), (SelectorTexts{"x@3", "g/b@2"}))
        << "a ref inside a group is found there, a stale ref is skipped";
    // Neither ref is selected, so the explicit list alone decides. A group and its own child can
    // be asked for together and each gets an entry.
    EXPECT_EQ(pathsOf(selectElements(*state,
                                     {ElementRef::fromString("g"), ElementRef::fromString("g/a")})),
              (SelectorTexts{"g@50", "g/a@1"}));
    EXPECT_EQ(
        selectElements(*state, {ElementRef::fromString("x")}).ptr(ElementRef::fromString("x")),
        state->slidesState->slides.at("s1").elements.ptr(ElementRef::fromString("x")))
        << "the selected element is shared, not copied";
}

TEST_F(ElementSelectorTest, NothingWithoutTheSelectedSlide)
{
    // The selected element ids stay in place and "x" still exists in s1, so the empty results come
    // from the slide id alone.
    const AppStatePtr noSlide = copyWith(state, [](AppState &s) {
        s.editorState =
            copyWith(s.editorState, [](SlideEditorState &e) { e.selectedSlideId = "gone"; });
    });
    EXPECT_TRUE(selectSelectedElements(*noSlide).empty());
    EXPECT_TRUE(selectElements(*noSlide, {ElementRef::fromString("x")}).empty());
}

} // namespace
} // namespace tavrel
