/*
 * Turns edits of the open show into new ShowState values. showStateReducer passes the action to a
 * table that picks a handler by action type; the handler checks the action against the current
 * state, returns the same pointer when it turns the action down, and otherwise changes a copy
 * through edited. Lists, records, internal titles and presets refer to one another by ref, so a
 * handler that adds or removes a record updates the places that name it within one edit. Two
 * further functions produce the free internal titles and the new subtitle fields.
 */
#include "app/store/show/show_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/reducer_table.h"
#include "app/store/show/show_actions.h"
#include "core/models/copy_with.h"
#include "core/slides/imported_show_data.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrel {

namespace {

using SubtitleFields = OrderedMap<std::string, SubtitleFieldModel>;

// The way the handlers change an existing state: the old one is const and may be held elsewhere,
// so edit receives a mutable copy and the result is a new pointer.
ShowStatePtr edited(const ShowStatePtr &state, const auto &edit)
{
    return copyWith(state, edit);
}

// Lists: positions clamped into the list, reorders by the reorderable-list rule.

template <class Entry>
std::vector<Entry> insertedAt(const std::vector<Entry> &list, std::int64_t index, Entry entry)
{
    // For a list of 4, index -3 becomes 0 and index 9 becomes 4, which is end() and so appends.
    const auto position =
        std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(list.size()));
    std::vector<Entry> next = list;
    next.insert(next.begin() + position, std::move(entry));
    return next;
}

// nullopt when an index lies outside the list (the new one may be its length) or nothing moves.
template <class Entry>
std::optional<std::vector<Entry>> reordered(const std::vector<Entry> &list, std::int64_t from,
                                            std::int64_t to)
{
    const auto count = static_cast<std::int64_t>(list.size());
    if (from < 0 || from >= count || to < 0 || to > count)
        return std::nullopt;
    // newIndex counts positions before the removal, and taking out an earlier entry shifts the
    // later ones down by one. In A B C D, moving 0 to 2 gives target 1 and B A C D; moving 3 to 1
    // keeps target 1 and gives A D B C.
    const std::int64_t target = from < to ? to - 1 : to;
    // Moving 1 to 2 also ends here, since its target is 1 again.
    if (target == from)
        return std::nullopt;
    std::vector<Entry> next = list;
    // Taken out before the erase, which shifts the following entries over this position.
    Entry moved = next[std::size_t(from)];
    next.erase(next.begin() + from);
    next.insert(next.begin() + target, std::move(moved));
    return next;
}

// The guard for handlers that address a divider by position. The range is tested first, so a
// negative index never reaches the conversion to size_t.
template <class Entry> bool holdsDividerAt(const std::vector<Entry> &list, std::int64_t index)
{
    return index >= 0 && index < static_cast<std::int64_t>(list.size()) &&
           list[std::size_t(index)].asDivider() != nullptr;
}

template <class Ref, class Entry, class RefOf>
std::unordered_map<Ref, int> countEntries(const std::vector<Entry> &list, RefOf refOf)
{
    // Counts how often each ref occurs. refOf returns null for a divider, which is therefore left
    // out.
    std::unordered_map<Ref, int> counts;
    for (const Entry &entry : list) {
        if (const Ref *ref = refOf(entry))
            ++counts[*ref];
    }
    return counts;
}

// A new list keeps the document whole when its entries are those of the current list in another
// order, or when it names every record exactly once and nothing else; dividers are free.
template <class Ref, class Record, class Entry, class RefOf>
bool keepsOneEntryPerRecord(const std::vector<Entry> &current, const std::vector<Entry> &next,
                            const OrderedMap<Ref, Record> &records, RefOf refOf)
{
    // The first test accepts a pure reordering even when the current list does not match the
    // records one to one: from A B B, the list B A B passes.
    const auto counts = countEntries<Ref>(next, refOf);
    if (counts == countEntries<Ref>(current, refOf))
        return true;
    // The keys of counts are distinct, so an equal size together with known refs, each counted
    // once, means that no record is left out. For records A, B and C, the list A B B has two keys
    // and is refused here.
    if (counts.size() != records.size())
        return false;
    for (const auto &[ref, count] : counts) {
        if (count != 1 || !records.contains(ref))
            return false;
    }
    return true;
}

