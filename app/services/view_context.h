#pragma once

#include <functional>

namespace tavrel {

// What a screen hands to the asynchronous actions that ask the user: they show their dialogs
// through the window's dialog services and, where the screen wants it, give the keyboard focus
// back to the screen's focus owner when they finish, so its shortcuts work again without a
// click. The screen captures its focus owner weakly: a screen gone by then is simply not
// focused.
struct ViewContext
{
    // Empty does nothing.
    std::function<void()> returnFocus;

    void giveFocusBack() const
    {
        if (returnFocus)
            returnFocus();
    }
};

} // namespace tavrel
