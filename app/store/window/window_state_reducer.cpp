#include "app/store/window/window_state_reducer.h"

#include "app/store/reducer_table.h"
#include "app/store/window/window_actions.h"

#include <memory>

namespace tavrel {

namespace {

WindowStatePtr windowSetSize(const WindowStatePtr &state, const SetWindowSize &a)
{
    // Written so that a side that is no number (NaN) counts as empty too.
    if (!(a.size.width() > 0 && a.size.height() > 0))
        return state;
    // Exactly the same: QSizeF's own == forgives small differences.
    if (a.size.width() == state->size.width() && a.size.height() == state->size.height())
        return state;
    auto next = std::make_shared<WindowState>(*state);
    next->size = a.size;
    return next;
}

using WindowHandlers = ReducerTable<WindowStatePtr>;

const WindowHandlers &windowHandlers()
{
    static const WindowHandlers table{
        WindowHandlers::on<SetWindowSize, windowSetSize>(),
    };
    return table;
}

} // namespace

WindowStatePtr windowStateReducer(const WindowStatePtr &state, const Action &action)
{
    return windowHandlers().reduce(state, action);
}

} // namespace tavrel