// The pointer leads into the entry itself and holds only as long as that entry stays where it is;
// null means a divider.
const TrackRef *trackEntryRef(const TrackIndexBase &entry)
{
    const TrackIndex *track = entry.asTrack();
    return track ? &track->ref : nullptr;
}

const ActorRef *actorEntryRef(const ActorIndexBase &entry)
{
    const ActorIndex *actor = entry.asActor();
    return actor ? &actor->ref : nullptr;
}

// An empty id yields null without a lookup, so callers need just the one null check.
const PresetModel *findPreset(const ShowState &state, const std::string &id)
{
    return id.empty() ? nullptr : state.presets.find(id);
}

// Shared path of the preset edits: edit works on a copy of the preset, and the state is replaced
// only if that copy differs. An unknown id or an edit without effect returns the pointer passed
// in. The edit must leave uid alone, because the copy is stored under the old id.
ShowStatePtr withPreset(const ShowStatePtr &state, const std::string &id, const auto &edit)
{
    const PresetModel *preset = findPreset(*state, id);
    if (!preset)
        return state;
    PresetModel next = copyWith(*preset, edit);
    if (next == *preset)
        return state;
    // next is moved from inside the lambda, so the edit has to run exactly once.
    return edited(state, [&](ShowState &s) { s.presets.insert(id, std::move(next)); });
}

// Works like withPreset for a track. It writes to tracks alone, so it does not suit a change of
// internalTitle, which must also move the entry in trackRefsByName.
ShowStatePtr withTrack(const ShowStatePtr &state, const TrackRef &ref, const auto &edit)
{
    const TrackModel *track = state->tracks.find(ref);
    if (!track)
        return state;
    TrackModel next = copyWith(*track, edit);
    if (next == *track)
        return state;
    return edited(state, [&](ShowState &s) { s.tracks.insert(ref, std::move(next)); });
}

// Works like withPreset for an artist; the edit must not change the ref, which stays the map key
// and is what the list entries name.
ShowStatePtr withActor(const ShowStatePtr &state, const ActorRef &ref, const auto &edit)
{
    const ActorModel *actor = state->actors.find(ref);
    if (!actor)
        return state;
    ActorModel next = copyWith(*actor, edit);
    if (next == *actor)
        return state;
    return edited(state, [&](ShowState &s) { s.actors.insert(ref, std::move(next)); });
}

// A ref no artist can have: none, or one of the refs with a meaning of their own.
bool isReservedActorRef(const ActorRef &ref)
{
    return ref.isBlank() || ref.isCut() || ref.isUnassigned();
}

// The handlers.

ShowStatePtr resetShow(const ShowStatePtr &, const CreateNewShowFile &)
{
    return ShowState::initial();
}

ShowStatePtr importShow(const ShowStatePtr &state, const ImportShowData &action)
{
    // Without imported data the open show stays as it is.
    if (!action.importedShowData)
        return state;
    const ShowDataModel &show = action.importedShowData->showData;
    // Starts from an empty state rather than ShowState::initial(), so the presets are just those
    // of the import. Every field is assigned below; a field added to ShowState needs a line here
    // too, or an import leaves it at its default.
    auto next = std::make_shared<ShowState>();
    next->tracks = show.tracks;
    next->trackIndex = show.trackIndex;
    next->trackRefsByName = show.trackRefsByName;
    next->actors = show.actors;
    next->actorIndex = show.actorIndex;
    next->presets = show.presets;
    // The orientation is read from the slide data, unlike the other fields, which come from the
    // show data.
    next->slideOrientation = action.importedShowData->slideData.slideOrientation;
    next->subtitlesFields = show.subtitleFields;
    return next;
}

