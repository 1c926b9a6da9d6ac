/*
 * One set of template coroutines inserts, renames, deletes and reorders the dividers of both the
 * track list and the artist list. A traits type for each list supplies its entries, its store
 * actions and its reorder dialog, and the public functions pick the list by template argument.
 * Each coroutine asks through a dialog first and dispatches a single action only after a positive
 * answer. Without the dialog service it does nothing.
 */
#include "app/effects/setup/divider_actions.h"

#include "app/services/setup_dialogs.h"
#include "app/store/app_state.h"
#include "app/store/show/show_actions.h"
#include "app/store/store.h"
#include "core/async/future_awaiter.h"
#include "core/models/get_uid.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavrel {

namespace {

// What the track list and the artist list differ in; the algorithms below are the same.
template <class Kind> struct DividerList;

// The algorithms reach the track list only through these members, so a member added here for them
// needs a counterpart in the artist version with the same name and a matching signature.
template <> struct DividerList<TrackListKind>
{
    using Base = TrackIndexBase;
    using Divider = TrackIndexDivider;
    static constexpr const char *kListWord = "track";

    static const std::vector<Base> &entries(const AppState &state)
    {
        return state.showState->trackIndex;
    }
    static Action insert(std::int64_t index, Divider divider)
    {
        return InsertTrackDivider{index, std::move(divider)};
    }
    static Action retitle(std::int64_t index, std::string title)
    {
        return UpdateTrackDividerTitle{index, std::move(title)};
    }
    static Action remove(std::int64_t index) { return DeleteTrackDivider{index}; }
    static Action replace(std::vector<Base> list) { return SetTrackIndex{std::move(list)}; }
    // Wraps the dialog call because the two lists use different dialog methods, while the
    // reordering code needs one name for both.
    static QFuture<std::optional<std::vector<Divider>>> askOrder(SetupDialogs &dialogs,
                                                                 std::vector<Divider> dividers)
    {
        return dialogs.showReorderTrackDividersDialog(std::move(dividers));
    }
};

template <> struct DividerList<ActorListKind>
{
    using Base = ActorIndexBase;
    using Divider = ActorIndexDivider;
    static constexpr const char *kListWord = "artists";

    static const std::vector<Base> &entries(const AppState &state)
    {
        return state.showState->actorIndex;
    }
    static Action insert(std::int64_t index, Divider divider)
    {
        return InsertActorDivider{index, std::move(divider)};
    }
    static Action retitle(std::int64_t index, std::string title)
    {
        return UpdateActorDividerTitle{index, std::move(title)};
    }
    static Action remove(std::int64_t index) { return DeleteActorDivider{index}; }
    static Action replace(std::vector<Base> list) { return SetActorIndex{std::move(list)}; }
    static QFuture<std::optional<std::vector<Divider>>> askOrder(SetupDialogs &dialogs,
                                                                 std::vector<Divider> dividers)
    {
        return dialogs.showReorderActorDividersDialog(std::move(dividers));
    }
};

// Copies the dividers in list order, which is the order the reorder dialog starts from. The copies
// stay valid when the state changes while that dialog is open.
template <class Kind>
std::vector<typename DividerList<Kind>::Divider> dividersOf(const AppState &state)
{
    std::vector<typename DividerList<Kind>::Divider> dividers;
    for (const auto &entry : DividerList<Kind>::entries(state)) {
        if (const auto *divider = entry.asDivider())
            dividers.push_back(*divider);
    }
    return dividers;
}

// Being a set, the result holds a title shared by two dividers once.
template <class Kind> std::set<std::string> dividerTitlesOf(const AppState &state)
{
    std::set<std::string> titles;
    for (const auto &divider : dividersOf<Kind>(state))
        titles.insert(divider.title);
    return titles;
}

// The position of the first entry naming ref; 0 for none (or no ref), the top of the list.
template <class Kind>
std::int64_t entryPositionOf(const AppState &state, const typename Kind::Ref &ref)
{
    if (ref.uid.empty())
        return 0;
    const auto &entries = DividerList<Kind>::entries(state);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Dividers are passed over here but still count, so the result is an index into the whole
        // list: with a divider at 0 and the wanted entry right below it, the result is 1.
        const auto *entry = entries[i].asEntry();
        if (entry && entry->ref == ref)
            return static_cast<std::int64_t>(i);
    }
    return 0;
}

template <class Kind> Task<void> insertDivider(Store &store, typename Kind::Ref selected)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    // The dialog receives the titles already in use along with the word for the list.
    QFuture<std::optional<std::string>> closed = dialogs->showInsertDividerDialog(
        DividerList<Kind>::kListWord, dividerTitlesOf<Kind>(*store.state()));
    const std::optional<std::string> title = co_await awaited(std::move(closed));
    if (!title)
        co_return;
    typename DividerList<Kind>::Divider divider{getUid(), *title};
    // Looked up after the dialog has closed, so that entries added or removed meanwhile are taken
    // into account. The divider gets the selected entry's own index, for example 3 for the fourth
    // entry.
    const std::int64_t position = entryPositionOf<Kind>(*store.state(), selected);
    store.dispatch(DividerList<Kind>::insert(position, std::move(divider)));
}

template <class Kind> Task<void> editDivider(Store &store, std::string title, std::int64_t position)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    std::set<std::string> otherTitles = dividerTitlesOf<Kind>(*store.state());
    // The divider's present title is taken out, so that it does not count as used by another. When
    // "Act 1" is edited among "Act 1" and "Act 2", only "Act 2" is passed on.
    otherTitles.erase(title);
    QFuture<std::optional<std::string>> closed =
        dialogs->showEditDividerDialog(title, std::move(otherTitles));
    const std::optional<std::string> newTitle = co_await awaited(std::move(closed));
    // A dialog closed without a title leaves the divider as it was.
    if (newTitle)
        store.dispatch(DividerList<Kind>::retitle(position, *newTitle));
}

