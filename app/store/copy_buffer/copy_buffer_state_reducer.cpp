/*
 * Replaces the copied elements when told to, through a table with a single handler. The handler
 * compares before it copies, so setting an equal buffer allocates nothing and returns the pointer
 * it was given.
 */
#include "app/store/copy_buffer/copy_buffer_state_reducer.h"

#include "app/store/copy_buffer/copy_buffer_actions.h"
#include "app/store/reducer_table.h"
#include "core/elements/layout_element_model.h"

#include <memory>

namespace tavrel {

namespace {

using CopyBufferPtr = CopyBufferStatePtr;

CopyBufferPtr copyBufferSet(const CopyBufferPtr &state, const SetElementCopyBuffer &a)
{
    const ElementsCopyBufferModel &current = state->buffer;
    // Both parts have to match: equal elements copied from another slide still replace the buffer,
    // because the source slide is part of it.
    if (a.buffer.slideId == current.slideId && a.buffer.elements == current.elements)
        return state;
    auto next = std::make_shared<CopyBufferState>(*state);
    next->buffer = a.buffer;
    return next;
}

using CopyBufferHandlers = ReducerTable<CopyBufferPtr>;

const CopyBufferHandlers &copyBufferHandlers()
{
    static const CopyBufferHandlers table{
        CopyBufferHandlers::on<SetElementCopyBuffer, copyBufferSet>(),
    };
    return table;
}

} // namespace

CopyBufferStatePtr copyBufferStateReducer(const CopyBufferStatePtr &state, const Action &action)
{
    return copyBufferHandlers().reduce(state, action);
}

} // namespace tavrel
