// The guided tour on the real store: the states its steps build, moving between them, the
// trigger that moves on by itself, and shows that lack what a step needs.
#include "app/effects/app_store.h"
#include "app/effects/file/showfile_actions.h"
#include "app/effects/tour/tour_navigation.h"
#include "app/store/common_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/editor/editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/slides/slides_actions.h"
#include "app/store/store_test_support.h"
#include "app/store/tour/tour_memory.h"
#include "app/store/tour/tour_steps.h"
#include "core/elements/text_element_models.h"
#include "core/slides/imported_show_data.h"
#include "showfile_test_support.h"
#include "tests/app/utils/element_ops_test_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

using ops_testing::box;

// Passed to every step built through goTo, because label positions depend on the window size;
// TheCanvasLabelFollowsTheWindowSize uses another size on purpose.
const QSizeF kWindow(1600, 900);

// A show like the demonstration show, cut down to the given numbers of slides and presets.
std::shared_ptr<const ImportedShowData> showWith(int slides, int presets, bool cast = true)
{
    auto show = std::make_shared<ImportedShowData>();
    ShowDataModel &data = show->showData;
    if (cast) {
        // Insertion order matters here: the setup steps are expected to select artist-catniss and
        // track-polly. Polly goes in before Elijah although its uid sorts after it, so a lookup by
        // sorted uid would not pass.
        for (const auto &[uid, name] : std::vector<std::pair<std::string, std::string>>{
                 {"artist-catniss", "Catniss"}, {"artist-max", "Maximillion"}}) {
            ActorModel actor;
            actor.ref = ActorRef{uid};
            actor.name = name;
            data.actors.insert(actor.ref, actor);
        }
        for (const auto &[uid, title] : std::vector<std::pair<std::string, std::string>>{
                 {"track-polly", "Polly"}, {"track-elijah", "Elijah"}}) {
            TrackModel track;
            track.ref = TrackRef{uid};
            track.title = title;
            track.internalTitle = title;
            data.tracks.insert(track.ref, track);
            // The index by name must point at the same ref as the track map, so both are filled
            // together and both use the plain title as the key text.
            data.trackRefsByName.insert(title, track.ref);
        }
    }
    const std::vector<std::pair<std::string, std::string>> presetNames{
        {PresetModel::builtIn().uid, "Default"},
        {"preset-max-off", "Max Off"},
        {"preset-noodle-off", "Noodle Off"}};
    // The name list has three entries and is read without a bounds check, so presets must be 0 to
    // 3. The built-in preset comes first: showWith(1, 1) has no Max Off, while showWith(1, 2) has
    // it.
    for (int i = 0; i < presets; ++i) {
        PresetModel preset;
        preset.uid = presetNames[i].first;
        preset.name = presetNames[i].second;
        data.presets.insert(preset.uid, preset);
    }
    // The uid counts from 1 and the index from 0, so i = 0 gives "slide-1" at index 0. Each slide
    // holds an element with the same id "t", so a test can select "t" on whichever slide is open.
    for (int i = 0; i < slides; ++i) {
        SlideModel slide;
        slide.uid = "slide-" + std::to_string(i + 1);
        slide.index = i;
        slide.elements = mapOf({box("t", 100, 100, 400, 100, TextElementModel{})});
        show->slideData.slides.insert(slide.uid, slide);
    }
    return show;
}

// Gives each test a fresh store on a fake clock. An error that reaches the store's handler fails
// the test at tear-down, even when its own checks pass.
class TourTest : public ::testing::Test
{
protected:
    void SetUp() override { m_app = makeAppStore(servicesWith(clock, errors.handler())); }
    void TearDown() override { EXPECT_TRUE(errors.entries.empty()); }

    Store &store() { return *m_app.store; }
    // Refers into the state the store holds now. A dispatch can replace that state, so call this
    // again afterwards instead of keeping the reference.
    const AppState &state() { return *store().state(); }
    const TourState &tour() { return *state().tourState; }
    // The kept step states and the trigger live in the store's services and not in AppState, so
    // tests read them here to see what the tour remembers between dispatches.
    TourMemory &memory() { return *store().services().tour; }