ShowStatePtr updatePresetColorTag(const ShowStatePtr &state, const UpdatePresetColorTag &action)
{
    return withPreset(state, action.presetId,
                      [&](PresetModel &p) { p.colorTagIndex = action.colorTagIndex; });
}

ShowStatePtr updatePresetName(const ShowStatePtr &state, const UpdatePresetName &action)
{
    return withPreset(state, action.presetId, [&](PresetModel &p) {
        // Only a name of no characters is replaced; one made of spaces is kept. The replacement
        // happens before withPreset compares, so clearing the name of a preset already called
        // "Untitled" changes nothing.
        p.name = action.name.empty() ? "Untitled" : action.name;
    });
}

ShowStatePtr updatePresetDetails(const ShowStatePtr &state, const UpdatePresetDetails &action)
{
    return withPreset(state, action.presetId, [&](PresetModel &p) { p.details = action.details; });
}

ShowStatePtr updateAssignment(const ShowStatePtr &state, const UpdateAssignment &action)
{
    return withPreset(state, action.presetId, [&](PresetModel &p) {
        // withUpdatedAssignment returns the changed cast change, so its result has to be assigned
        // back. If it equals the old one, withPreset keeps the state.
        p.castChange = p.castChange.withUpdatedAssignment(action.trackRef, action.actorRef);
    });
}

ShowStatePtr duplicatePreset(const ShowStatePtr &state, const DuplicatePreset &action)
{
    const PresetModel *source = findPreset(*state, action.presetId);
    if (!source)
        return state;
    if (action.newPresetId.empty())
        return state;
    // Everything but uid and name is carried over, including the cast change. Names need not be
    // unique: copying "Matinee" twice gives two presets named "Matinee Copy", told apart by uid.
    PresetModel copy = *source;
    copy.uid = action.newPresetId;
    copy.name = source->name + " Copy";
    if (state->presets.contains(copy.uid))
        return state; // a copy must not replace another preset
    return edited(state, [&](ShowState &s) { s.presets.insert(copy.uid, copy); });
}

ShowStatePtr removePreset(const ShowStatePtr &state, const RemovePreset &action)
{
    // Checked first so that removing an unknown preset does not produce a new state.
    if (!state->presets.contains(action.presetId))
        return state;
    return edited(state, [&](ShowState &s) { s.presets.erase(action.presetId); });
}

ShowStatePtr addNewPreset(const ShowStatePtr &state, const AddNewPreset &action)
{
    // "" is the uid of no preset: the selection after the selected one was removed.
    if (action.preset.uid.empty())
        return state;
    // A preset whose uid is already taken replaces the one in the show, where duplicatePreset
    // would refuse; an identical one leaves the state untouched.
    const PresetModel *existing = state->presets.find(action.preset.uid);
    if (existing && *existing == action.preset)
        return state;
    return edited(state, [&](ShowState &s) { s.presets.insert(action.preset.uid, action.preset); });
}

ShowStatePtr updateTrackTitle(const ShowStatePtr &state, const UpdateTrackTitle &action)
{
    return withTrack(state, action.trackRef, [&](TrackModel &t) { t.title = action.title; });
}

ShowStatePtr updateTrackInternalTitle(const ShowStatePtr &state,
                                      const UpdateTrackInternalTitle &action)
{
    // This pointer leads into the old state, which stays alive and unchanged during the edit, so
    // track->internalTitle still reads the former title after the record in the copy has been
    // replaced.
    const TrackModel *track = state->tracks.find(action.trackRef);
    if (!track)
        return state;
    // A title another track holds would take that track's entry away from it.
    const TrackRef *holder = state->trackRefsByName.find(action.internalTitle);
    if (holder && !(*holder == action.trackRef))
        return state;
    // Order in trackRefsByName counts as part of the state, so a title that stays the same is a
    // no-op only in last place. With A, B, C, setting C to C returns the old state, while setting
    // A to A gives B, C, A.
    const std::size_t count = state->trackRefsByName.size();
    if (holder && track->internalTitle == action.internalTitle &&
        state->trackRefsByName.indexOf(action.internalTitle) + 1 == count)
        return state; // the same title, already last
    return edited(state, [&](ShowState &s) {
        s.tracks.insert(action.trackRef, copyWith(*track, [&](TrackModel &t) {
                            t.internalTitle = action.internalTitle;
                        }));
        // The old title's entry is dropped only if it leads to this track; an entry of another
        // track under that title has to stay.
        const TrackRef *old = s.trackRefsByName.find(track->internalTitle);
        if (old && *old == action.trackRef)
            s.trackRefsByName.erase(track->internalTitle);
        // Appended, so the entry moves to the end even when the title stays the same.
        s.trackRefsByName.erase(action.internalTitle);
        s.trackRefsByName.insert(action.internalTitle, action.trackRef);
    });
}

