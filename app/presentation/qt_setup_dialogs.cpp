#include "app/presentation/qt_setup_dialogs.h"

#include "app/presentation/artist_track_dialogs.h"
#include "app/presentation/separator_dialogs.h"
#include "app/presentation/subtitle_field_dialogs.h"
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
        runGuarded("Closing a setup dialog failed", [&] {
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

QtSetupDialogs::QtSetupDialogs(FilePanels &panels) : m_panels(panels) {}

void QtSetupDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<AddNewArtistDialogResult>> QtSetupDialogs::showAddNewArtistDialog()
{
    return showCard<AddNewArtistDialogResult>(m_host, [this](auto onClose) {
        return new AddNewArtistDialog(m_panels, std::move(onClose));
    });
}

QFuture<std::optional<AddNewTrackDialogResult>>
QtSetupDialogs::showAddNewTrackDialog(std::set<std::string> existingInternalTitles)
{
    return showCard<AddNewTrackDialogResult>(m_host, [&](auto onClose) {
        return new AddNewTrackDialog(std::move(existingInternalTitles), std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteActorDialog(std::string name)
{
    return showCard<bool>(
        m_host, [&](auto onClose) { return new DeleteActorDialog(name, std::move(onClose)); });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteTrackDialog(std::string name)
{
    return showCard<bool>(
        m_host, [&](auto onClose) { return new DeleteTrackDialog(name, std::move(onClose)); });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showInsertDividerDialog(std::string listWord, std::set<std::string> existingTitles)
{
    return showCard<std::string>(m_host, [&](auto onClose) {
        return new InsertDividerDialog(listWord, std::move(existingTitles), std::move(onClose));
    });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showEditDividerDialog(std::string currentTitle, std::set<std::string> otherTitles)
{
    return showCard<std::string>(m_host, [&](auto onClose) {
        return new EditDividerDialog(currentTitle, std::move(otherTitles), std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteDividerDialog(std::string title)
{
    return showCard<bool>(
        m_host, [&](auto onClose) { return new DeleteDividerDialog(title, std::move(onClose)); });
}

QFuture<std::optional<std::vector<TrackIndexDivider>>>
QtSetupDialogs::showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers)
{
    return showCard<std::vector<TrackIndexDivider>>(m_host, [&](auto onClose) {
        return makeReorderTrackDividersDialog(std::move(dividers), std::move(onClose));
    });
}

QFuture<std::optional<std::vector<ActorIndexDivider>>>
QtSetupDialogs::showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers)
{
    return showCard<std::vector<ActorIndexDivider>>(m_host, [&](auto onClose) {
        return makeReorderActorDividersDialog(std::move(dividers), std::move(onClose));
    });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showRenameSubtitleFieldDialog(std::string fieldName)
{
    return showCard<std::string>(m_host, [&](auto onClose) {
        return new RenameSubtitleFieldDialog(fieldName, std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteSubtitleFieldDialog(std::string fieldName)
{
    return showCard<bool>(m_host, [&](auto onClose) {
        return new DeleteSubtitleFieldDialog(fieldName, std::move(onClose));
    });
}

} // namespace tavrel
