/*
 * Runs the preset dialogs as coroutines: each gathers what its dialog needs from the store's
 * state, waits for the answer and turns it into a store action. The public functions only wrap
 * these coroutines in a named AsyncAction, so the work starts when that action is run with a
 * store. A null dialog service ends like an unanswered question, without a change.
 */
#include "app/effects/setup/preset_actions.h"

#include "app/services/preset_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/config_editor/config_editor_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/selectors/cast_change_selectors.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/models/get_uid.h"

#include <optional>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

// The context is taken by value so that it lives in the coroutine's frame, since it is still
// needed after the wait.
Task<void> addNewPresetFromDialog(Store &store, ViewContext context)
{
    // Stays null when there is no dialog service or the dialog gives no result; both cases then go
    // straight to giveFocusBack.
    std::optional<AddNewPresetDialogResult> result;
    if (PresetDialogs *dialogs = store.services().presetDialogs) {
        QFuture<std::optional<AddNewPresetDialogResult>> closed = dialogs->showAddNewPresetDialog();
        result = co_await awaited(std::move(closed));
    }
    if (result) {
        PresetModel preset;
        preset.uid = getUid();
        // Only an empty name is replaced: blanks are kept as typed.
        preset.name = result->name.empty() ? "Untitled" : result->name;
        preset.colorTagIndex = -1;
        store.dispatch(AddNewPreset{std::move(preset)});
    }
    context.giveFocusBack();
}

Task<void> removePresetAfterQuestion(Store &store, ViewContext context, std::string presetId)
{
    // Used only before the wait. Afterwards presetId alone is needed, so a state that changed
    // meanwhile cannot leave this pointer stale.
    const PresetModel *preset = store.state()->showState->presets.find(presetId);
    if (!preset)
        co_return;
    if (preset->isBuiltIn()) {
        context.giveFocusBack();
        co_return;
    }
    std::optional<bool> answer;
    if (PresetDialogs *dialogs = store.services().presetDialogs) {
        QFuture<std::optional<bool>> closed = dialogs->showDeletePresetDialog(preset->name);
        answer = co_await awaited(std::move(closed));
    }
    // An optional equals true only when it holds true, so a dismissed dialog (null) and a refusal
    // (false) both keep the preset.
    if (answer == true)
        store.dispatch(RemovePreset{presetId});
    context.giveFocusBack();
}

Task<void> combinePresetsFromDialog(Store &store)
{
    // base points into this snapshot, so the snapshot is held in a local. The name, the nested
    // presets and the full list all come from it and therefore agree.
    const AppStatePtr state = store.state();
    const PresetModel *base =
        state->showState->presets.find(state->configEditorState->selectedPresetId);
    PresetDialogs *dialogs = store.services().presetDialogs;
    if (!base || !dialogs)
        co_return;
    std::vector<PresetModel> allPresets;
    for (const auto &entry : state->showState->presets)
        allPresets.push_back(*entry.value);
    QFuture<std::optional<CombinePresetsDialogResult>> closed = dialogs->showCombinePresetsDialog(
        base->name, selectNestedPresets(*state), std::move(allPresets));
    const std::optional<CombinePresetsDialogResult> result = co_await awaited(std::move(closed));
    if (!result)
        co_return;
    // Only commit dispatches the dialog's presets; goToSettings changes the page and drops them.
    switch (result->type) {
    case CombinePresetsDialogResultType::commit:
        store.dispatch(SetNestedPresets{result->presets});
        break;
    case CombinePresetsDialogResultType::goToSettings:
        store.dispatch(GoToShowSetupPage{ShowSetupPage::presets});
        break;
    case CombinePresetsDialogResultType::cancel:
        break;
    }
}

} // namespace

AsyncAction addNewPreset(ViewContext context)
{
    return AsyncAction{"addNewPreset", [context = std::move(context)](Store &store) {
                           return addNewPresetFromDialog(store, context);
                       }};
}

AsyncAction removePreset(ViewContext context, std::string presetId)
{
    return AsyncAction{"removePreset", [context = std::move(context),
                                        presetId = std::move(presetId)](Store &store) {
                           return removePresetAfterQuestion(store, context, presetId);
                       }};
}

AsyncAction showPresetCombinerDialog(ViewContext)
{
    return AsyncAction{"showPresetCombinerDialog",
                       [](Store &store) { return combinePresetsFromDialog(store); }};
}

} // namespace tavrel
