#include "app/store/connected_lumenos/connected_lumenos_state_reducer.h"

#include "app/store/connected_lumenos/connected_lumenos_actions.h"

#include <algorithm>
#include <memory>

namespace tavrel {

namespace {

using State = ConnectedLumenosState;

template <class Edit>
ConnectedLumenosStatePtr editDevices(const ConnectedLumenosStatePtr &state, Edit &&change)
{
    auto next = std::make_shared<State>(*state);
    change(*next);
    if (next->lumenos == state->lumenos && next->isSearching == state->isSearching &&
        std::ranges::equal(next->ownAddresses, state->ownAddresses))
        return state;
    return next;
}

} // namespace

ConnectedLumenosStatePtr connectedLumenosStateReducer(const ConnectedLumenosStatePtr &state,
                                                      const Action &action)
{
    if (const auto *a = action.as<AddConnectedLumenos>()) {
        return editDevices(state, [&](State &s) {
            // A device already listed under its address is replaced where it stands.
            for (const auto &entry : a->lumenos)
                s.lumenos.insertPtr(entry.key, entry.value);
        });
    }
    if (action.is<ClearConnectedLumenos>())
        return editDevices(state, [](State &s) { s.lumenos.clear(); });
    if (const auto *a = action.as<SetIsSearchingForLumenos>())
        return editDevices(state, [&](State &s) { s.isSearching = a->isSearching; });
    if (const auto *a = action.as<SetOwnAddresses>())
        return editDevices(state, [&](State &s) { s.ownAddresses = a->addresses; });
    return state;
}

} // namespace tavrel
