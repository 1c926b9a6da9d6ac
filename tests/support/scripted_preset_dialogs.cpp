/*
 * Stands in for the preset dialogs: each call is first recorded with its arguments and then
 * answered from the queue of its own result type. The returned future is already finished, so
 * answers have to be queued before the code under test asks.
 */
#include "support/scripted_preset_dialogs.h"

#include <QPromise>

#include <utility>

namespace tavrel::testing {

namespace {

// The next answer, or no result; emplaced rather than moved whole, which GCC 12 misreads as a
// read of an empty optional's payload.
template <class T> QFuture<std::optional<T>> nextAnswer(std::deque<std::optional<T>> &queue)
{
    // Stays empty both for an empty queue and for a queued nullopt, but the latter is used up, so
    // it can dismiss one dialog and leave the next answer for the one after.
    std::optional<T> answer;
    if (!queue.empty()) {
        if (queue.front())
            answer.emplace(std::move(*queue.front()));
        queue.pop_front();
    }
    QPromise<std::optional<T>> promise;
    QFuture<std::optional<T>> future = promise.future();
    promise.start();
    promise.addResult(std::move(answer));
    promise.finish();
    return future;
}

// Keeps the order of the presets, so a test can check the order too.
std::vector<std::string> uidsOf(const std::vector<PresetModel> &presets)
{
    std::vector<std::string> uids;
    for (const PresetModel &preset : presets)
        uids.push_back(preset.uid);
    return uids;
}

} // namespace

QFuture<std::optional<AddNewPresetDialogResult>> ScriptedPresetDialogs::showAddNewPresetDialog()
{
    calls.push_back({"addNewPreset", "", {}, {}});
    return nextAnswer(m_newPresets);
}

QFuture<std::optional<bool>> ScriptedPresetDialogs::showDeletePresetDialog(std::string name)
{
    calls.push_back({"deletePreset", std::move(name), {}, {}});
    return nextAnswer(m_confirmations);
}

QFuture<std::optional<CombinePresetsDialogResult>>
ScriptedPresetDialogs::showCombinePresetsDialog(std::string presetName,
                                                std::vector<PresetModel> nestedPresets,
                                                std::vector<PresetModel> allPresets)
{
    // Only the uids are kept; the presets' other content cannot be checked from calls.
    calls.push_back(
        {"combinePresets", std::move(presetName), uidsOf(nestedPresets), uidsOf(allPresets)});
    return nextAnswer(m_combinations);
}

} // namespace tavrel::testing