    void open(std::shared_ptr<const ImportedShowData> show)
    {
        store().dispatch(ImportShowData{std::move(show)});
    }
    void goTo(std::int64_t index) { store().dispatch(goToTourStep(kWindow, index)); }
    // What the card's Next does.
    void next() { goTo(tour().currentStepIndex + 1); }
    // What each step with an advance predicate asks the user to do, else Next.
    void doWhatTheStepAsks()
    {
        // The numbered cases must match the steps whose rows have waits set to true in the table
        // below: 7, 8, 9, 10 and 18. If another step gains a predicate without a case here, Next
        // is used for it and the tests no longer show that the user's own action moves the tour
        // on.
        switch (tour().currentStepIndex) {
        case 7:
            store().dispatch(SelectSlide{state().slidesState->slides.keyAt(0)});
            break;
        case 8:
            store().dispatch(SelectElements{{ElementRef::fromSingle("t")}});
            break;
        case 9:
            // Needs a second slide. The test with smaller shows calls this only while a predicate
            // is set, and step 9 has none when the show has a single slide.
            store().dispatch(SelectSlide{state().slidesState->slides.keyAt(1)});
            break;
        case 10:
            store().dispatch(SelectPreset{"preset-max-off"});
            break;
        case 18:
            store().dispatch(ChangePrimaryRoute{PrimaryRoute::lumenos});
            break;
        default:
            next();
        }
    }

    // The clock and the error record are declared before the store, so they are destroyed after
    // it; the store's services are built from both.
    FakeClock clock;
    RecordedErrors errors;

private:
    AppStore m_app;
};

// What one step must show when built. An empty page or slide means that the row makes no claim
// about it, and waits means that the step carries an advance predicate.
struct StepScreen
{
    std::int64_t index;
    PrimaryRoute route;
    std::optional<ShowSetupPage> page;
    // The slide the editor shows; nullopt where the step keeps the one before.
    std::optional<std::string> slide;
    OverlayLocation location;
    bool waits;
    std::size_t indicators;
};

// Each step is built straight from the same imported state and not from the step before it. A step
// must therefore set up its whole screen itself, since it cannot count on an earlier one having
// run.
TEST_F(TourTest, EachStepBuildsItsScreenFromTheCurrentStateAndKeepsTheShow)
{
    open(showWith(3, 3));
    // With three slides the editor steps run through the show: no slide at 7, slide-1 at 8 and 9,
    // slide-2 from 10 to 12 and slide-3 from 13 to 18. A cut-down show would change these rows, as
    // the fallback test at the end of this fixture shows.
    const std::vector<StepScreen> steps{
        {0, PrimaryRoute::fileManager, {}, {}, OverlayLocation::bottomRight, false, 0},
        {1, PrimaryRoute::fileManager, {}, {}, OverlayLocation::bottomRight, false, 0},
        {2, PrimaryRoute::fileManager, {}, {}, OverlayLocation::bottomRight, false, 5},
        {3, PrimaryRoute::setup, ShowSetupPage::artists, {}, OverlayLocation::bottomLeft, false, 4},
        {4, PrimaryRoute::setup, ShowSetupPage::tracks, {}, OverlayLocation::bottomRight, false, 3},
        {5, PrimaryRoute::setup, ShowSetupPage::presets, {}, OverlayLocation::bottomLeft, false, 4},
        {6,
         PrimaryRoute::setup,
         ShowSetupPage::configuration,
         {},
         OverlayLocation::bottomRight,
         false,
         2},
        {7, PrimaryRoute::editor, {}, "", OverlayLocation::bottomLeft, true, 6},
        {8, PrimaryRoute::editor, {}, "slide-1", OverlayLocation::bottomLeft, true, 1},
        {9, PrimaryRoute::editor, {}, "slide-1", OverlayLocation::bottomLeft, true, 1},
        {10, PrimaryRoute::editor, {}, "slide-2", OverlayLocation::bottomLeft, true, 1},
        {11, PrimaryRoute::editor, {}, "slide-2", OverlayLocation::bottomLeft, false, 0},
        {12, PrimaryRoute::editor, {}, "slide-2", OverlayLocation::bottomLeft, false, 1},
        {13, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomLeft, false, 0},
        {14, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomLeft, false, 1},
        {15, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomLeft, false, 0},
        {16, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomLeft, false, 0},
        {17, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomLeft, false, 1},
        {18, PrimaryRoute::editor, {}, "slide-3", OverlayLocation::bottomRight, true, 1},
        {19, PrimaryRoute::lumenos, {}, {}, OverlayLocation::bottomRight, false, 0},
        {20, PrimaryRoute::lumenos, {}, {}, OverlayLocation::bottomRight, false, 1},
    };
    const AppStatePtr from = store().state();
    for (const StepScreen &expected : steps) {
        SCOPED_TRACE(expected.index);
        // Held in a variable because t refers to a part of this state, which has to stay alive
        // while the checks read it.
        const AppStatePtr built = getTourState(from, expected.index, kWindow);
        const TourState &t = *built->tourState;
        EXPECT_EQ(t.currentStepIndex, expected.index);
        EXPECT_FALSE(t.currentStep.text.empty());
        EXPECT_EQ(t.currentStep.overlayLocation, expected.location);
        EXPECT_EQ(bool(t.currentStep.advancePredicate), expected.waits);
        EXPECT_EQ(t.currentStep.indicators.size(), expected.indicators);
        EXPECT_EQ(built->navState->primaryRoute, expected.route);
        if (expected.page) {
            EXPECT_EQ(built->navState->showSetupPage, *expected.page);
        }
        // The "" in row 7 is a value and not an empty optional, so it is checked: the editor must
        // open with no slide selected, which leaves the first one for the user to pick.
        if (expected.slide) {
            EXPECT_EQ(built->editorState->selectedSlideId, *expected.slide);
        }
        // A step may change the route, the selections and the tour's own state, but the show and
        // its slides have to come through as they were; the tour runs on the user's real show.
        EXPECT_EQ(built->showState, from->showState);
        EXPECT_EQ(built->slidesState, from->slidesState);
    }
}

