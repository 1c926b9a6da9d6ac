#pragma once

#include <QSizeF>

#include <memory>

namespace tavrel {

// The size of the main window in logical pixels; 0 by 0 until the window reports one.
struct WindowState
{
    QSizeF size{0, 0};

    static std::shared_ptr<const WindowState> initial()
    {
        return std::make_shared<const WindowState>();
    }
};

using WindowStatePtr = std::shared_ptr<const WindowState>;

} // namespace tavrel
