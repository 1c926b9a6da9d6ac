/*
 * Calls the setup view model's callbacks directly, without widgets, and checks what reaches the
 * store. SetUp() builds the store on a fake clock and scripted dialogs, connects a view model
 * builder to it and adds two presets; the connector hands what it builds to the fixture. Adding
 * and removing presets ask through a dialog and run as tasks, so the test queues the answer first
 * and calls settle() before looking at the state.
 */
#include "app/containers/show_setup_container.h"
#include "app/effects/app_store.h"
#include "app/store/show/show_actions.h"
#include "support/fake_clock.h"
#include "support/scripted_preset_dialogs.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

// The setup screen's preset callbacks on the real store: a view model built before a change
// still acts on what is selected when its callback runs.
class ShowSetupPresetCallbacksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services;
        services.clock = &clock;
        services.presetDialogs = &dialogs;
        m_app = makeAppStore(std::move(services));
        // The builder dereferences m_connector, which holds a value only once emplace() is done,
        // so it must not run before then.
        m_connector.emplace(
            *m_app.store, "ShowSetupPresetCallbacksTest",
            [this](const AppState &state) {
                return buildShowSetupViewModel(state, *m_connector, [this] { ++focusReturns; });
            },
            [this](const ShowSetupViewModel &built) { viewModel = built; });
        // "b" goes in last and is the one the first test finds selected.
        for (const char *uid : {"a", "b"}) {
            PresetModel preset;
            preset.uid = uid;
            preset.name = std::string(uid) + " night";
            store().dispatch(AddNewPreset{preset});
        }
        m_connector->refresh();
    }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }
    // The uid must exist in the show: the result of find() is dereferenced unchecked.
    const PresetModel &presetOf(const std::string &uid)
    {
        return *state().showState->presets.find(uid);
    }

    void settle()
    {
        // At most 100 turns, so a task that never ends fails the assertion instead of hanging the
        // test.
        for (int i = 0; i < 100 && store().tasks().pendingCount() > 0; ++i)
            QCoreApplication::processEvents();
        ASSERT_EQ(store().tasks().pendingCount(), 0u);
    }

    FakeClock clock;
    ScriptedPresetDialogs dialogs;
    int focusReturns = 0;
    ShowSetupViewModel viewModel;

private:
    // Members are destroyed in reverse order: the connector goes before the store it was given,
    // and the clock and dialogs outlive both.
    AppStore m_app;
    std::optional<Connector<ShowSetupViewModel>> m_connector;
};

TEST_F(ShowSetupPresetCallbacksTest, TheSelectedPresetsEditsGoToThePresetSelectedWhenTheyRun)
{
    // Built while "b" was selected.
    const ShowSetupViewModel stale = viewModel;
    ASSERT_EQ(stale.selectedPresetId, "b");
    stale.onPresetSelected("a");
    EXPECT_EQ(state().configEditorState->selectedPresetId, "a");

    // The stale view model still says "b", yet the edits have to land in "a", the selection in the
    // store by now. The checks on "b" below would catch an id kept from build time.
    stale.onPresetNameChanged("Understudy night");
    stale.onPresetDetailsChanged("Ann is off");
    stale.onPresetColorTagChanged(4);
    stale.onAssignmentChanged(TrackRef{"t1"}, ActorRef{"x1"});
    const PresetModel &a = presetOf("a");
    EXPECT_EQ(a.name, "Understudy night");
    EXPECT_EQ(a.details, "Ann is off");
    EXPECT_EQ(a.colorTagIndex, 4);
    const ActorRef *assigned = a.castChange.assignments.find(TrackRef{"t1"});
    ASSERT_TRUE(assigned);
    EXPECT_EQ(*assigned, ActorRef{"x1"});
    EXPECT_EQ(presetOf("b").name, "b night");
    EXPECT_EQ(presetOf("b").colorTagIndex, -1);

    // -1, the value the untouched "b" has, takes the tag off again.
    stale.onPresetColorTagChanged(-1);
    EXPECT_EQ(presetOf("a").colorTagIndex, -1);
    stale.onNestedPresetsChanged({presetOf("b")});
    EXPECT_EQ(state().configEditorState->nestedPresets, std::vector<std::string>{"b"});
}

TEST_F(ShowSetupPresetCallbacksTest, AddDuplicateAndRemoveGoThroughTheirActions)
{
    viewModel.onDuplicatePreset("a");
    // Two added presets and the copy make 3, so one more was in the show from the start. The copy
    // comes last, at position 3.
    ASSERT_EQ(state().showState->presets.size(), 4u);
    EXPECT_EQ(state().showState->presets.valueAt(3).name, "a night Copy");

    dialogs.queueNewPreset(AddNewPresetDialogResult{""});
    viewModel.onAddNewPreset();
    settle();
    ASSERT_EQ(state().showState->presets.size(), 5u);
    // The empty name given in the dialog becomes "Untitled", and the new preset is selected.
    EXPECT_EQ(presetOf(state().configEditorState->selectedPresetId).name, "Untitled");
    EXPECT_EQ(focusReturns, 1);

    dialogs.queueConfirmation(true);
    viewModel.onRemovePreset("a");
    settle();
    EXPECT_FALSE(state().showState->presets.contains("a"));
    // Duplicating opened no dialog: call 0 is the new preset, call 1 the removal, which names the
    // preset to be confirmed.
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[1].name, "a night");
    EXPECT_EQ(focusReturns, 2);
}

TEST_F(ShowSetupPresetCallbacksTest, EachAddedSubtitleFieldGetsAUidOfItsOwn)
{
    viewModel.subtitlesViewModel.onAddField();
    viewModel.subtitlesViewModel.onAddField();
    const auto &fields = state().showState->subtitlesFields;
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_FALSE(fields.keyAt(0).empty());
    EXPECT_NE(fields.keyAt(0), fields.keyAt(1));
    // The default name carries the field's number, counted from 1.
    EXPECT_EQ(fields.valueAt(1).fieldName, "Subtitle 2");
}

} // namespace
} // namespace tavrel::testing