ShowStatePtr duplicateTrack(const ShowStatePtr &state, const DuplicateTrack &action)
{
    const TrackModel *source = state->tracks.find(action.sourceTrackRef);
    // The new ref comes with the action, and a taken one is refused because the insert below would
    // put the copy in place of an existing track.
    if (!source || action.newTrackRef.isEmpty() || state->tracks.contains(action.newTrackRef))
        return state;
    TrackModel copy = *source;
    copy.ref = action.newTrackRef;
    // The source's title is normally a key of trackRefsByName, so the copy gets the next free one:
    // "Ensemble 1" gives "Ensemble 2", or "Ensemble 3" if that is taken too. The public title is
    // copied unchanged.
    copy.internalTitle = generateValidInternalTitle(source->internalTitle, state->trackRefsByName);
    return edited(state, [&](ShowState &s) {
        // Record, title entry and list entry are added together, so no state exists in which the
        // track has one but lacks another. The presets are not touched, so none gains an
        // assignment for the copy.
        s.tracks.insert(copy.ref, copy);
        s.trackRefsByName.insert(copy.internalTitle, copy.ref);
        s.trackIndex =
            insertedAt(s.trackIndex, action.insertIndex, TrackIndexBase(TrackIndex{copy.ref}));
    });
}

ShowStatePtr removeTrack(const ShowStatePtr &state, const RemoveTrack &action)
{
    const TrackModel *track = state->tracks.find(action.trackRef);
    if (!track)
        return state;
    const std::string internalTitle = track->internalTitle;
    return edited(state, [&](ShowState &s) {
        s.tracks.erase(action.trackRef);
        // As on renaming, the title entry goes only if it belongs to the track being removed.
        const TrackRef *named = s.trackRefsByName.find(internalTitle);
        if (named && *named == action.trackRef)
            s.trackRefsByName.erase(internalTitle);
        // Pruned in the same edit as the removal, so no published state pairs the shortened track
        // map with presets that have not been through the prune.
        s.presets = pruneTrackFromPresets(action.trackRef, s.presets);
        // Removes every entry with this ref, not just the first. Dividers give a null ref and
        // stay, even where that leaves two of them next to each other.
        std::erase_if(s.trackIndex, [&](const TrackIndexBase &entry) {
            const TrackRef *ref = trackEntryRef(entry);
            return ref && *ref == action.trackRef;
        });
    });
}

ShowStatePtr addNewTrack(const ShowStatePtr &state, const AddNewTrack &action)
{
    const TrackModel &track = action.track;
    // A second track under a taken ref or internal title would leave one of them without its
    // entries.
    if (track.ref.isEmpty() || state->tracks.contains(track.ref) ||
        state->trackRefsByName.contains(track.internalTitle))
        return state;
    // The same three places are written as in duplicateTrack, but the title is taken as given,
    // which is why a taken one was refused above.
    return edited(state, [&](ShowState &s) {
        s.tracks.insert(track.ref, track);
        s.trackRefsByName.insert(track.internalTitle, track.ref);
        s.trackIndex =
            insertedAt(s.trackIndex, action.insertIndex, TrackIndexBase(TrackIndex{track.ref}));
    });
}

