/*
 * Computes the next device slice by handing the action to a table of handlers. Each handler passes
 * a small edit to one shared helper, which applies it to a copy of the state and decides whether
 * the copy or the old pointer is returned. Callers can therefore tell a change by comparing
 * pointers.
 */
#include "app/store/connected_lumenos/connected_lumenos_state_reducer.h"

#include "app/store/connected_lumenos/connected_lumenos_actions.h"
#include "app/store/reducer_table.h"

#include <algorithm>
#include <memory>

namespace tavrel {

namespace {

using State = ConnectedLumenosState;

// Applies the change to a copy, so holders of the old state never see it move. A field added to
// the state must also join the comparison below, or a change to that field alone would be dropped.
// Own addresses are compared in iteration order.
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

using DevicesPtr = ConnectedLumenosStatePtr;

DevicesPtr devicesAdd(const DevicesPtr &state, const AddConnectedLumenos &a)
{
    return editDevices(state, [&](State &s) {
        // A device already listed under its address is replaced where it stands.
        for (const auto &entry : a.lumenos)
            s.lumenos.insertPtr(entry.key, entry.value);
    });
}

DevicesPtr devicesClear(const DevicesPtr &state, const ClearConnectedLumenos &)
{
    return editDevices(state, [](State &s) { s.lumenos.clear(); });
}

DevicesPtr devicesSetSearching(const DevicesPtr &state, const SetIsSearchingForLumenos &a)
{
    return editDevices(state, [&](State &s) { s.isSearching = a.isSearching; });
}

DevicesPtr devicesSetOwnAddresses(const DevicesPtr &state, const SetOwnAddresses &a)
{
    return editDevices(state, [&](State &s) { s.ownAddresses = a.addresses; });
}

using DevicesHandlers = ReducerTable<DevicesPtr>;

// Built on the first call and shared afterwards; a new action for this slice needs an entry here.
const DevicesHandlers &devicesHandlers()
{
    static const DevicesHandlers table{
        DevicesHandlers::on<AddConnectedLumenos, devicesAdd>(),
        DevicesHandlers::on<ClearConnectedLumenos, devicesClear>(),
        DevicesHandlers::on<SetIsSearchingForLumenos, devicesSetSearching>(),
        DevicesHandlers::on<SetOwnAddresses, devicesSetOwnAddresses>(),
    };
    return table;
}

} // namespace

ConnectedLumenosStatePtr connectedLumenosStateReducer(const ConnectedLumenosStatePtr &state,
                                                      const Action &action)
{
    return devicesHandlers().reduce(state, action);
}

} // namespace tavrel
