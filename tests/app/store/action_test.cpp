/*
 * Checks how an action carries a payload of some type, how a reducer table picks a handler for it,
 * and which of the application's actions are replayable. Matching goes by the payload's type; the
 * name is a label read from kName. Copies of an action share one payload. The catalogue tests
 * unfold a tuple of action types through namesOf, which builds each with default values and
 * gathers the names. An action missing from that tuple is not covered by them.
 */
#include "app/effects/async/async_action.h"
#include "app/store/action.h"
#include "app/store/actions.h"
#include "app/store/reducer_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace tavrel {
namespace {

// Has no kReplayable at all, unlike the two payloads below, which set it to true and to false.
struct Ping
{
    static constexpr std::string_view kName = "Ping";
    int value = 0;
};

struct Pong
{
    static constexpr std::string_view kName = "Pong";
    static constexpr bool kReplayable = true;
    int value = 0;
};

struct Silent
{
    static constexpr std::string_view kName = "Silent";
    static constexpr bool kReplayable = false;
};

TEST(Action, RecognisesOnlyItsExactPayloadType)
{
    // The payload converts to an Action without a cast, which lets callers pass a plain struct
    // wherever an action is expected.
    const Action action = Ping{7};
    ASSERT_NE(action.as<Ping>(), nullptr);
    EXPECT_EQ(action.as<Ping>()->value, 7);
    // Asking for another type gives null instead of an error, so callers must test the pointer
    // before they use it.
    EXPECT_EQ(action.as<Pong>(), nullptr);
    EXPECT_TRUE(action.is<Ping>());
    EXPECT_FALSE(action.is<Pong>());
    EXPECT_EQ(action.name(), "Ping");
}

TEST(Action, CarriesTheReplayableMarkerOfItsPayload)
{
    // A missing marker and a false one count the same: not replayable. The static assertions hold
    // the compile-time concept to the same three answers as the run-time call.
    EXPECT_FALSE(Action(Ping{}).isReplayable());
    EXPECT_TRUE(Action(Pong{}).isReplayable());
    EXPECT_FALSE(Action(Silent{}).isReplayable());
    static_assert(ReplayableActionMixin<Pong>);
    static_assert(!ReplayableActionMixin<Ping>);
    static_assert(!ReplayableActionMixin<Silent>);
}

TEST(Action, CopiesShareThePayload)
{
    const Action original = Ping{1};
    const Action copy = original; // NOLINT(performance-unnecessary-copy-initialization)
    EXPECT_TRUE(copy.sharesPayloadWith(original));
    // Equal addresses show that the copy points at the very same payload. The next line builds an
    // equal value separately, and that does not count as shared.
    EXPECT_EQ(copy.as<Ping>(), original.as<Ping>());
    EXPECT_FALSE(Action(Ping{1}).sharesPayloadWith(original));
}

// Every plain action of the application.
using Catalogue = std::tuple<
    // Editor selection, tools and modes.
    SelectTool, SelectElements, SelectSlide, SetOpenElementId, SlideEditorEscape,
    EnterContainerizationMode, ExitContainerizationMode, EnterContainerChoosingMode,
    CancelContainerChoosingMode, SetEditorShowGrid, SetZoomPercent, Undo, Redo, ExecuteReplayAction,
    // Element tree and slides.
    AddElement, AddElements, Batch_AddAndSelectElements, DeleteElements, UpdateElementProperties,
    UpdateElementDimensions, AlignElements, DistributeElements, HardMoveElements, GroupElements,
    UngroupElements, EvictItemsFromContainer, ReorderContainerItems, MoveElementsToContainer,
    ArrangeElements, AddNewSlide, DeleteSlide, ReorderSlides, UpdateSlide, UpdateSlideOrientation,
    CreateNewShowFile, ImportShowData,
    // Show setup.
    AddNewActor, AddNewActors, RemoveActor, UpdateActorName, UpdateActorHeadshot, ReorderActor,
    SelectActor, AddNewTrack, DuplicateTrack, RemoveTrack, UpdateTrackTitle,
    UpdateTrackInternalTitle, ReorderTrack, SelectTrack, SetTrackIndex, SetActorIndex,
    InsertTrackDivider, InsertActorDivider, DeleteTrackDivider, DeleteActorDivider,
    UpdateTrackDividerTitle, UpdateActorDividerTitle, AddNewPreset, DuplicatePreset, RemovePreset,
    UpdatePresetName, UpdatePresetDetails, UpdatePresetColorTag, UpdateAssignment, SelectPreset,
    SetNestedPresets, AddSubtitleField, RemoveSubtitleField, UpdateSubtitleFieldName,
    UpdateSubtitleFieldValue,
    // Navigation, file, fonts, window, copy buffer, devices, export settings, tour.
    SetShowSetupPage, GoToShowSetupPage, ChangePrimaryRoute, AddFont, SetLoadedFonts,
    UpdateCurrentManifest, UpdateCurrentFileDetails, SetWindowSize, SetElementCopyBuffer,
    AddConnectedLumenos, ClearConnectedLumenos, SetIsSearchingForLumenos, SetOwnAddresses,
    SetOrvantLastExportSettings, SetTourTrigger, ClearTourTrigger, ApplyTourState, EndTour,
    AsyncAction>;

// The tuple pointer serves just to deduce the types and is not read, so callers pass null and no
// tuple is built. The fold calls the lambda once per type; Ts{} makes default construction a
// condition for compiling. A set is returned, so a repeated name is stored once.
template <class... Ts> std::set<std::string> namesOf(std::tuple<Ts...> *, bool replayableOnly)
{
    std::set<std::string> names;
    (
        [&] {
            if (!replayableOnly || Action(Ts{}).isReplayable())
                names.insert(std::string(Ts::kName));
        }(),
        ...);
    return names;
}

// A payload of another type that happens to share a name.
struct FalsePing
{
    // The same text as Ping's, so a table that looked handlers up by name would run addPing on
    // this type too.
    static constexpr std::string_view kName = "Ping";
    int value = 0;
};

using Counter = std::shared_ptr<const int>;

// Returns a new counter and leaves the given one as it was, so a changed pointer means that the
// handler ran.
Counter addPing(const Counter &state, const Ping &ping)
{
    return std::make_shared<const int>(*state + ping.value);
}

TEST(ReducerTable, ReachesAHandlerOnlyForItsExactPayloadType)
{
    // The handler is a template argument, so its payload type and its function are tied together
    // at compile time.
    const ReducerTable<Counter> table{ReducerTable<Counter>::on<Ping, addPing>()};
    const Counter start = std::make_shared<const int>(1);
    // 1 + 4 = 5 shows that the handler received both the state and the payload.
    EXPECT_EQ(*table.reduce(start, Ping{4}), 5);
    // Another name, or the same name on another type: the very same state comes back.
    EXPECT_EQ(table.reduce(start, Pong{4}), start);
    // Compares the pointers, not the numbers: an equal but newly made counter would fail.
    EXPECT_EQ(table.reduce(start, FalsePing{4}), start);
}

TEST(ActionCatalogue, NamesAreUniqueAndEveryActionBuildsWithDefaults)
{
    // Two types with one name would leave the set one smaller than the tuple, as would a type
    // listed twice.
    constexpr std::size_t count = std::tuple_size_v<Catalogue>;
    EXPECT_EQ(namesOf(static_cast<Catalogue *>(nullptr), false).size(), count);
}

TEST(ActionCatalogue, ExactlyTheElementTreeAndSlideEditsCanBeUndone)
{
    // Both sides are sorted sets, so the order of this list does not matter. The match is exact in
    // both directions: an action that gains or loses its marker must be changed here as well.
    // ArrangeElements, UpdateSlideOrientation and ImportShowData stand beside these in the
    // catalogue but are not replayable.
    const std::set<std::string> expected = {
        "DeleteElements",
        "ReorderSlides",
        "UpdateSlide",
        "AlignElements",
        "UpdateElementProperties",
        "EvictItemsFromContainer",
        "AddElements",
        "GroupElements",
        "UngroupElements",
        "ReorderContainerItems",
        "AddElement",
        "UpdateElementDimensions",
        "HardMoveElements",
        "DeleteSlide",
        "AddNewSlide",
        "DistributeElements",
        "MoveElementsToContainer",
        "Batch_AddAndSelectElements",
    };
    EXPECT_EQ(namesOf(static_cast<Catalogue *>(nullptr), true), expected);
}

} // namespace
} // namespace tavrel