// Noodle Off is chosen beforehand, so step 5 passes only if it selects the first preset, the
// built-in one, whatever was chosen before.
TEST_F(TourTest, TheSetupStepsSelectTheFirstArtistTrackAndPreset)
{
    open(showWith(3, 3));
    store().dispatch(SelectPreset{"preset-noodle-off"});
    const AppStatePtr from = store().state();
    EXPECT_EQ(getTourState(from, 3, kWindow)->configEditorState->selectedActorRef.uid,
              "artist-catniss");
    EXPECT_EQ(getTourState(from, 4, kWindow)->configEditorState->selectedTrackRef.uid,
              "track-polly");
    EXPECT_EQ(getTourState(from, 5, kWindow)->configEditorState->selectedPresetId,
              PresetModel::builtIn().uid);
    EXPECT_EQ(getTourState(from, 20, kWindow)->connectedLumenosState->isSearching, false);
}

// The cards are compared character by character, with their double spaces, line breaks and
// spelling, so a tidied text fails here. No show is imported, which means that the texts and
// instructions must come out for an empty store too.
TEST_F(TourTest, CardsKeepTheirWordingToTheLetter)
{
    const AppStatePtr from = store().state();
    const auto step = [&](std::int64_t index) {
        // Returns a copy of the step, because the state built for it need not outlive this call.
        return getTourState(from, index, kWindow)->tourState->currentStep;
    };
    EXPECT_EQ(step(0).text, "Welcome to Tavrel Orvant! Hit next to start the guided tour. You can "
                            "hit Dismiss at any point to make your own way.");
    const std::vector<std::pair<std::int64_t, std::string>> fragments{
        {3, "Tracks, Cast Changes  show specific settings.\n \nThis is the Artists"},
        {4, "likened to \"Roles\", like Lead roles, Ensemble roles, orchestra roles etc"},
        {8, "(for use with Tavrel Lumeno),  set a background"},
        {9, "font style.\n\n To edit the text, double click on it."},
        {12, "Trio's, under the hood"},
        {15, "reordered by draging and dropping them"},
        {16, "you can either: \n - Export them"},
        {18, "any Web Browser enabled Smart TV's.\n\nClick on the Manage Lumenos tab to continue."},
    };
    for (const auto &[index, fragment] : fragments)
        EXPECT_NE(step(index).text.find(fragment), std::string::npos) << index;
    EXPECT_TRUE(step(7).text.ends_with("get yourself familiar with the layout here. "));
    EXPECT_EQ(step(7).instruction, "Once you are ready to continue, select the first slide from "
                                   "the slide drawer on the left.");
    EXPECT_EQ(step(8).instruction, "Click on a text element on the slide to continue");
    EXPECT_EQ(step(10).instruction, "Select the \"Max Off\" cast change Preset to continue.");
    // The 32 characters are the 30 of the sentence and the two line breaks after it, so only the
    // opening of the last card is fixed.
    EXPECT_EQ(step(20).text.substr(0, 32), "This concludes our brief tour.\n\n");
}

