#pragma once

#include "app/store/copy_buffer/elements_copy_buffer_model.h"

#include <string_view>

namespace tavrel {

// Replaces the copied elements.
struct SetElementCopyBuffer
{
    static constexpr std::string_view kName = "SetElementCopyBuffer";
    ElementsCopyBufferModel buffer;
};

} // namespace tavrel
