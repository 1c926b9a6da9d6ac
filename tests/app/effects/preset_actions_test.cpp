/*
 * Dispatches the asynchronous preset actions to a store from makeAppStore and checks what
 * creating, removing and combining leave in the state. A test that needs an answer queues it on
 * the scripted dialogs first; dispatchAndDrive then delivers events until no task is pending, and
 * only after that are the state and the recorded dialog calls read. Focus returns are counted
 * through the callback in the context, which shows whether an action gave the focus back.
 */
#include "app/effects/app_store.h"
#include "app/effects/setup/preset_actions.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/show/show_actions.h"
#include "app/store/store_test_support.h"
#include "support/scripted_preset_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavrel::testing {
namespace {

// The store starts out with this preset, so it heads the expected uid lists.
const std::string kBuiltIn{kBuiltInPresetUid};

// The preset actions on the real store and reducers, answered by the scripted preset dialogs.
class PresetActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppStoreServices services = servicesWith(clock, errors.handler());
        // The services are moved into the store on the next line, so the dialogs have to be set
        // before that.
        services.presetDialogs = &dialogs;
        m_app = makeAppStore(std::move(services));
    }

    Store &store() { return *m_app.store; }
    const AppState &state() { return *m_app.store->state(); }

    // The callback captures the fixture, so a context must not be used after the test has ended.
    ViewContext context()
    {
        return ViewContext{[this] { ++focusReturns; }};
    }

    void dispatchAndDrive(const Action &action)
    {
        store().dispatch(action);
        // Limited to 100 rounds, so a task that never finishes fails the assertion below instead
        // of hanging the test.
        for (int i = 0; i < 100 && store().tasks().pendingCount() > 0; ++i)
            deliverPostedEvents();
        ASSERT_EQ(store().tasks().pendingCount(), 0u);
        // Holds for every driven action here, the dismissed and refused ones too: none of them may
        // report an error.
        EXPECT_TRUE(errors.entries.empty());
    }

    // Presets named after their uids, added in this order; the last one stays selected.
    void addPresets(const std::vector<std::string> &uids)
    {
        for (const std::string &uid : uids) {
            PresetModel preset;
            preset.uid = uid;
            preset.name = uid + " night";
            // Dispatched straight to the reducers, so no dialog call is recorded and the tests can
            // count from zero.
            store().dispatch(AddNewPreset{preset});
        }
    }

    // Keeps the order of the stored presets; a newly added one comes last.
    std::vector<std::string> presetUids()
    {
        std::vector<std::string> uids;
        for (const auto &entry : state().showState->presets)
            uids.push_back(entry.key);
        return uids;
    }

    std::vector<std::string> dialogNames() const
    {
        std::vector<std::string> names;
        for (const PresetDialogCall &call : dialogs.calls)
            names.push_back(call.dialog);
        return names;
    }

    FakeClock clock;
    RecordedErrors errors;
    ScriptedPresetDialogs dialogs;
    int focusReturns = 0;

private:
    // Declared last and so destroyed first, while the clock, the error handler and the dialogs it
    // was given still exist.
    AppStore m_app;
};

TEST_F(PresetActionsTest, ANewPresetKeepsItsNameUnlessEmptyAndIsSelected)
{
    struct Case
    {
        std::string typed;
        std::string stored;
    };
    // Only a truly empty name is replaced by "Untitled"; three spaces are stored as typed.
    for (const Case &row : {Case{"Matinee", "Matinee"}, Case{"", "Untitled"}, Case{"   ", "   "}}) {
        SCOPED_TRACE("'" + row.typed + "'");
        focusReturns = 0;
        const std::vector<std::string> before = presetUids();
        dialogs.queueNewPreset(AddNewPresetDialogResult{row.typed});
        dispatchAndDrive(addNewPreset(context()));

        const std::vector<std::string> after = presetUids();
        ASSERT_EQ(after.size(), before.size() + 1);
        // The uid is not known beforehand, so the new preset is found by its place at the end.
        const std::string &uid = after.back();
        EXPECT_EQ(state().configEditorState->selectedPresetId, uid);
        const PresetModel *preset = state().showState->presets.find(uid);
        ASSERT_TRUE(preset);
        EXPECT_EQ(preset->name, row.stored);
        EXPECT_EQ(preset->details, "");
        EXPECT_TRUE(preset->castChange.assignments.empty());
        EXPECT_FALSE(preset->createdOnRemote);
        EXPECT_EQ(preset->colorTagIndex, -1);
        EXPECT_EQ(focusReturns, 1);
    }
    // Every new preset has its own uid.
    const std::vector<std::string> uids = presetUids();
    // A set drops duplicates, so the sizes match only if no uid occurs twice, the built-in one
    // included.
    EXPECT_EQ(std::set<std::string>(uids.begin(), uids.end()).size(), uids.size());
}

TEST_F(PresetActionsTest, RemovingAPresetAsksByNameAndRemovesOnlyOnDelete)
{
    addPresets({"p1", "p2"});
    // Declines the question, so p1 has to survive.
    dialogs.queueConfirmation(false);
    dispatchAndDrive(removePreset(context(), "p1"));
    EXPECT_EQ(presetUids(), (std::vector<std::string>{kBuiltIn, "p1", "p2"}));

    dialogs.queueConfirmation(true);
    dispatchAndDrive(removePreset(context(), "p2"));
    ASSERT_EQ(dialogs.calls.size(), 2u);
    EXPECT_EQ(dialogs.calls[0].dialog, "deletePreset");
    EXPECT_EQ(dialogs.calls[0].name, "p1 night");
    EXPECT_EQ(dialogs.calls[1].name, "p2 night");
    EXPECT_EQ(presetUids(), (std::vector<std::string>{kBuiltIn, "p1"}));
    // Focus comes back once after the refusal and once after the removal.
    EXPECT_EQ(focusReturns, 2);
}

