/*
 * Opens the show setup's dialogs for artists, tracks, separators and subtitle fields as cards on
 * the current host. Every show method follows one path: its arguments go into a builder, the
 * builder makes the card with the onClose it is given, and the future carries what the card closes
 * with. Arguments are held by the method itself and captured by reference, so a builder must run
 * before its method returns.
 */
#include "app/presentation/qt_setup_dialogs.h"
#include "app/services/dialog_card_push.h"

#include "app/presentation/artist_track_dialogs.h"
#include "app/presentation/separator_dialogs.h"
#include "app/presentation/subtitle_field_dialogs.h"

#include <functional>
#include <memory>

namespace tavrel {

// panels is kept as a reference, not owned, and must outlive this object.
QtSetupDialogs::QtSetupDialogs(FilePanels &panels) : m_panels(panels) {}

void QtSetupDialogs::setHost(DialogHost *host)
{
    m_host = host;
}

QFuture<std::optional<AddNewArtistDialogResult>>
QtSetupDialogs::showAddNewArtistDialog(AddNewArtistDialogResult typed)
{
    return showDialogCard<AddNewArtistDialogResult>(m_host, [&](auto onClose) {
        // typed carries the values the card starts from and is moved into it, so the builder can
        // run once only.
        return new AddNewArtistDialog(m_panels, std::move(typed), std::move(onClose));
    });
}

QFuture<std::optional<AddNewTrackDialogResult>>
QtSetupDialogs::showAddNewTrackDialog(std::set<std::string> existingInternalTitles)
{
    return showDialogCard<AddNewTrackDialogResult>(m_host, [&](auto onClose) {
        return new AddNewTrackDialog(std::move(existingInternalTitles), std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteActorDialog(std::string name)
{
    return showDialogCard<bool>(
        m_host, [&](auto onClose) { return new DeleteActorDialog(name, std::move(onClose)); });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteTrackDialog(std::string name)
{
    return showDialogCard<bool>(
        m_host, [&](auto onClose) { return new DeleteTrackDialog(name, std::move(onClose)); });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showInsertDividerDialog(std::string listWord, std::set<std::string> existingTitles)
{
    return showDialogCard<std::string>(m_host, [&](auto onClose) {
        // The titles in existingTitles are the ones the card refuses as taken.
        return new InsertDividerDialog(listWord, std::move(existingTitles), std::move(onClose));
    });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showEditDividerDialog(std::string currentTitle, std::set<std::string> otherTitles)
{
    return showDialogCard<std::string>(m_host, [&](auto onClose) {
        // The card refuses any title in otherTitles, so the set must leave out currentTitle for an
        // unchanged title to be accepted.
        return new EditDividerDialog(currentTitle, std::move(otherTitles), std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteDividerDialog(std::string title)
{
    return showDialogCard<bool>(
        m_host, [&](auto onClose) { return new DeleteDividerDialog(title, std::move(onClose)); });
}

QFuture<std::optional<std::vector<TrackIndexDivider>>>
QtSetupDialogs::showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers)
{
    return showDialogCard<std::vector<TrackIndexDivider>>(m_host, [&](auto onClose) {
        // The card itself works with positions; the factory wraps onClose to turn them back into
        // separators. For A, B, C and the order 2, 0, 1 the future gets C, A, B.
        return makeReorderTrackDividersDialog(std::move(dividers), std::move(onClose));
    });
}

QFuture<std::optional<std::vector<ActorIndexDivider>>>
QtSetupDialogs::showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers)
{
    return showDialogCard<std::vector<ActorIndexDivider>>(m_host, [&](auto onClose) {
        // The same position mapping as for the track separators, with the artist type.
        return makeReorderActorDividersDialog(std::move(dividers), std::move(onClose));
    });
}

QFuture<std::optional<std::string>>
QtSetupDialogs::showRenameSubtitleFieldDialog(std::string fieldName)
{
    return showDialogCard<std::string>(m_host, [&](auto onClose) {
        return new RenameSubtitleFieldDialog(fieldName, std::move(onClose));
    });
}

QFuture<std::optional<bool>> QtSetupDialogs::showDeleteSubtitleFieldDialog(std::string fieldName)
{
    return showDialogCard<bool>(m_host, [&](auto onClose) {
        return new DeleteSubtitleFieldDialog(fieldName, std::move(onClose));
    });
}

} // namespace tavrel
