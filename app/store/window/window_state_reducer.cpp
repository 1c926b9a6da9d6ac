#include "app/store/window/window_state_reducer.h"

#include "app/store/window/window_actions.h"

#include <memory>

namespace tavrel {

WindowStatePtr windowStateReducer(const WindowStatePtr &state, const Action &action)
{
    const auto *a = action.as<SetWindowSize>();
    // Written so that a side that is no number (NaN) counts as empty too.
    if (!a || !(a->size.width() > 0 && a->size.height() > 0))
        return state;
    // Exactly the same: QSizeF's own == forgives small differences.
    if (a->size.width() == state->size.width() && a->size.height() == state->size.height())
        return state;
    auto next = std::make_shared<WindowState>(*state);
    next->size = a->size;
    return next;
}

} // namespace tavrel