ShowStatePtr removeActor(const ShowStatePtr &state, const RemoveActor &action)
{
    if (!state->actors.contains(action.actorRef))
        return state;
    // An artist has no map by name, so the places to clear are the record, its list entries and
    // the presets.
    return edited(state, [&](ShowState &s) {
        s.actors.erase(action.actorRef);
        std::erase_if(s.actorIndex, [&](const ActorIndexBase &entry) {
            const ActorRef *ref = actorEntryRef(entry);
            return ref && *ref == action.actorRef;
        });
        s.presets = pruneActorFromPresets(action.actorRef, s.presets);
    });
}

ShowStatePtr addNewActor(const ShowStatePtr &state, const AddNewActor &action)
{
    const ActorModel &actor = action.actor;
    // A reserved ref already means something other than an artist, so a record stored under it
    // would be ambiguous wherever the ref is used.
    if (isReservedActorRef(actor.ref) || state->actors.contains(actor.ref))
        return state;
    return edited(state, [&](ShowState &s) {
        s.actors.insert(actor.ref, actor);
        s.actorIndex =
            insertedAt(s.actorIndex, action.insertIndex, ActorIndexBase(ActorIndex{actor.ref}));
    });
}

ShowStatePtr addNewActors(const ShowStatePtr &state, const AddNewActors &action)
{
    // Points into action.actors, which outlives this call, so the accepted artists are copied
    // once, when they are inserted.
    std::vector<const ActorModel *> added;
    std::unordered_map<ActorRef, bool> seen;
    for (const ActorModel &actor : action.actors) {
        // The emplace comes last and fails for a ref accepted earlier in the same action, so the
        // first of several duplicates wins. Given X, Y, X with Y already in the show, only the
        // first X is added.
        if (isReservedActorRef(actor.ref) || state->actors.contains(actor.ref) ||
            !seen.emplace(actor.ref, true).second)
            continue;
        added.push_back(&actor);
    }
    if (added.empty())
        return state;
    return edited(state, [&](ShowState &s) {
        // Records and entries are appended in the action's order, so new artists follow the
        // existing ones in both the map and the list.
        for (const ActorModel *actor : added) {
            s.actors.insert(actor->ref, *actor);
            s.actorIndex.push_back(ActorIndexBase(ActorIndex{actor->ref}));
        }
    });
}

ShowStatePtr updateActorName(const ShowStatePtr &state, const UpdateActorName &action)
{
    return withActor(state, action.actorRef, [&](ActorModel &a) {
        // The fallback is applied before withActor compares, as for preset names.
        a.name = action.name.empty() ? "Unnamed Artist" : action.name;
    });
}

ShowStatePtr updateActorHeadshot(const ShowStatePtr &state, const UpdateActorHeadshot &action)
{
    return withActor(state, action.actorRef,
                     [&](ActorModel &a) { a.headshotRef = action.headshotRef; });
}

ShowStatePtr insertTrackDivider(const ShowStatePtr &state, const InsertTrackDivider &action)
{
    // Dividers have no record and no uniqueness rule, so nothing is refused: an index out of range
    // is clamped, and each call yields a new state.
    return edited(state, [&](ShowState &s) {
        s.trackIndex = insertedAt(s.trackIndex, action.index, TrackIndexBase(action.divider));
    });
}

ShowStatePtr insertActorDivider(const ShowStatePtr &state, const InsertActorDivider &action)
{
    return edited(state, [&](ShowState &s) {
        s.actorIndex = insertedAt(s.actorIndex, action.index, ActorIndexBase(action.divider));
    });
}

ShowStatePtr reorderTrack(const ShowStatePtr &state, const ReorderTrack &action)
{
    // A move out of range or without effect comes back as nullopt, so the old state is kept.
    // Dividers move by the same rule as tracks.
    auto next = reordered(state->trackIndex, action.oldIndex, action.newIndex);
    if (!next)
        return state;
    return edited(state, [&](ShowState &s) { s.trackIndex = std::move(*next); });
}

ShowStatePtr reorderActor(const ShowStatePtr &state, const ReorderActor &action)
{
    auto next = reordered(state->actorIndex, action.oldIndex, action.newIndex);
    if (!next)
        return state;
    return edited(state, [&](ShowState &s) { s.actorIndex = std::move(*next); });
}

