#pragma once

#include "app/services/setup_dialogs.h"

#include <QPointer>

namespace tavrel {

class DialogHost;
class FilePanels;

// The show setup's dialogs as cards of the window's dialog host. Every card is dismissed by a
// press outside it or Escape, with no result.
class QtSetupDialogs final : public SetupDialogs
{
public:
    // panels: where the artist dialog's headshot picker chooses its photo.
    explicit QtSetupDialogs(FilePanels &panels);

    // nullptr: no window mounted.
    void setHost(DialogHost *host);

    QFuture<std::optional<AddNewArtistDialogResult>>
    showAddNewArtistDialog(AddNewArtistDialogResult typed) override;
    QFuture<std::optional<AddNewTrackDialogResult>>
    showAddNewTrackDialog(std::set<std::string> existingInternalTitles) override;
    QFuture<std::optional<bool>> showDeleteActorDialog(std::string name) override;
    QFuture<std::optional<bool>> showDeleteTrackDialog(std::string name) override;

    QFuture<std::optional<std::string>>
    showInsertDividerDialog(std::string listWord, std::set<std::string> existingTitles) override;
    QFuture<std::optional<std::string>>
    showEditDividerDialog(std::string currentTitle, std::set<std::string> otherTitles) override;
    QFuture<std::optional<bool>> showDeleteDividerDialog(std::string title) override;
    QFuture<std::optional<std::vector<TrackIndexDivider>>>
    showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers) override;
    QFuture<std::optional<std::vector<ActorIndexDivider>>>
    showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers) override;

    QFuture<std::optional<std::string>>
    showRenameSubtitleFieldDialog(std::string fieldName) override;
    QFuture<std::optional<bool>> showDeleteSubtitleFieldDialog(std::string fieldName) override;

private:
    FilePanels &m_panels;
    QPointer<DialogHost> m_host;
};

} // namespace tavrel