template <class Kind>
Task<void> deleteDivider(Store &store, std::string title, std::int64_t position)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    if (!dialogs)
        co_return;
    QFuture<std::optional<bool>> closed = dialogs->showDeleteDividerDialog(std::move(title));
    const std::optional<bool> answer = co_await awaited(std::move(closed));
    // True only for an explicit yes: both false and an empty answer leave the divider in place.
    if (answer == true)
        store.dispatch(DividerList<Kind>::remove(position));
}

// Each divider takes along the entries below it up to the next divider; the entries above the
// first divider stay on top.
template <class Kind>
std::vector<typename DividerList<Kind>::Base>
regrouped(const std::vector<typename DividerList<Kind>::Base> &entries,
          const std::vector<typename DividerList<Kind>::Divider> &order)
{
    using Base = typename DividerList<Kind>::Base;
    // Entries met before the first divider belong to no group, so they are kept apart and put back
    // first, whatever the new order is.
    std::vector<Base> leading;
    std::map<std::string, std::vector<Base>> groups;
    // Points at the uid inside entries, which is not modified during the loop, so the pointer
    // stays valid. Null means that no divider has been met yet.
    const std::string *current = nullptr;
    for (const Base &entry : entries) {
        if (const auto *divider = entry.asDivider()) {
            current = &divider->uid;
            // The subscript alone creates the group, so a divider with nothing below it gets an
            // empty one.
            groups[*current];
        } else if (current) {
            groups[*current].push_back(entry);
        } else {
            leading.push_back(entry);
        }
    }
    // For the entries x, A, a1, a2, B, b1 and the order B, A, the list starts with x and becomes
    // x, B, b1, A, a1, a2.
    std::vector<Base> list = std::move(leading);
    for (const auto &divider : order) {
        list.push_back(Base(divider));
        // Groups are matched by uid, so equal titles do not mix. A divider without a group is
        // added alone. Only groups named in order are copied, so order must contain every divider
        // of entries for the list to stay complete.
        if (const auto group = groups.find(divider.uid); group != groups.end())
            list.insert(list.end(), group->second.begin(), group->second.end());
    }
    return list;
}

template <class Kind> Task<void> reorderDividers(Store &store)
{
    SetupDialogs *dialogs = store.services().setupDialogs;
    std::vector<typename DividerList<Kind>::Divider> dividers = dividersOf<Kind>(*store.state());
    // With no dividers there is nothing to arrange, so the dialog is not opened.
    if (!dialogs || dividers.empty())
        co_return;
    QFuture<std::optional<std::vector<typename DividerList<Kind>::Divider>>> closed =
        DividerList<Kind>::askOrder(*dialogs, std::move(dividers));
    const auto order = co_await awaited(std::move(closed));
    if (!order)
        co_return;
    // The entries are read from the state again after the wait, so the new list is built from the
    // current tracks or artists. Only the order of the dividers comes from the dialog.
    store.dispatch(DividerList<Kind>::replace(
        regrouped<Kind>(DividerList<Kind>::entries(*store.state()), *order)));
}

} // namespace

AsyncAction insertTrackDivider(ViewContext, TrackRef selectedTrack)
{
    return AsyncAction{"insertTrackDivider",
                       [selectedTrack = std::move(selectedTrack)](Store &store) {
                           // The coroutine takes the reference by value and keeps its own copy
                           // while the dialog is open. The lambda only starts it.
                           return insertDivider<TrackListKind>(store, selectedTrack);
                       }};
}

AsyncAction insertActorDivider(ViewContext, ActorRef selectedActor)
{
    return AsyncAction{"insertActorDivider",
                       [selectedActor = std::move(selectedActor)](Store &store) {
                           return insertDivider<ActorListKind>(store, selectedActor);
                       }};
}

AsyncAction editTrackDivider(ViewContext, std::string title, std::int64_t position)
{
    return AsyncAction{"editTrackDivider", [title = std::move(title), position](Store &store) {
                           // The title is copied, not moved, out of the capture, so the action
                           // object keeps its value after a run.
                           return editDivider<TrackListKind>(store, title, position);
                       }};
}

AsyncAction editActorDivider(ViewContext, std::string title, std::int64_t position)
{
    return AsyncAction{"editActorDivider", [title = std::move(title), position](Store &store) {
                           return editDivider<ActorListKind>(store, title, position);
                       }};
}

AsyncAction deleteTrackDivider(ViewContext, std::string title, std::int64_t position)
{
    return AsyncAction{"deleteTrackDivider", [title = std::move(title), position](Store &store) {
                           return deleteDivider<TrackListKind>(store, title, position);
                       }};
}

AsyncAction deleteActorDivider(ViewContext, std::string title, std::int64_t position)
{
    return AsyncAction{"deleteActorDivider", [title = std::move(title), position](Store &store) {
                           return deleteDivider<ActorListKind>(store, title, position);
                       }};
}

AsyncAction reorderTrackDividers(ViewContext)
{
    // There is nothing to capture, so the coroutine function itself serves as the action's body.
    return AsyncAction{"reorderTrackDividers", reorderDividers<TrackListKind>};
}

AsyncAction reorderActorDividers(ViewContext)
{
    return AsyncAction{"reorderActorDividers", reorderDividers<ActorListKind>};
}

} // namespace tavrel