ShowStatePtr setTrackIndex(const ShowStatePtr &state, const SetTrackIndex &action)
{
    // The list is taken whole or not at all. An equal one is dropped first to keep the pointer,
    // then one that would lose, repeat or invent a track entry is turned down.
    if (action.trackIndex == state->trackIndex ||
        !keepsOneEntryPerRecord(state->trackIndex, action.trackIndex, state->tracks, trackEntryRef))
        return state;
    return edited(state, [&](ShowState &s) { s.trackIndex = action.trackIndex; });
}

ShowStatePtr setActorIndex(const ShowStatePtr &state, const SetActorIndex &action)
{
    // The same two checks as in setTrackIndex, made against the artists.
    if (action.actorIndex == state->actorIndex ||
        !keepsOneEntryPerRecord(state->actorIndex, action.actorIndex, state->actors, actorEntryRef))
        return state;
    return edited(state, [&](ShowState &s) { s.actorIndex = action.actorIndex; });
}

// Only a divider is deleted: a track or artist entry is the record's one place in its list.
ShowStatePtr deleteTrackDivider(const ShowStatePtr &state, const DeleteTrackDivider &action)
{
    // Passing this check also guarantees that begin() + index below points at an existing entry.
    if (!holdsDividerAt(state->trackIndex, action.index))
        return state;
    return edited(state,
                  [&](ShowState &s) { s.trackIndex.erase(s.trackIndex.begin() + action.index); });
}

ShowStatePtr deleteActorDivider(const ShowStatePtr &state, const DeleteActorDivider &action)
{
    if (!holdsDividerAt(state->actorIndex, action.index))
        return state;
    return edited(state,
                  [&](ShowState &s) { s.actorIndex.erase(s.actorIndex.begin() + action.index); });
}

ShowStatePtr updateTrackDividerTitle(const ShowStatePtr &state,
                                     const UpdateTrackDividerTitle &action)
{
    // The order of the two tests matters: asDivider() may be dereferenced only once holdsDividerAt
    // has confirmed the position and the kind of entry.
    if (!holdsDividerAt(state->trackIndex, action.index) ||
        state->trackIndex[std::size_t(action.index)].asDivider()->title == action.title)
        return state;
    return edited(state, [&](ShowState &s) {
        // The divider is copied out, changed and wrapped again, so whatever else it holds besides
        // the title is kept.
        TrackIndexDivider divider = *s.trackIndex[std::size_t(action.index)].asDivider();
        divider.title = action.title;
        s.trackIndex[std::size_t(action.index)] = TrackIndexBase(std::move(divider));
    });
}

ShowStatePtr updateActorDividerTitle(const ShowStatePtr &state,
                                     const UpdateActorDividerTitle &action)
{
    if (!holdsDividerAt(state->actorIndex, action.index) ||
        state->actorIndex[std::size_t(action.index)].asDivider()->title == action.title)
        return state;
    // The index was checked against the old list, and the copy has the same entries, so the
    // position still holds a divider here.
    return edited(state, [&](ShowState &s) {
        ActorIndexDivider divider = *s.actorIndex[std::size_t(action.index)].asDivider();
        divider.title = action.title;
        s.actorIndex[std::size_t(action.index)] = ActorIndexBase(std::move(divider));
    });
}

ShowStatePtr turnShow(const ShowStatePtr &state, const UpdateSlideOrientation &action)
{
    // Only the show's orientation is kept in this state; setting the current one again returns the
    // same pointer.
    if (state->slideOrientation == action.orientation)
        return state;
    return edited(state, [&](ShowState &s) { s.slideOrientation = action.orientation; });
}

ShowStatePtr updateSubtitleFieldValue(const ShowStatePtr &state,
                                      const UpdateSubtitleFieldValue &action)
{
    return withActor(state, action.actorRef, [&](ActorModel &a) {
        // A missing value and an empty one are different: writing an empty text for a field
        // without a value still stores an entry.
        const std::string *current = a.subtitleValues.find(action.fieldId);
        if (!current || *current != action.value)
            a.subtitleValues.insert(action.fieldId, action.value);
    });
}

