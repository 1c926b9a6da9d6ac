/*
 * Holds the copied elements as a read-only shared slice; the initial one has an empty slide id.
 */
#pragma once

#include "app/store/copy_buffer/elements_copy_buffer_model.h"

#include <memory>

namespace tavrel {

struct CopyBufferState
{
    ElementsCopyBufferModel buffer;

    static std::shared_ptr<const CopyBufferState> initial()
    {
        return std::make_shared<const CopyBufferState>();
    }
};

using CopyBufferStatePtr = std::shared_ptr<const CopyBufferState>;

} // namespace tavrel