// The tour has steps 0 to 20, so -1 and 21 are the nearest values outside it. The caller gets back
// the pointer it passed in, which lets it tell that there was no step to build.
TEST_F(TourTest, StepsOutsideTheTourGiveTheStateItself)
{
    const AppStatePtr from = store().state();
    EXPECT_EQ(getTourState(from, -1, kWindow), from);
    EXPECT_EQ(getTourState(from, 21, kWindow), from);
}

// Step 13 starts with a fresh editor while step 9 keeps the present one. Both are built from a
// state with an element selected and the zoom at 150, so the two results differ only through the
// step.
TEST_F(TourTest, AFreshEditorClearsTheSelectionAndKeepsTheZoom)
{
    open(showWith(3, 3));
    store().dispatch(SelectSlide{"slide-1"});
    store().dispatch(SelectElements{{ElementRef::fromSingle("t")}});
    store().dispatch(SetZoomPercent{150});
    const AppStatePtr from = store().state();
    // The named pointer keeps the built state alive for the reference taken from it on the next
    // line; a temporary would be gone by then.
    const AppStatePtr freshState = getTourState(from, 13, kWindow);
    const SlideEditorState &fresh = *freshState->editorState;
    EXPECT_EQ(fresh.selectedSlideId, "slide-3");
    EXPECT_TRUE(fresh.selectedElementIds.empty());
    EXPECT_EQ(fresh.zoomPercent, 150);
    // Step 9 keeps the editor, selection included.
    const AppStatePtr keptState = getTourState(from, 9, kWindow);
    const SlideEditorState &kept = *keptState->editorState;
    EXPECT_EQ(kept.selectedElementIds.size(), 1u);
}

// For a window of 2000 by 1000 the label sits at 900, which is 100 left of the middle, and at 500,
// half the height. A position fixed for kWindow would not give these numbers.
TEST_F(TourTest, TheCanvasLabelFollowsTheWindowSize)
{
    const TourStep step =
        getTourState(store().state(), 7, QSizeF(2000, 1000))->tourState->currentStep;
    ASSERT_FALSE(step.indicators.empty());
    EXPECT_EQ(step.indicators[0].label, "Slide Canvas");
    EXPECT_EQ(step.indicators[0].left, 900.0);
    EXPECT_EQ(step.indicators[0].top, 500.0);
}

TEST_F(TourTest, DoingWhatEachStepAsksWalksTheWholeTourAndFinishEndsIt)
{
    open(showWith(3, 3));
    goTo(0);
    EXPECT_TRUE(tour().isTouring);
    std::vector<std::int64_t> visited{tour().currentStepIndex};
    // The guard ends the loop if a step fails to move on; the comparison of visited steps then
    // reports where the tour stuck instead of the test hanging.
    for (int guard = 0; guard < 40 && tour().isTouring && tour().currentStepIndex < 20; ++guard) {
        doWhatTheStepAsks();
        visited.push_back(tour().currentStepIndex);
    }
    std::vector<std::int64_t> expected(21);
    for (int i = 0; i <= 20; ++i)
        expected[i] = i;
    EXPECT_EQ(visited, expected);
    // Steps 0 to 19 have been left and kept, which makes 20; step 20 is still current. It has no
    // predicate, so no trigger step is set either.
    EXPECT_EQ(memory().completedTourStates.size(), 20u);
    EXPECT_EQ(memory().triggerStep, -1);

    // Next on the last card asks for step 21, which lies past the end and finishes the tour. The
    // index goes back to 0, and the kept states and the trigger are dropped, so a later tour
    // starts with nothing from this one.
    next();
    EXPECT_FALSE(tour().isTouring);
    EXPECT_EQ(tour().currentStepIndex, 0);
    EXPECT_TRUE(memory().completedTourStates.empty());
    EXPECT_FALSE(memory().trigger);
    // The window stays where the tour left it.
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::lumenos);
}

