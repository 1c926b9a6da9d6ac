/*
 * Checks the reducers of the smaller slices of the app state, in part directly and in part through
 * appStateReducer. A direct call shows what a reducer makes of its own slice; a call through the
 * root, followed by expectOnlyChanged, shows which slices got a new object. The rule shared by all
 * of them is that a slice is replaced when its content changes and otherwise handed back as the
 * same pointer, so EXPECT_EQ on two slice pointers means that nothing was done. The small builders
 * fill in just the fields a test compares, and the list helpers turn a slice into strings so that
 * order and content are checked in one step.
 */
#include "app/store/actions.h"
#include "app/store/app_state.h"
#include "app/store/config_editor/config_editor_state_reducer.h"
#include "app/store/connected_lumenos/connected_lumenos_state_reducer.h"
#include "app/store/copy_buffer/copy_buffer_state_reducer.h"
#include "app/store/file/file_state_reducer.h"
#include "app/store/fonts/fonts_state_reducer.h"
#include "app/store/nav/navigation_state_reducer.h"
#include "app/store/orvant_settings/orvant_settings_state_reducer.h"
#include "app/store/tour/tour_state_reducer.h"
#include "app/store/window/window_state_reducer.h"
#include "core/models/copy_with.h"
#include "slice_identity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using testing::expectOnlyChanged;
using testing::Slice;

// This type is declared here alone, so no reducer can have a case for it, and it takes the path of
// an unhandled action.
struct ForeignAction
{
    static constexpr std::string_view kName = "Foreign";
};

// Fields other than the uid and family name keep their defaults: the uid decides which loaded font
// is replaced, the family name decides the order in the manifest.
FontModel font(std::string uid, std::string family)
{
    FontModel f;
    f.uid = std::move(uid);
    f.familyName = std::move(family);
    return f;
}

std::vector<std::string> familiesOf(const std::vector<FontModel> &fonts)
{
    std::vector<std::string> names;
    for (const FontModel &f : fonts)
        names.push_back(f.familyName);
    return names;
}

// The uid is read from the font and not from the map's key, so the result shows which font is
// stored and in which place.
std::vector<std::string> fontUids(const OrderedMap<std::string, FontModel> &fonts)
{
    std::vector<std::string> uids;
    for (const auto &entry : fonts)
        uids.push_back(entry.value->uid + ":" + entry.value->familyName);
    return uids;
}

using Texts = std::vector<std::string>;

// The config editor slice keeps nested presets as uids, so a preset needs nothing else here.
PresetModel preset(std::string uid)
{
    PresetModel p;
    p.uid = std::move(uid);
    return p;
}

// Every reducer of these slices leaves its slice as it is for an action it does not handle, and
// for a handled one that changes nothing.
TEST(SmallSliceReducers, KeepTheirSliceWhenNothingChanges)
{
    // The initial state makes the handled actions below idle: its route is already the file
    // manager, its lists are empty, and the selection an import asks for is the one it starts
    // with.
    const AppStatePtr state = AppState::initial();
    const AppState &s = *state;
    EXPECT_EQ(navStateReducer(s.navState, ForeignAction{}), s.navState);
    EXPECT_EQ(navStateReducer(s.navState, ChangePrimaryRoute{PrimaryRoute::fileManager}),
              s.navState);
    EXPECT_EQ(fileStateReducer(s.fileState, ForeignAction{}), s.fileState);
    EXPECT_EQ(fileStateReducer(s.fileState, CreateNewShowFile{}), s.fileState);
    EXPECT_EQ(fontsStateReducer(s.fontsState, SetLoadedFonts{}), s.fontsState);
    EXPECT_EQ(windowStateReducer(s.windowState, ForeignAction{}), s.windowState);
    EXPECT_EQ(configEditorStateReducer(s.configEditorState, ImportShowData{}), s.configEditorState);
    EXPECT_EQ(copyBufferStateReducer(s.copyBuffer, SetElementCopyBuffer{}), s.copyBuffer);
    EXPECT_EQ(connectedLumenosStateReducer(s.connectedLumenosState, ClearConnectedLumenos{}),
              s.connectedLumenosState);
    // Adding no devices is handled like adding known ones: the merge finds no difference and the
    // slice stays.
    EXPECT_EQ(connectedLumenosStateReducer(s.connectedLumenosState, AddConnectedLumenos{}),
              s.connectedLumenosState);
    EXPECT_EQ(orvantSettingsStateReducer(s.orvantSettingsState, SetOrvantLastExportSettings{}),
              s.orvantSettingsState);
}

