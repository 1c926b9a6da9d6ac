/*
 * Checks the values a new application state starts with and how the reducer derives the next state
 * from it. A state holds its slices through shared pointers, and a reduced action yields a new
 * state that reuses the slices it does not change. The tests therefore compare addresses through
 * slicesOf: the same address means an untouched slice. copyWith makes the changed slices and
 * states by editing a copy, so the source stays as it was.
 */
#include "app/store/app_state.h"

#include "app/store/actions.h"
#include "core/models/copy_with.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrel {
namespace {

// The twelve slices of a state, in slice order, as untyped pointers for identity checks.
std::vector<const void *> slicesOf(const AppState &s)
{
    // The positions matter: later tests replace entry 0 for the slides, 1 for the editor and 11
    // for the tour. The pointers own nothing, so the state must outlive the list.
    return {s.slidesState.get(),         s.editorState.get(),
            s.showState.get(),           s.navState.get(),
            s.fileState.get(),           s.fontsState.get(),
            s.windowState.get(),         s.configEditorState.get(),
            s.copyBuffer.get(),          s.connectedLumenosState.get(),
            s.orvantSettingsState.get(), s.tourState.get()};
}

TEST(AppStateInitial, EverySliceStartsAtItsInitialValue)
{
    const AppStatePtr state = AppState::initial();
    // Stops the test at a missing slice, since every check below follows these pointers.
    for (const void *slice : slicesOf(*state))
        ASSERT_NE(slice, nullptr);

    const SlideEditorState &editor = *state->editorState;
    EXPECT_EQ(editor.selectedTool, SlideEditorTool::pointer);
    EXPECT_EQ(editor.selectedTrioTool, TrioToolSelection{});
    EXPECT_EQ(editor.selectedSlideId, "");
    EXPECT_TRUE(editor.containerizingId.isEmpty());
    EXPECT_FALSE(editor.isChoosingContainer);
    EXPECT_TRUE(editor.choosingContainerElementBuffer.empty());
    EXPECT_TRUE(editor.selectedElementIds.empty());
    EXPECT_TRUE(editor.openElementId.isEmpty());
    EXPECT_EQ(editor.zoomPercent, 100);
    EXPECT_FALSE(editor.showGrid);
    EXPECT_EQ(editor.drawerDisplay, SlideEditorDrawerDisplay::slideProperties);
    EXPECT_EQ(editor.openContainerItemId, "");

    EXPECT_TRUE(state->slidesState->slides.empty());

    const ShowState &show = *state->showState;
    // One preset exists from the start although the show is otherwise empty. If its id were
    // another, the lookup below would throw.
    ASSERT_EQ(show.presets.size(), 1u);
    const PresetModel &builtIn = show.presets.at("DEFAULT-BUILT-IN-PRESET");
    EXPECT_EQ(builtIn.name, "Default");
    EXPECT_EQ(builtIn.details, "");
    EXPECT_EQ(builtIn.colorTagIndex, -1);
    EXPECT_FALSE(builtIn.createdOnRemote);
    // One check covers seven containers, so a failure does not say which of them held something.
    EXPECT_TRUE(show.tracks.empty() && show.actors.empty() && show.trackIndex.empty() &&
                show.actorIndex.empty() && show.trackRefsByName.empty() &&
                show.subtitlesFields.empty());
    EXPECT_EQ(show.slideOrientation, SlideOrientation::landscape);

    EXPECT_EQ(state->navState->primaryRoute, PrimaryRoute::fileManager);
    EXPECT_EQ(state->navState->showSetupPage, ShowSetupPage::artists);

    const ManifestModel &manifest = state->fileState->manifest;
    // The joined text is empty only when all six parts are, so one comparison covers them.
    EXPECT_EQ(manifest.validationKey + manifest.showId + manifest.fileName + manifest.created +
                  manifest.modified + manifest.createdByVersion,
              "");
    EXPECT_EQ(manifest.fileVersion, 1);
    EXPECT_TRUE(manifest.requiredFonts.empty());
    EXPECT_FALSE(manifest.isDemoShow);
    EXPECT_EQ(state->fileState->currentFilePath, "");

    EXPECT_TRUE(state->fontsState->fonts.empty());
    EXPECT_EQ(state->windowState->size, QSizeF(0, 0));

    const ConfigEditorState &config = *state->configEditorState;
    // The same id as the preset found in the show above, so the first selection refers to a preset
    // that exists.
    EXPECT_EQ(config.selectedPresetId, "DEFAULT-BUILT-IN-PRESET");
    EXPECT_EQ(config.selectedTrackRef.uid, "");
    EXPECT_EQ(config.selectedActorRef.uid, "");
    EXPECT_TRUE(config.nestedPresets.empty());

    EXPECT_EQ(state->copyBuffer->buffer.slideId, "");
    EXPECT_TRUE(state->copyBuffer->buffer.elements.empty());

    EXPECT_TRUE(state->connectedLumenosState->lumenos.empty());
    EXPECT_FALSE(state->connectedLumenosState->isSearching);
    EXPECT_TRUE(state->connectedLumenosState->ownAddresses.empty());

    const LastOrvantExportSettingsModel &exportSettings =
        state->orvantSettingsState->lastExportSettings;
    EXPECT_EQ(exportSettings.exportDirectory, "");
    EXPECT_EQ(exportSettings.compressionRatio, 90);
    EXPECT_TRUE(exportSettings.overwriteExisting);
    EXPECT_EQ(exportSettings.interpolationType, ImageInterpolationType::average);
    EXPECT_TRUE(exportSettings.disabledSlideIds.empty());
    EXPECT_FALSE(exportSettings.clearExisting);

    const TourState &tour = *state->tourState;
    EXPECT_FALSE(tour.isTouring);
    EXPECT_EQ(tour.currentStepIndex, 0);
    // Joined for the same reason as the manifest's texts: one leftover character in any of the
    // three makes the result differ.
    EXPECT_EQ(tour.currentStep.text + tour.currentStep.instruction + tour.currentStep.blockedHint,
              "");
    EXPECT_TRUE(tour.currentStep.indicators.empty());
    EXPECT_EQ(tour.currentStep.overlayLocation, OverlayLocation::bottomRight);
    // Tests whether a predicate is set; it is not called.
    EXPECT_FALSE(tour.currentStep.advancePredicate);
}

TEST(AppStateInitial, EachCallBuildsFreshSlices)
{
    // Both states stay alive during the comparison, so different addresses mean separate objects
    // and not memory used again.
    const AppStatePtr a = AppState::initial();
    const AppStatePtr b = AppState::initial();
    EXPECT_NE(a->slidesState, b->slidesState);
    EXPECT_NE(a->showState, b->showState);
}

// A payload declared in this test, so no reducer of the application can have a handler for it.
struct Unknown
{
    static constexpr std::string_view kName = "Unknown";
};

TEST(AppStateReducer, ActionNoSliceHandlesKeepsEverySlice)
{
    // One starting state serves every action. It can be used again because reducing leaves it
    // unchanged.
    const AppStatePtr state = AppState::initial();
    // No reducer reacts to the tour trigger's actions or to Undo (which never reaches them).
    for (const Action &action : {Action(Unknown{}), Action(SetTourTrigger{}),
                                 Action(ClearTourTrigger{}), Action(Undo{})}) {
        SCOPED_TRACE(std::string(action.name()));
        const AppStatePtr next = appStateReducer(state, action);
        ASSERT_NE(next, nullptr);
        // The outer object is new even when nothing inside changed, so a changed state pointer
        // alone does not tell that a value differs. The slice addresses do.
        EXPECT_NE(next, state) << "a new state object for every reduced action";
        EXPECT_EQ(slicesOf(*next), slicesOf(*state));
    }
}

TEST(AppStateReducer, ExecuteReplayActionReplacesExactlyTheEditorAndSlidesSlices)
{
    const AppStatePtr state = AppState::initial();
    auto editor =
        copyWith(state->editorState, [](SlideEditorState &e) { e.selectedSlideId = "slide-1"; });
    // As empty as the initial slides but a different object, so comparing contents could not show
    // the replacement; comparing addresses does.
    auto slides = std::make_shared<const SlidesState>();

    const AppStatePtr next = appStateReducer(state, ExecuteReplayAction{editor, slides});

    EXPECT_EQ(next->editorState, editor);
    EXPECT_EQ(next->slidesState, slides);
    // Begins with the old state's addresses and swaps in the two carried slices. The other ten
    // entries must then match, which shows that the action touched nothing else.
    std::vector<const void *> expected = slicesOf(*state);
    expected[0] = slides.get();
    expected[1] = editor.get();
    EXPECT_EQ(slicesOf(*next), expected);
}

TEST(AppStateReducer, ApplyTourStateInstallsTheCarriedStateWithTheTourRunning)
{
    const AppStatePtr state = AppState::initial();
    // Built from a second initial state, so its slices have other addresses than those of the
    // current one, and a slice kept from the current state by mistake would show. Each level is
    // edited through its own copy: first the slice, then the state that points to it.
    const AppStatePtr step = copyWith(AppState::initial(), [](AppState &s) {
        s.navState =
            copyWith(s.navState, [](NavigationState &n) { n.primaryRoute = PrimaryRoute::setup; });
        s.tourState = copyWith(s.tourState, [](TourState &t) {
            t.currentStepIndex = 3;
            t.currentStep.text = "Artists";
        });
    });

    const AppStatePtr next = appStateReducer(state, ApplyTourState{step});

    // The carried state has isTouring false, so the reducer turns it on in a copy of the tour
    // slice. The step index 3 and the text come through unchanged.
    EXPECT_TRUE(next->tourState->isTouring);
    EXPECT_EQ(next->tourState->currentStepIndex, 3);
    EXPECT_EQ(next->tourState->currentStep.text, "Artists");
    EXPECT_FALSE(step->tourState->isTouring) << "the carried state is not changed";
    std::vector<const void *> expected = slicesOf(*step);
    // The tour slice is a new object whose address cannot be known beforehand, so it is taken from
    // the result. The comparison then speaks for the other eleven.
    expected[11] = next->tourState.get();
    EXPECT_EQ(slicesOf(*next), expected) << "slides, show and the rest come from the carried state";
}

TEST(SlideEditorStateCopy, EveryCopyHoldsNoOpenContainerItem)
{
    SlideEditorState withItem;
    withItem.openContainerItemId = "item";
    // Starts with an item set, so an empty id in the copy has to come from copying.
    const auto shared = std::make_shared<const SlideEditorState>(withItem);

    // The edit asks for an item itself and the copy still holds none, so the id is cleared after
    // the edit has run. Code that needs an open item cannot set it through copyWith.
    const SlideEditorStatePtr copied = copyWith(shared, [](SlideEditorState &e) {
        e.zoomPercent = 150;
        e.openContainerItemId = "asked for";
    });
    EXPECT_EQ(copied->zoomPercent, 150);
    EXPECT_EQ(copied->openContainerItemId, "");

    // Copying a plain value follows the same rule as copying through a shared pointer.
    const SlideEditorState value =
        copyWith(withItem, [](SlideEditorState &e) { e.showGrid = true; });
    EXPECT_TRUE(value.showGrid);
    EXPECT_EQ(value.openContainerItemId, "");
    // The id is dropped in the copies and not in the state they were made from.
    EXPECT_EQ(shared->openContainerItemId, "item");
}

} // namespace
} // namespace tavrel
