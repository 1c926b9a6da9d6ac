#pragma once

#include <functional>

class QWidget;

namespace tavrel {

// The desktop window as the home screen's window view reaches it: the widget whose size and
// state it watches, and the interception of its close button.
class WindowControl
{
public:
    // Called instead of closing; destroyWindow really closes the window.
    using CloseHandler = std::function<void(std::function<void()> destroyWindow)>;

    virtual ~WindowControl() = default;

    virtual QWidget &windowWidget() = 0;
    // With a handler the close button no longer closes the window; empty gives it back.
    virtual void setCloseHandler(CloseHandler handler) = 0;
};

} // namespace tavrel
