/*
 * Read-only lookups of what the show setup displays: an artist's subtitle texts, the track rows
 * and the place for the next track, each worked out afresh from the state passed in.
 */
#include "app/store/selectors/setup_selectors.h"

#include "app/store/app_state.h"

#include <algorithm>
#include <cstddef>

namespace tavrel {

OrderedMap<std::string, std::string> selectSubtitleFieldValues(const AppState &state,
                                                               const ActorRef &actor)
{
    if (const ActorModel *model = state.showState->actors.find(actor))
        return model->subtitleValues;
    return {};
}

std::vector<TrackOrDividerViewModel> selectTrackViewModels(const AppState &state)
{
    const ShowState &show = *state.showState;
    return TrackIndexBase::toViewModels(show.tracks, show.trackIndex);
}

std::int64_t selectTrackInsertIndex(const AppState &state)
{
    const std::vector<TrackIndexBase> &entries = state.showState->trackIndex;
    const TrackRef &selected = state.configEditorState->selectedTrackRef;
    const auto length = static_cast<std::int64_t>(entries.size());
    if (entries.empty() || selected.isEmpty())
        return length;
    // -1 stands for not found, so the found + 1 below gives 0 for a track without an entry. With 4
    // entries, a selected track at 1 gives 2, and one at 3 gives 4, which appends.
    std::int64_t found = -1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TrackIndex *track = entries[i].asTrack();
        if (track && track->ref == selected) {
            found = static_cast<std::int64_t>(i);
            break;
        }
    }
    return std::clamp<std::int64_t>(found + 1, 0, length);
}

} // namespace tavrel
