#pragma once

#include <QSizeF>

#include <string_view>

namespace tavrel {

// Records the window size; a size with a side of 0 or less is ignored.
struct SetWindowSize
{
    static constexpr std::string_view kName = "SetWindowSize";
    QSizeF size;
};

} // namespace tavrel
