#pragma once

#include "app/services/setup_dialog_results.h"
#include "core/models/actor_index.h"
#include "core/models/track_index.h"

#include <QFuture>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavrel {

// The dialogs of the show setup that its asynchronous actions ask the user through. Every future
// finishes with the dialog's outcome: a value (for the confirmations also an explicit false), or
// nullopt when the dialog was cancelled, dismissed, or no dialog host is mounted (then nothing is
// shown and the future is finished at once).
class SetupDialogs
{
public:
    virtual ~SetupDialogs() = default;

    // typed: what the dialog starts with, the name and photo given before when that photo could
    // not be stored; empty for a new artist.
    virtual QFuture<std::optional<AddNewArtistDialogResult>>
    showAddNewArtistDialog(AddNewArtistDialogResult typed) = 0;
    virtual QFuture<std::optional<AddNewTrackDialogResult>>
    showAddNewTrackDialog(std::set<std::string> existingInternalTitles) = 0;
    // name: the artist's name.
    virtual QFuture<std::optional<bool>> showDeleteActorDialog(std::string name) = 0;
    // name: the track's internal title.
    virtual QFuture<std::optional<bool>> showDeleteTrackDialog(std::string name) = 0;

    // listWord: "track" or "artists", as the explanation names the list.
    virtual QFuture<std::optional<std::string>>
    showInsertDividerDialog(std::string listWord, std::set<std::string> existingTitles) = 0;
    // otherTitles: the titles of the list's other separators.
    virtual QFuture<std::optional<std::string>>
    showEditDividerDialog(std::string currentTitle, std::set<std::string> otherTitles) = 0;
    virtual QFuture<std::optional<bool>> showDeleteDividerDialog(std::string title) = 0;
    virtual QFuture<std::optional<std::vector<TrackIndexDivider>>>
    showReorderTrackDividersDialog(std::vector<TrackIndexDivider> dividers) = 0;
    virtual QFuture<std::optional<std::vector<ActorIndexDivider>>>
    showReorderActorDividersDialog(std::vector<ActorIndexDivider> dividers) = 0;

    // The edited name, untrimmed.
    virtual QFuture<std::optional<std::string>>
    showRenameSubtitleFieldDialog(std::string fieldName) = 0;
    virtual QFuture<std::optional<bool>> showDeleteSubtitleFieldDialog(std::string fieldName) = 0;
};

} // namespace tavrel
