/*
 * Opens the preset dialogs as cards on the host last given to setHost(). Each show method passes a
 * builder that joins its arguments to the onClose it is handed, and the result type named in the
 * call matches the card's own result. The caller gets a future that holds no value when the card
 * was dismissed.
 */
#include "app/presentation/qt_preset_dialogs.h"
#include "app/services/dialog_card_push.h"

#include "app/presentation/preset_dialog_cards.h"

#include <functional>
#include <memory>

namespace tavrel {

void QtPresetDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<AddNewPresetDialogResult>> QtPresetDialogs::showAddNewPresetDialog()
{
    return showDialogCard<AddNewPresetDialogResult>(
        m_host, [](auto onClose) { return new AddNewPresetDialog(std::move(onClose)); });
}

QFuture<std::optional<bool>> QtPresetDialogs::showDeletePresetDialog(std::string name)
{
    return showDialogCard<bool>(
        m_host, [&](auto onClose) { return new DeletePresetDialog(name, std::move(onClose)); });
}

QFuture<std::optional<CombinePresetsDialogResult>>
QtPresetDialogs::showCombinePresetsDialog(std::string presetName,
                                          std::vector<PresetModel> nestedPresets,
                                          std::vector<PresetModel> allPresets)
{
    return showDialogCard<CombinePresetsDialogResult>(m_host, [&](auto onClose) {
        // Both lists are moved into the card, so the builder can serve one call only.
        return new CombinePresetsDialog(presetName, std::move(nestedPresets), std::move(allPresets),
                                        std::move(onClose));
    });
}

} // namespace tavrel