ShowStatePtr updateSubtitleFieldName(const ShowStatePtr &state,
                                     const UpdateSubtitleFieldName &action)
{
    const SubtitleFieldModel *field = state->subtitlesFields.find(action.fieldId);
    // The name is stored as given, without a fallback for an empty one. The field keeps its uid,
    // so the artists' values, keyed by that uid, need no change.
    if (!field || field->fieldName == action.name)
        return state;
    return edited(state, [&](ShowState &s) {
        s.subtitlesFields.insert(action.fieldId, copyWith(*field, [&](SubtitleFieldModel &f) {
                                     f.fieldName = action.name;
                                 }));
    });
}

ShowStatePtr removeSubtitleField(const ShowStatePtr &state, const RemoveSubtitleField &action)
{
    // Values are looked for separately from the field, because updateSubtitleFieldValue stores
    // them without consulting subtitlesFields. An id that has only values left is therefore still
    // cleaned up.
    const bool hasField = state->subtitlesFields.contains(action.fieldId);
    bool anyValue = false;
    for (const auto &entry : state->actors)
        anyValue = anyValue || entry.value->subtitleValues.contains(action.fieldId);
    if (!hasField && !anyValue)
        return state;
    return edited(state, [&](ShowState &s) {
        s.subtitlesFields.erase(action.fieldId);
        if (!anyValue)
            return;
        // Only the artists with a value for the field are copied; the others are shared.
        for (const auto &entry : state->actors) {
            // The loop walks the old state's artists while the inserts go to the copy, so the
            // iteration is not disturbed.
            if (entry.value->subtitleValues.contains(action.fieldId)) {
                s.actors.insert(entry.key, copyWith(*entry.value, [&](ActorModel &a) {
                                    a.subtitleValues.erase(action.fieldId);
                                }));
            }
        }
    });
}

ShowStatePtr addSubtitleField(const ShowStatePtr &state, const AddSubtitleField &action)
{
    // A taken uid is refused, since the insert in createSubtitleField would otherwise overwrite
    // that field.
    if (action.newFieldId.empty() || state->subtitlesFields.contains(action.newFieldId))
        return state;
    return edited(state, [&](ShowState &s) {
        s.subtitlesFields = createSubtitleField(s.subtitlesFields, action.newFieldId);
    });
}

using ShowHandlers = ReducerTable<ShowStatePtr>;