// Leaving a step stores the state as it is at that moment, with whatever the user changed during
// the step, and Back brings that state back.
TEST_F(TourTest, BackReturnsToTheStateAsItWasLeft)
{
    open(showWith(3, 3));
    goTo(0);
    for (int i = 0; i < 3; ++i)
        next();
    ASSERT_EQ(tour().currentStepIndex, 3);
    // The user picks another artist before moving on.
    store().dispatch(SelectActor{ActorRef{"artist-max"}});
    next();
    EXPECT_EQ(state().navState->showSetupPage, ShowSetupPage::tracks);
    // Building step 3 anew would select artist-catniss, so finding artist-max below proves that
    // the kept state was restored and not rebuilt.
    goTo(tour().currentStepIndex - 1);
    EXPECT_EQ(tour().currentStepIndex, 3);
    EXPECT_EQ(state().configEditorState->selectedActorRef.uid, "artist-max");
    EXPECT_EQ(state().navState->showSetupPage, ShowSetupPage::artists);
}

// Back on the first card would ask for -1. Unlike a step past the end, a negative one must not
// finish the tour.
TEST_F(TourTest, ANegativeStepKeepsTheTourWhereItIs)
{
    open(showWith(3, 3));
    goTo(0);
    next();
    goTo(-1);
    EXPECT_TRUE(tour().isTouring);
    EXPECT_EQ(tour().currentStepIndex, 1);
}

// The trigger checks the step's predicate on state changes: slide-2 leaves the tour at 7, while
// slide-1 moves it on within the same dispatch. Afterwards the trigger belongs to step 8, which
// waits for a request of its own.
TEST_F(TourTest, SelectingTheFirstSlideMovesOnFromTheEditorStepWithoutNext)
{
    open(showWith(3, 3));
    goTo(7);
    ASSERT_EQ(tour().currentStepIndex, 7);
    EXPECT_EQ(tour().currentStep.blockedHint, "Select the first Slide to continue.");
    store().dispatch(SelectSlide{"slide-2"});
    EXPECT_EQ(tour().currentStepIndex, 7);
    store().dispatch(SelectSlide{"slide-1"});
    EXPECT_EQ(tour().currentStepIndex, 8);
    EXPECT_EQ(memory().triggerStep, 8);
}

TEST_F(TourTest, AnEndedTourIsNotMovedOnByItsLastTrigger)
{
    open(showWith(3, 3));
    goTo(7);
    // Ends the tour while the trigger for step 7 is waiting. If it still worked, the first slide
    // selected next would put the tour back on at step 8.
    endTour(store());
    store().dispatch(SelectSlide{"slide-1"});
    EXPECT_FALSE(tour().isTouring);
    EXPECT_EQ(tour().currentStepIndex, 0);
}

// The early preset does not count while step 9 waits for the second slide. Once that slide is
// selected, step 10 finds its request met and is passed at once, so one dispatch goes from 9 to
// 11. Step 10 still counts as completed, and 11 does not because it is current.
TEST_F(TourTest, APresetChosenBeforeItsStepMovesTheTourOnOnce)
{
    open(showWith(3, 3));
    goTo(9);
    store().dispatch(SelectPreset{"preset-max-off"});
    ASSERT_EQ(tour().currentStepIndex, 9);
    // Step 10's request is met already: the tour goes straight on to 11 and waits there.
    store().dispatch(SelectSlide{"slide-2"});
    EXPECT_TRUE(tour().isTouring);
    EXPECT_EQ(tour().currentStepIndex, 11);
    EXPECT_TRUE(memory().completedTourStates.contains(10));
    EXPECT_FALSE(memory().completedTourStates.contains(11));
}