TEST(NavStateReducer, RoutesAndSetupPages)
{
    const AppStatePtr state = AppState::initial();

    const AppStatePtr routed = appStateReducer(state, ChangePrimaryRoute{PrimaryRoute::lumenos});
    EXPECT_EQ(routed->navState->primaryRoute, PrimaryRoute::lumenos);
    EXPECT_EQ(routed->navState->showSetupPage, ShowSetupPage::artists);
    expectOnlyChanged(*state, *routed, {Slice::nav});

    // This action sets the page alone, so the setup page can be chosen while another route is
    // showing.
    const AppStatePtr page = appStateReducer(routed, SetShowSetupPage{ShowSetupPage::presets});
    EXPECT_EQ(page->navState->primaryRoute, PrimaryRoute::lumenos) << "the route stays";
    EXPECT_EQ(page->navState->showSetupPage, ShowSetupPage::presets);

    // In contrast to SetShowSetupPage, this one changes route and page in a single step.
    const AppStatePtr gone = appStateReducer(routed, GoToShowSetupPage{ShowSetupPage::tracks});
    EXPECT_EQ(gone->navState->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(gone->navState->showSetupPage, ShowSetupPage::tracks);

    // It starts from the state with both fields changed, so the check shows that a new show resets
    // the route and the page.
    const NavigationStatePtr created = navStateReducer(page->navState, CreateNewShowFile{});
    EXPECT_EQ(created->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(created->showSetupPage, ShowSetupPage::artists);
}

TEST(FileStateReducer, ManifestsAreStoredWithTheirFontsSortedAndTheGivenListUntouched)
{
    const AppStatePtr state = AppState::initial();
    ManifestModel manifest;
    manifest.showId = "show-1";
    // The capital Z is what tells the orders apart: by code unit it comes before a and b, while an
    // order that ignores case would put it last.
    manifest.requiredFonts = {font("1", "b"), font("2", "Z"), font("3", "a")};

    const AppStatePtr updated = appStateReducer(state, UpdateCurrentManifest{manifest});
    EXPECT_EQ(familiesOf(updated->fileState->manifest.requiredFonts), (Texts{"Z", "a", "b"}));
    EXPECT_EQ(updated->fileState->manifest.showId, "show-1");
    // The sort works on the slice's own copy; the list in the caller's manifest keeps its order.
    EXPECT_EQ(familiesOf(manifest.requiredFonts), (Texts{"b", "Z", "a"}));
    EXPECT_EQ(updated->fileState->currentFilePath, "");
    expectOnlyChanged(*state, *updated, {Slice::file});

    // This action sets manifest and path together, and its fonts go through the same sort as those
    // of UpdateCurrentManifest.
    const FileStatePtr details = fileStateReducer(
        state->fileState,
        UpdateCurrentFileDetails{.manifest = manifest, .filePath = "/shows/Into the Woods.tavrel"});
    EXPECT_EQ(details->currentFilePath, "/shows/Into the Woods.tavrel");
    EXPECT_EQ(familiesOf(details->manifest.requiredFonts), (Texts{"Z", "a", "b"}));

    ManifestModel other;
    other.showId = "show-2";
    // The manifest is replaced as a whole and not merged, so the fonts of the first show go with
    // it.
    const FileStatePtr replaced = fileStateReducer(details, UpdateCurrentManifest{other});
    EXPECT_EQ(replaced->manifest.showId, "show-2");
    EXPECT_EQ(replaced->currentFilePath, "/shows/Into the Woods.tavrel") << "the path stays";

    const FileStatePtr created = fileStateReducer(replaced, CreateNewShowFile{});
    EXPECT_EQ(created->manifest, ManifestModel{});
    EXPECT_EQ(created->currentFilePath, "");
}

TEST(FileStateReducer, SortingComparesCodeUnitsAndKeepsEqualFamiliesInOrder)
{
    // Code-unit order: capitals, then small letters, then letters beyond ASCII.
    const std::vector<FontModel> sorted =
        sortedByFamilyName({font("1", "\u00c9lan"), font("2", "bodoni"), font("3", "Avenir"),
                            font("4", "bodoni"), font("5", "Zapf")});
    EXPECT_EQ(familiesOf(sorted), (Texts{"Avenir", "Zapf", "bodoni", "bodoni", "\u00c9lan"}));
    // The two bodoni fonts differ in their uid alone. The sort must be stable: uid 2 came before
    // uid 4 and has to stay there.
    EXPECT_EQ(sorted[2].uid, "2");
    EXPECT_EQ(sorted[3].uid, "4");
}

TEST(FontReducers, AddFontReachesBothTheLoadedFontsAndTheManifest)
{
    const AppStatePtr state = AppState::initial();
    // One action is answered by two reducers, since the root passes it to both the fonts and the
    // file slice.
    const AppStatePtr one = appStateReducer(state, AddFont{font("u1", "Gill")});
    const AppStatePtr two = appStateReducer(one, AddFont{font("u2", "Baskerville")});
    expectOnlyChanged(*state, *one, {Slice::fonts, Slice::file});

    // The loaded fonts stay in the order they were added, while the manifest sorts its list after
    // each addition.
    EXPECT_EQ(fontUids(two->fontsState->fonts), (Texts{"u1:Gill", "u2:Baskerville"}));
    EXPECT_EQ(familiesOf(two->fileState->manifest.requiredFonts), (Texts{"Baskerville", "Gill"}));

    // A font of a known uid replaces the loaded one in place but is listed twice in the manifest.
    const AppStatePtr again = appStateReducer(two, AddFont{font("u1", "Gill Sans")});
    EXPECT_EQ(fontUids(again->fontsState->fonts), (Texts{"u1:Gill Sans", "u2:Baskerville"}));
    EXPECT_EQ(familiesOf(again->fileState->manifest.requiredFonts),
              (Texts{"Baskerville", "Gill", "Gill Sans"}));
}

TEST(FontReducers, LoadedFontsReplaceTheMapAndANewShowEmptiesIt)
{
    // Futura is loaded beforehand to show that SetLoadedFonts drops fonts missing from its list
    // and does not add to the map.
    const FontsStatePtr start =
        fontsStateReducer(FontsState::initial(), AddFont{font("old", "Futura")});
    const FontsStatePtr loaded = fontsStateReducer(
        start, SetLoadedFonts{{font("a", "One"), font("b", "Two"), font("a", "Three")}});
    EXPECT_EQ(fontUids(loaded->fonts), (Texts{"a:Three", "b:Two"}))
        << "the later of one uid wins, at the place of the first";

    const FontsStatePtr created = fontsStateReducer(loaded, CreateNewShowFile{});
    EXPECT_TRUE(created->fonts.empty());
    // The map is already empty, so a second new show gives back the same slice.
    EXPECT_EQ(fontsStateReducer(created, CreateNewShowFile{}), created);
}

TEST(WindowStateReducer, RecordsSizesAndIgnoresEmptyOnes)
{
    const AppStatePtr state = AppState::initial();
    const AppStatePtr sized = appStateReducer(state, SetWindowSize{QSizeF(1920, 1080)});
    EXPECT_EQ(sized->windowState->size, QSizeF(1920, 1080));
    expectOnlyChanged(*state, *sized, {Slice::window});

    // A size counts as empty when either side is zero, negative or not a number. Comparisons with
    // NaN are false, so a reducer that refused width <= 0 would let the last one through; it has
    // to ask whether the side is greater than 0.
    for (const QSizeF &empty :
         {QSizeF(0, 720), QSizeF(1366, 0), QSizeF(-5, 720), QSizeF(qQNaN(), 720)}) {
        SCOPED_TRACE(std::to_string(empty.width()) + " by " + std::to_string(empty.height()));
        EXPECT_EQ(windowStateReducer(sized->windowState, SetWindowSize{empty}), sized->windowState);
    }
    // Reporting the size already stored is no change, so the slice keeps its identity.
    EXPECT_EQ(windowStateReducer(sized->windowState, SetWindowSize{QSizeF(1920, 1080)}),
              sized->windowState);
    // Half a unit is a real change and is stored as given, without rounding to whole numbers.
    EXPECT_EQ(windowStateReducer(sized->windowState, SetWindowSize{QSizeF(1920.5, 1080)})->size,
              QSizeF(1920.5, 1080));
}

// The leading colons are needed because inside tavrel a bare testing means tavrel::testing, which
// has no Test class.
class ConfigEditorReducerTest : public ::testing::Test
{
protected:
    // p1 selected with p2 and p3 combined onto it, a track and an artist selected.
    ConfigEditorStatePtr busy() const
    {
        // A new object is built on each call, so two calls give different pointers. A test that
        // compares identity has to keep one result and use it on both sides, as the last step of
        // RemovingPresets does.
        auto c = std::make_shared<ConfigEditorState>();
        c->selectedPresetId = "p1";
        c->nestedPresets = {"p2", "p3"};
        c->selectedTrackRef = TrackRef{"t1"};
        c->selectedActorRef = ActorRef{"a1"};
        return c;
    }
};

TEST_F(ConfigEditorReducerTest, PresetSelectionAndNesting)
{
    // Selecting a preset drops the ones combined onto the old selection, because they belonged to
    // it. The track selection is independent and stays.
    const ConfigEditorStatePtr selected = configEditorStateReducer(busy(), SelectPreset{"p4"});
    EXPECT_EQ(selected->selectedPresetId, "p4");
    EXPECT_TRUE(selected->nestedPresets.empty());
    EXPECT_EQ(selected->selectedTrackRef, TrackRef{"t1"});

    const ConfigEditorStatePtr added = configEditorStateReducer(busy(), AddNewPreset{preset("p9")});
    EXPECT_EQ(added->selectedPresetId, "p9");
    EXPECT_EQ(added->nestedPresets, (Texts{"p2", "p3"})) << "adding keeps the nested presets";

    // The given list replaces the old one in its own order: p3 is gone and p2 now stands between
    // p5 and p7.
    const ConfigEditorStatePtr nested = configEditorStateReducer(
        busy(), SetNestedPresets{{preset("p5"), preset("p2"), preset("p7")}});
    EXPECT_EQ(nested->nestedPresets, (Texts{"p5", "p2", "p7"}));
    EXPECT_EQ(nested->selectedPresetId, "p1");
}

TEST_F(ConfigEditorReducerTest, RemovingPresets)
{
    // Removing a nested preset takes out that one uid and touches neither the others nor the
    // selection.
    const ConfigEditorStatePtr nestedGone = configEditorStateReducer(busy(), RemovePreset{"p2"});
    EXPECT_EQ(nestedGone->nestedPresets, (Texts{"p3"}));
    EXPECT_EQ(nestedGone->selectedPresetId, "p1");

    // Removing the selected preset clears the selection, but p2 and p3 stay nested and none of
    // them moves up to take its place.
    const ConfigEditorStatePtr selectedGone = configEditorStateReducer(busy(), RemovePreset{"p1"});
    EXPECT_EQ(selectedGone->selectedPresetId, "");
    EXPECT_EQ(selectedGone->nestedPresets, (Texts{"p2", "p3"}));

    // The state is held in a variable so that the same object stands on both sides of the
    // comparison.
    const ConfigEditorStatePtr state = busy();
    EXPECT_EQ(configEditorStateReducer(state, RemovePreset{"unknown"}), state);
}

TEST_F(ConfigEditorReducerTest, TracksAndArtists)
{
    TrackModel track;
    track.ref = TrackRef{"t2"};
    // A track that was just added becomes the selected one, in place of t1.
    EXPECT_EQ(configEditorStateReducer(busy(), AddNewTrack{.track = track, .insertIndex = 0})
                  ->selectedTrackRef,
              TrackRef{"t2"});
    // The selection goes to the copy, t3, and not to the source t1 that was selected before.
    EXPECT_EQ(configEditorStateReducer(busy(), DuplicateTrack{.sourceTrackRef = TrackRef{"t1"},
                                                              .newTrackRef = TrackRef{"t3"},
                                                              .insertIndex = 1})
                  ->selectedTrackRef,
              TrackRef{"t3"});
    EXPECT_EQ(configEditorStateReducer(busy(), SelectTrack{TrackRef{"t4"}})->selectedTrackRef,
              TrackRef{"t4"});

    ActorModel actor;
    actor.ref = ActorRef{"a2"};
    EXPECT_EQ(configEditorStateReducer(busy(), AddNewActor{.actor = actor, .insertIndex = 0})
                  ->selectedActorRef,
              ActorRef{"a2"});
    EXPECT_EQ(configEditorStateReducer(busy(), SelectActor{ActorRef{"a3"}})->selectedActorRef,
              ActorRef{"a3"});

    // Removing a track or an artist that is not the selected one clears all the same.
    const ConfigEditorStatePtr trackGone =
        configEditorStateReducer(busy(), RemoveTrack{TrackRef{"other"}});
    // Removing a track clears the track selection and the nested presets, but leaves the artist
    // and the selected preset.
    EXPECT_EQ(trackGone->selectedTrackRef.uid, "");
    EXPECT_TRUE(trackGone->nestedPresets.empty());
    EXPECT_EQ(trackGone->selectedActorRef, ActorRef{"a1"});
    EXPECT_EQ(trackGone->selectedPresetId, "p1");

    // Removing an artist mirrors this: the artist selection and the nested presets go, and the
    // track stays selected.
    const ConfigEditorStatePtr actorGone =
        configEditorStateReducer(busy(), RemoveActor{ActorRef{"other"}});
    EXPECT_EQ(actorGone->selectedActorRef.uid, "");
    EXPECT_TRUE(actorGone->nestedPresets.empty());
    EXPECT_EQ(actorGone->selectedTrackRef, TrackRef{"t1"});
}

TEST_F(ConfigEditorReducerTest, ANewOrOpenedShowSelectsTheBuiltInPreset)
{
    // The braced list needs a single element type, so both structs are wrapped in Action
    // explicitly. Either action has to lead from a busy slice to the same starting selection.
    for (const Action &action : {Action(CreateNewShowFile{}), Action(ImportShowData{})}) {
        SCOPED_TRACE(std::string(action.name()));
        const ConfigEditorStatePtr next = configEditorStateReducer(busy(), action);
        // The id is written out here, so this check fails if the reducer's id for the built-in
        // preset changes.
        EXPECT_EQ(next->selectedPresetId, "DEFAULT-BUILT-IN-PRESET");
        EXPECT_TRUE(next->nestedPresets.empty());
        EXPECT_EQ(next->selectedTrackRef.uid, "");
        EXPECT_EQ(next->selectedActorRef.uid, "");
    }
}

TEST_F(ConfigEditorReducerTest, SelectionsChangeOnlyTheConfigSlice)
{
    const AppStatePtr state = AppState::initial();
    // The loop starts from the same state for each action, so one selection cannot hide what the
    // next one changes.
    for (const Action &action :
         {Action(SelectTrack{TrackRef{"t"}}), Action(SelectActor{ActorRef{"a"}}),
          Action(SetNestedPresets{{preset("p")}})}) {
        SCOPED_TRACE(std::string(action.name()));
        expectOnlyChanged(*state, *appStateReducer(state, action), {Slice::configEditor});
    }
}

TEST(CopyBufferReducer, TheBufferIsReplacedAndSurvivesANewShow)
{
    const AppStatePtr state = AppState::initial();
    ElementsCopyBufferModel buffer;
    buffer.slideId = "s1";
    LayoutElementModel element;
    element.uid = ElementRef::fromSingle("e1");
    // The map's key is the element's own uid, and the test reads that key back after the copy.
    buffer.elements.insert(element.uid, element);

    const AppStatePtr copied = appStateReducer(state, SetElementCopyBuffer{buffer});
    EXPECT_EQ(copied->copyBuffer->buffer.slideId, "s1");
    // ASSERT ends the test here if the count is wrong, before keyAt(0) would read from an empty
    // map.
    ASSERT_EQ(copied->copyBuffer->buffer.elements.size(), 1u);
    EXPECT_EQ(copied->copyBuffer->buffer.elements.keyAt(0), element.uid);
    expectOnlyChanged(*state, *copied, {Slice::copyBuffer});

    // Pointer equality shows that the buffer is kept as the same object, so copied elements can
    // still be pasted after another show is opened.
    EXPECT_EQ(copyBufferStateReducer(copied->copyBuffer, CreateNewShowFile{}), copied->copyBuffer);
    EXPECT_EQ(copyBufferStateReducer(copied->copyBuffer, ImportShowData{}), copied->copyBuffer);
}

TEST(OrvantSettingsReducer, TheLastExportSettingsAreReplaced)
{
    const AppStatePtr state = AppState::initial();
    // Two fields are set to differ from the defaults; comparing the whole model afterwards shows
    // that the settings were taken over complete.
    LastOrvantExportSettingsModel settings;
    settings.exportDirectory = "/exports";
    settings.compressionRatio = 70;
    const AppStatePtr next = appStateReducer(state, SetOrvantLastExportSettings{settings});
    EXPECT_EQ(next->orvantSettingsState->lastExportSettings, settings);
    expectOnlyChanged(*state, *next, {Slice::orvantSettings});
}

LumenoDeviceModel device(std::string ip, std::string name)
{
    LumenoDeviceModel d;
    d.ipAddress = std::move(ip);
    d.deviceName = std::move(name);
    return d;
}

// Pairs the map's key with the stored name, so one list shows the order, which address holds which
// device, and whether a device was listed twice.
std::vector<std::string> devicesOf(const ConnectedLumenosState &state)
{
    std::vector<std::string> texts;
    for (const auto &entry : state.lumenos)
        texts.push_back(entry.key + "=" + entry.value->deviceName);
    return texts;
}

TEST(ConnectedLumenosReducer, DevicesMergeByAddressKeepingTheirPlace)
{
    const AppStatePtr state = AppState::initial();
    // The action carries a map keyed by address, and that key is what decides whether a device is
    // new or already known.
    AddConnectedLumenos first;
    first.lumenos.insert("10.0.0.1", device("10.0.0.1", "Foyer"));
    first.lumenos.insert("10.0.0.2", device("10.0.0.2", "Stage left"));
    const AppStatePtr found = appStateReducer(state, first);
    expectOnlyChanged(*state, *found, {Slice::connectedLumenos});

    AddConnectedLumenos second;
    // The name is the same as before, so devicesOf cannot tell whether this device was replaced.
    // The connectivity state and show name are set to make that visible.
    LumenoDeviceModel full = device("10.0.0.1", "Foyer");
    full.connectivityState = LumenoConnectivityState::full;
    full.showName = "Company";
    second.lumenos.insert("10.0.0.1", full);
    second.lumenos.insert("10.0.0.3", device("10.0.0.3", "Bar"));
    const ConnectedLumenosStatePtr merged =
        connectedLumenosStateReducer(found->connectedLumenosState, second);
    // The known device is updated in its first place and the new one goes to the end. The second
    // device is absent from this action but stays: a merge adds and updates without removing.
    EXPECT_EQ(devicesOf(*merged), (Texts{"10.0.0.1=Foyer", "10.0.0.2=Stage left", "10.0.0.3=Bar"}));
    EXPECT_EQ(merged->lumenos.at("10.0.0.1").connectivityState, LumenoConnectivityState::full);
    EXPECT_EQ(merged->lumenos.at("10.0.0.1").showName, "Company");
    EXPECT_EQ(devicesOf(*found->connectedLumenosState),
              (Texts{"10.0.0.1=Foyer", "10.0.0.2=Stage left"}))
        << "the earlier slice is not changed";

    // Merging compares devices by value. This one is built anew but equals the listed one, so the
    // slice itself comes back.
    AddConnectedLumenos unchanged;
    unchanged.lumenos.insert("10.0.0.2", device("10.0.0.2", "Stage left"));
    EXPECT_EQ(connectedLumenosStateReducer(merged, unchanged), merged)
        << "a device already listed as it is";
    EXPECT_TRUE(connectedLumenosStateReducer(merged, ClearConnectedLumenos{})->lumenos.empty());
}

TEST(ConnectedLumenosReducer, SearchFlagAndOwnAddresses)
{
    const ConnectedLumenosStatePtr start = ConnectedLumenosState::initial();
    const ConnectedLumenosStatePtr searching =
        connectedLumenosStateReducer(start, SetIsSearchingForLumenos{true});
    EXPECT_TRUE(searching->isSearching);
    // Setting the flag to the value it already has is no change.
    EXPECT_EQ(connectedLumenosStateReducer(searching, SetIsSearchingForLumenos{true}), searching);

    // The addresses are stored in the order given, and the slice's other fields are carried over,
    // as the search flag shows.
    const ConnectedLumenosStatePtr own = connectedLumenosStateReducer(
        searching, SetOwnAddresses{{"192.0.2.4", "fe80::1", "192.0.2.5"}});
    EXPECT_EQ(std::vector<std::string>(own->ownAddresses.begin(), own->ownAddresses.end()),
              (Texts{"192.0.2.4", "fe80::1", "192.0.2.5"}));
    EXPECT_TRUE(own->isSearching);
}

TEST(TourStateReducer, EndingTheTourKeepsTheLastStep)
{
    // All three fields get values other than the ones a finished tour has, so each check below
    // tells a reset from a field that was left alone.
    TourState touring;
    touring.isTouring = true;
    touring.currentStepIndex = 7;
    touring.currentStep.text = "step seven";
    const TourStatePtr start = std::make_shared<const TourState>(touring);

    const TourStatePtr ended = tourStateReducer(start, EndTour{});
    EXPECT_FALSE(ended->isTouring);
    // The index goes back to 0, but the text of step seven remains, so index and step no longer
    // describe the same step once the tour has ended.
    EXPECT_EQ(ended->currentStepIndex, 0);
    EXPECT_EQ(ended->currentStep.text, "step seven");
    // With the flag off and the index at 0 there is nothing left to reset, so ending the tour
    // again returns the same slice.
    EXPECT_EQ(tourStateReducer(ended, EndTour{}), ended);
    EXPECT_EQ(tourStateReducer(start, ForeignAction{}), start);
}

} // namespace
} // namespace tavrel
