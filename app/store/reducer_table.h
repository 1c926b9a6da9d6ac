#pragma once

#include "app/store/action.h"

#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace tavrel {

// A slice reducer's dispatch: one handler per action type, found by the action's name. A
// handler is reached only for its own exact payload type; any other action leaves the state as
// it is (the very same pointer).
template <class StatePtr> class ReducerTable
{
public:
    using Reduce = StatePtr (*)(const StatePtr &, const Action &);
    using Entry = std::pair<const std::string_view, Reduce>;

    template <ActionPayload T, StatePtr (*Handle)(const StatePtr &, const T &)> static Entry on()
    {
        return {T::kName, &call<T, Handle>};
    }

    ReducerTable(std::initializer_list<Entry> entries) : m_handlers(entries) {}

    StatePtr reduce(const StatePtr &state, const Action &action) const
    {
        const auto it = m_handlers.find(action.name());
        return it == m_handlers.end() ? state : it->second(state, action);
    }

private:
    template <class T, StatePtr (*Handle)(const StatePtr &, const T &)>
    static StatePtr call(const StatePtr &state, const Action &action)
    {
        const T *payload = action.as<T>();
        return payload ? Handle(state, *payload) : state;
    }

    std::unordered_map<std::string_view, Reduce> m_handlers;
};

} // namespace tavrel