// A step that asks for something the show lacks must have no predicate, or the user would be stuck
// on it. With no slides, steps 7 to 9 do not wait, and without Max Off step 10 does not. Step 18
// only asks for another route, so it waits for every show.
TEST_F(TourTest, AStepWhoseRequestTheShowCannotMeetMovesOnWithNext)
{
    struct Case
    {
        const char *name;
        int slides;
        int presets;
        bool cast;
        std::vector<std::int64_t> waiting;
    };
    // One slide serves steps 7 and 8, but step 9 asks for the second slide and falls away. Max Off
    // is the second preset, so two presets are enough for step 10.
    const std::vector<Case> cases{
        {"no slides, built-in preset only, no cast", 0, 1, false, {18}},
        {"one slide, two presets", 1, 2, true, {7, 8, 10, 18}},
        {"two slides", 2, 3, true, {7, 8, 9, 10, 18}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one store. The last case must wait at step 10 although the case before
        // it chose Max Off, so that choice may not carry over to the next show.
        open(showWith(c.slides, c.presets, c.cast));
        goTo(0);
        std::vector<std::int64_t> waited;
        // A whole tour takes 21 moves from step 0 to its end, so 40 leaves room and still stops a
        // tour that does not move on.
        for (int guard = 0; guard < 40 && tour().isTouring; ++guard) {
            if (tour().currentStep.advancePredicate) {
                waited.push_back(tour().currentStepIndex);
                doWhatTheStepAsks();
            } else {
                next();
            }
        }
        EXPECT_FALSE(tour().isTouring);
        EXPECT_EQ(waited, c.waiting);
    }
}

// Step 13 wants the third slide. With two slides it takes slide-2, and with none it leaves the
// selection empty; the artists step likewise gives a blank ref when there is no cast.
TEST_F(TourTest, MissingSlidesFallBackToTheLastOne)
{
    open(showWith(2, 3));
    const AppStatePtr from = store().state();
    EXPECT_EQ(getTourState(from, 13, kWindow)->editorState->selectedSlideId, "slide-2");
    open(showWith(0, 1, false));
    const AppStatePtr empty = store().state();
    EXPECT_EQ(getTourState(empty, 13, kWindow)->editorState->selectedSlideId, "");
    EXPECT_TRUE(getTourState(empty, 3, kWindow)->configEditorState->selectedActorRef.isBlank());
}

// The tour on a show opened from a file, with the real storage: another show opened or created
// during the tour is what Back returns to, never the show before it.
class TourShowChangeTest : public ShowfileFlowTest
{
protected:
    const TourState &tour() { return *state().tourState; }
    void goTo(std::int64_t index) { store().dispatch(goToTourStep(kWindow, index)); }
    void back() { goTo(tour().currentStepIndex - 1); }
    // Opens the file through the whole open flow and not by importing data, so the file path and
    // the working folder change along with the state. Returns whether the open succeeded.
    bool open(const fs::path &file)
    {
        OpenShowfileSource source;
        source.sourceFile = file;
        return run(openShowfileFrom(store(), source));
    }
};

TEST_F(TourShowChangeTest, BackAfterAnotherShowWasOpenedOrCreatedKeepsThatShow)
{
    addSlideWithBox();
    // First is written with one slide and Other after s2 was added, so the slide keys alone tell
    // which show is loaded.
    const fs::path first = writeShowFile("First");
    SlideModel second;
    second.uid = "s2";
    second.index = 1;
    store().dispatch(AddNewSlide{second});
    const fs::path other = writeShowFile("Other");

    ASSERT_TRUE(open(first));
    goTo(0);
    goTo(1);
    goTo(2);
    ASSERT_EQ(tour().currentStepIndex, 2);

    ASSERT_TRUE(open(other));
    // The state kept for step 1 belongs to First. Restoring it would bring back that show's path
    // and its single slide while the working folder holds Other, so only the step may go back.
    back();
    EXPECT_EQ(tour().currentStepIndex, 1);
    EXPECT_EQ(state().fileState->currentFilePath, other.string());
    EXPECT_EQ(state().slidesState->slides.keys(), (std::vector<std::string>{"s1", "s2"}));
    // The store's show is the working folder's show: it saves.
    ASSERT_TRUE(run(saveShowfile(store())));
    EXPECT_EQ(window.notices.messages().back(), "Show Saved");

    goTo(2);
    // The same rule for a new show, which has no file yet: Back must leave the path and the slides
    // empty and not return to Other.
    run(createShowfile(store()));
    back();
    EXPECT_EQ(tour().currentStepIndex, 1);
    EXPECT_EQ(state().fileState->currentFilePath, "");
    EXPECT_TRUE(state().slidesState->slides.empty());
    // Back within the new show still returns to the state as it was left.
    goTo(2);
    back();
    EXPECT_EQ(tour().currentStepIndex, 1);
    EXPECT_TRUE(state().slidesState->slides.empty());
}

} // namespace
} // namespace tavrel::testing
