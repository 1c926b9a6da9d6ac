/*
 * Asks the user about one subtitle field, to remove or to rename it, and dispatches the matching
 * action once the dialog has answered. Both coroutines look up the name to show before they wait
 * and carry just the field's id across the wait. Without a dialog service neither does anything.
 */
#include "app/effects/setup/subtitle_field_actions.h"

#include "app/services/setup_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"

#include <QString>

#include <optional>
#include <utility>

namespace tavrel {

namespace {

// Returns a copy, so the text handed to a dialog does not depend on the state it was read from.
std::string fieldNameOf(const AppState &state, const std::string &fieldId)
{
    if (const SubtitleFieldModel *field = state.showState->subtitlesFields.find(fieldId))
        return field->fieldName;
    return "Subtitle";
}

Task<void> removeFieldAfterQuestion(Store &store, std::string fieldId)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    QFuture<std::optional<bool>> closed =
        dialogs->showDeleteSubtitleFieldDialog(fieldNameOf(*store.state(), fieldId));
    const std::optional<bool> answer = co_await awaited(std::move(closed));
    // Null (dismissed) and false (refused) both fail this comparison and keep the field.
    if (answer == true)
        store.dispatch(RemoveSubtitleField{fieldId});
}

Task<void> renameFieldFromDialog(Store &store, std::string fieldId)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    QFuture<std::optional<std::string>> closed =
        dialogs->showRenameSubtitleFieldDialog(fieldNameOf(*store.state(), fieldId));
    // Null means that no name came back, and nothing is dispatched. An empty text is not null and
    // goes on: "  Verse " is dispatched as "Verse", and a text of blanks alone as an empty name.
    const std::optional<std::string> name = co_await awaited(std::move(closed));
    if (!name)
        co_return;
    // QString trims Unicode white space as well, not only ASCII blanks.
    store.dispatch(
        UpdateSubtitleFieldName{fieldId, QString::fromStdString(*name).trimmed().toStdString()});
}

} // namespace

AsyncAction removeSubtitleField(ViewContext, std::string fieldId)
{
    return AsyncAction{"removeSubtitleField", [fieldId = std::move(fieldId)](Store &store) {
                           return removeFieldAfterQuestion(store, fieldId);
                       }};
}

AsyncAction renameSubtitleField(ViewContext, std::string fieldId)
{
    return AsyncAction{"renameSubtitleField", [fieldId = std::move(fieldId)](Store &store) {
                           return renameFieldFromDialog(store, fieldId);
                       }};
}

} // namespace tavrel