TEST_F(PresetActionsTest, OutcomesOtherThanTheExpectedOneChangeNothing)
{
    addPresets({"p1"});
    // The combine rows need a selected preset, since no dialog is shown without one.
    store().dispatch(SelectPreset{"p1"});
    struct Case
    {
        const char *name;
        // An empty function queues nothing, which the scripted dialogs treat as a dismissal.
        std::function<void()> queue;
        // A function, so that the action is made only when its row runs, after the answer has been
        // queued.
        std::function<AsyncAction()> action;
        std::vector<std::string> dialogs;
        // Differs by path: both removals of an existing preset give the focus back, even when the
        // built-in one is refused without a dialog, while a missing uid and the combiner do not.
        int focusReturns;
    };
    const std::vector<Case> cases = {
        {"create dismissed", [] {}, [&] { return addNewPreset(context()); }, {"addNewPreset"}, 1},
        {"delete dismissed",
         [] {},
         [&] { return removePreset(context(), "p1"); },
         {"deletePreset"},
         1},
        {"delete missing", [] {}, [&] { return removePreset(context(), "gone"); }, {}, 0},
        // The built-in preset is never removed, not even asked about (the Delete key on it).
        {"delete built-in",
         [&] { dialogs.queueConfirmation(true); },
         [&] { return removePreset(context(), kBuiltIn); },
         {},
         1},
        {"combine dismissed",
         [] {},
         [&] { return showPresetCombinerDialog(context()); },
         {"combinePresets"},
         0},
        {"combine cancelled",
         [&] {
             // The result carries a preset although it is a cancel, so an action that looked only
             // at the list would change the combination and fail here.
             dialogs.queueCombination(CombinePresetsDialogResult{
                 CombinePresetsDialogResultType::cancel, {PresetModel{}}});
         },
         [&] { return showPresetCombinerDialog(context()); },
         {"combinePresets"},
         0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.calls.clear();
        focusReturns = 0;
        c.queue();
        // Holds on to the state from before the dispatch, so its three parts can be compared with
        // the new ones.
        const AppStatePtr before = store().state();
        dispatchAndDrive(c.action());
        EXPECT_EQ(dialogNames(), c.dialogs);
        EXPECT_EQ(focusReturns, c.focusReturns);
        EXPECT_EQ(state().showState, before->showState);
        EXPECT_EQ(state().configEditorState, before->configEditorState);
        EXPECT_EQ(state().navState, before->navState);
    }
    // The built-in preset's queued answer was never asked for.
    dialogs.calls.clear();
    // No answer is queued here: the "yes" left over from the built-in row serves p1. Had that row
    // used it up, this would count as dismissed and p1 would stay.
    dispatchAndDrive(removePreset(context(), "p1"));
    EXPECT_EQ(dialogNames(), std::vector<std::string>{"deletePreset"});
    EXPECT_FALSE(state().showState->presets.contains("p1"));
}

TEST_F(PresetActionsTest, CombiningCommitsTheChosenPresetsInOrder)
{
    addPresets({"a", "b", "c"});
    store().dispatch(SelectPreset{"a"});
    // Copies, because the dispatch below moves the store on to a new state.
    PresetModel b = *state().showState->presets.find("b");
    PresetModel c = *state().showState->presets.find("c");
    store().dispatch(SetNestedPresets{{b}});

    // The uids run c, b, c on purpose: sorting would give b, c, c, dropping repeats c, b, and
    // adding to the old combination b, c, b, c. Only a plain replacement passes.
    dialogs.queueCombination(
        CombinePresetsDialogResult{CombinePresetsDialogResultType::commit, {c, b, c}});
    dispatchAndDrive(showPresetCombinerDialog(context()));
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].name, "a night");
    EXPECT_EQ(dialogs.calls[0].nestedUids, std::vector<std::string>{"b"});
    // The dialog is offered the full list, with the built-in preset and the selected one itself in
    // it.
    EXPECT_EQ(dialogs.calls[0].allUids, (std::vector<std::string>{kBuiltIn, "a", "b", "c"}));
    EXPECT_EQ(state().configEditorState->nestedPresets, (std::vector<std::string>{"c", "b", "c"}));
    EXPECT_EQ(state().configEditorState->selectedPresetId, "a");
}

TEST_F(PresetActionsTest, GoToSettingsShowsTheCastChangesPageAndKeepsTheCombination)
{
    addPresets({"a", "b"});
    store().dispatch(SelectPreset{"a"});
    store().dispatch(SetNestedPresets{{*state().showState->presets.find("b")}});
    // The list is empty here, yet b has to stay: this outcome only navigates and its list is not
    // taken over.
    dialogs.queueCombination(
        CombinePresetsDialogResult{CombinePresetsDialogResultType::goToSettings, {}});
    dispatchAndDrive(showPresetCombinerDialog(context()));
    EXPECT_EQ(state().navState->primaryRoute, PrimaryRoute::setup);
    EXPECT_EQ(state().navState->showSetupPage, ShowSetupPage::presets);
    EXPECT_EQ(state().configEditorState->nestedPresets, std::vector<std::string>{"b"});
}

TEST_F(PresetActionsTest, CombiningWithoutASelectedPresetShowsNoDialog)
{
    // An empty uid and one that matches no preset both count as no selection.
    for (const std::string selected : {"", "gone"}) {
        SCOPED_TRACE("'" + selected + "'");
        store().dispatch(SelectPreset{selected});
        dialogs.calls.clear();
        dispatchAndDrive(showPresetCombinerDialog(context()));
        EXPECT_TRUE(dialogs.calls.empty());
    }
}

} // namespace
} // namespace tavrel::testing