// The one link between action types and handlers: a handler left out of this table is never
// called. The table is built on the first call and then shared.
const ShowHandlers &showHandlers()
{
    static const ShowHandlers table{
        ShowHandlers::on<CreateNewShowFile, resetShow>(),
        ShowHandlers::on<ImportShowData, importShow>(),
        ShowHandlers::on<UpdatePresetColorTag, updatePresetColorTag>(),
        ShowHandlers::on<UpdatePresetName, updatePresetName>(),
        ShowHandlers::on<UpdateTrackInternalTitle, updateTrackInternalTitle>(),
        ShowHandlers::on<UpdateTrackTitle, updateTrackTitle>(),
        ShowHandlers::on<UpdateAssignment, updateAssignment>(),
        ShowHandlers::on<DuplicateTrack, duplicateTrack>(),
        ShowHandlers::on<DuplicatePreset, duplicatePreset>(),
        ShowHandlers::on<RemovePreset, removePreset>(),
        ShowHandlers::on<AddNewPreset, addNewPreset>(),
        ShowHandlers::on<RemoveTrack, removeTrack>(),
        ShowHandlers::on<AddNewTrack, addNewTrack>(),
        ShowHandlers::on<RemoveActor, removeActor>(),
        ShowHandlers::on<InsertTrackDivider, insertTrackDivider>(),
        ShowHandlers::on<ReorderTrack, reorderTrack>(),
        ShowHandlers::on<InsertActorDivider, insertActorDivider>(),
        ShowHandlers::on<ReorderActor, reorderActor>(),
        ShowHandlers::on<UpdateActorHeadshot, updateActorHeadshot>(),
        ShowHandlers::on<UpdateActorName, updateActorName>(),
        ShowHandlers::on<AddNewActor, addNewActor>(),
        ShowHandlers::on<UpdatePresetDetails, updatePresetDetails>(),
        ShowHandlers::on<SetTrackIndex, setTrackIndex>(),
        ShowHandlers::on<SetActorIndex, setActorIndex>(),
        ShowHandlers::on<UpdateSlideOrientation, turnShow>(),
        ShowHandlers::on<AddNewActors, addNewActors>(),
        ShowHandlers::on<DeleteTrackDivider, deleteTrackDivider>(),
        ShowHandlers::on<DeleteActorDivider, deleteActorDivider>(),
        ShowHandlers::on<UpdateTrackDividerTitle, updateTrackDividerTitle>(),
        ShowHandlers::on<UpdateActorDividerTitle, updateActorDividerTitle>(),
        ShowHandlers::on<UpdateSubtitleFieldValue, updateSubtitleFieldValue>(),
        ShowHandlers::on<UpdateSubtitleFieldName, updateSubtitleFieldName>(),
        ShowHandlers::on<RemoveSubtitleField, removeSubtitleField>(),
        ShowHandlers::on<AddSubtitleField, addSubtitleField>(),
    };
    return table;
}

// Compares ASCII ranges directly, so the result does not depend on the locale and negative char
// values are handled. Bytes of a multi-byte character do not count as word characters.
bool isWordCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

ShowStatePtr showStateReducer(const ShowStatePtr &state, const Action &action)
{
    return showHandlers().reduce(state, action);
}

// Returns the title itself when it is free. Otherwise each pass raises or appends a number and
// tests again; the candidates keep growing and the map is finite, so the loop ends.
std::string generateValidInternalTitle(const std::string &title,
                                       const OrderedMap<std::string, TrackRef> &trackRefsByName)
{
    std::string candidate = title;
    while (trackRefsByName.contains(candidate)) {
        // The first space followed by a digit whose space comes after a word character, "|" or
        // a blank; only that one digit counts.
        std::size_t match = std::string::npos;
        // Starts at 1 and stops one short of the end because both neighbours are read. Writing the
        // bound as i + 1 keeps an empty title from wrapping below zero.
        for (std::size_t i = 1; i + 1 < candidate.size(); ++i) {
            const char before = candidate[i - 1];
            if (candidate[i] == ' ' && candidate[i + 1] >= '0' && candidate[i + 1] <= '9' &&
                (isWordCharacter(before) || before == '|' || isBlank(before))) {
                match = i;
                break;
            }
        }
        if (match == std::string::npos) {
            // "Ensemble" becomes "Ensemble 2"; if that is taken as well, the next pass finds this
            // digit and goes on to "Ensemble 3".
            candidate += " 2";
            continue;
        }
        const int digit = candidate[match + 1] - '0';
        // Replaces just the space and the one digit, and the rest of the title stays. "Act 1 Track
        // 3" becomes "Act 2 Track 3", "Ensemble 9" becomes "Ensemble 10", and "Ensemble 10", if
        // taken, becomes "Ensemble 20".
        candidate.replace(match, 2, " " + std::to_string(digit + 1));
    }
    return candidate;
}

OrderedMap<std::string, SubtitleFieldModel>
createSubtitleField(const OrderedMap<std::string, SubtitleFieldModel> &fields,
                    const std::string &uid)
{
    SubtitleFields next = fields;
    // The number is taken from the count before the insert, so the first field is "Subtitle 1". It
    // does not identify the field: with three fields, removing the first and adding another gives
    // "Subtitle 3" again, under a new uid.
    next.insert(uid, SubtitleFieldModel{uid, "Subtitle " + std::to_string(fields.size() + 1)});
    return next;
}

} // namespace tavrel
