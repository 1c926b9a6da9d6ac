#include "app/presentation/qt_preset_dialogs.h"

#include "app/presentation/preset_dialogs.h"
#include "app/services/dialog_host.h"
#include "app/services/outcome_promise.h"
#include "app/services/services_log.h"

#include <functional>
#include <memory>

namespace tavrel {

namespace {

// Pushes the card that make builds for the completion callback it is given; the future finishes
// with the card's outcome and the card leaves the host then.
template <class R, class Make> QFuture<std::optional<R>> showCard(DialogHost *host, Make make)
{
    if (!host)
        return finishedFuture<std::optional<R>>();
    auto outcome = std::make_shared<OutcomePromise<std::optional<R>>>();
    auto handle = std::make_shared<std::unique_ptr<OpenDialog>>();
    std::function<void(std::optional<R>)> onClose = [outcome, handle](std::optional<R> result) {
        runGuarded("Closing a preset dialog failed", [&] {
            outcome->finish(std::move(result));
            if (*handle)
                (*handle)->close();
        });
    };
    auto *card = make(std::move(onClose));
    DialogCardOptions options;
    options.dismissible = true;
    QPointer guard(card);
    options.onDismissed = [guard] {
        if (guard)
            guard->dismiss();
    };
    *handle = host->push(card, std::move(options));
    return outcome->future();
}

} // namespace

void QtPresetDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<AddNewPresetDialogResult>> QtPresetDialogs::showAddNewPresetDialog()
{
    return showCard<AddNewPresetDialogResult>(
        m_host, [](auto onClose) { return new AddNewPresetDialog(std::move(onClose)); });
}

QFuture<std::optional<bool>> QtPresetDialogs::showDeletePresetDialog(std::string name)
{
    return showCard<bool>(
        m_host, [&](auto onClose) { return new DeletePresetDialog(name, std::move(onClose)); });
}

QFuture<std::optional<CombinePresetsDialogResult>>
QtPresetDialogs::showCombinePresetsDialog(std::string presetName,
                                          std::vector<PresetModel> nestedPresets,
                                          std::vector<PresetModel> allPresets)
{
    return showCard<CombinePresetsDialogResult>(m_host, [&](auto onClose) {
        return new CombinePresetsDialog(presetName, std::move(nestedPresets), std::move(allPresets),
                                        std::move(onClose));
    });
}

} // namespace tavrel
