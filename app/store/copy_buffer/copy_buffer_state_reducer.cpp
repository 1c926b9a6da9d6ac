#include "app/store/copy_buffer/copy_buffer_state_reducer.h"

#include "app/store/copy_buffer/copy_buffer_actions.h"
#include "core/elements/layout_element_model.h"

#include <memory>

namespace tavrel {

CopyBufferStatePtr copyBufferStateReducer(const CopyBufferStatePtr &state, const Action &action)
{
    const auto *a = action.as<SetElementCopyBuffer>();
    if (!a)
        return state;
    const ElementsCopyBufferModel &current = state->buffer;
    if (a->buffer.slideId == current.slideId && a->buffer.elements == current.elements)
        return state;
    auto next = std::make_shared<CopyBufferState>(*state);
    next->buffer = a->buffer;
    return next;
}

} // namespace tavrel
