#pragma once

#include <QFuture>

#include <optional>

namespace tavrel {

// The full-window documents of the application shell: the first-run agreement and the change
// log. A press outside them never closes them.
class ShellDialogs
{
public:
    virtual ~ShellDialogs() = default;
    // True once the last page is agreed to; no result when left by the back button (or when no
    // window is mounted).
    virtual QFuture<std::optional<bool>> showOnboardingDialog() = 0;
    // Finishes when the user closes it.
    virtual QFuture<void> showChangelogViewer() = 0;
};

} // namespace tavrel
