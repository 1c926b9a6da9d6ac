#pragma once

#include "app/services/waiting_dialogs.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavrel {

enum class NoticeKind {
    // The notice host's default colours, text only.
    plain,
    // Default colours with an error icon, a gap of 24 and the text (a refused show file).
    plainWithErrorIcon,
    // Red 700 (#D32F2F), white error icon, gap 16, white text.
    error,
    // Cyan 800 (#00838F), white check-mark icon, gap 16, white text.
    success,
    // Grey (#9E9E9E), a small spinning indicator, gap 16, white text: work that goes on in the
    // background.
    progress,
    // Indigo (#3F51B5), white update icon, gap 16, white text: an update check under way.
    updateChecking,
    // Indigo, white upgrade icon, gap 16, white text, the action in orange accent: an update
    // ready to install.
    updateReady,
    // Grey (#9E9E9E), check-circle icon in green accent, gap 16, white text: the first start
    // after an update.
    updated,
};

// A text button at the end of a notice. Pressing it hides the notice, then runs onPressed (which
// may be empty).
struct NoticeAction
{
    std::string label;
    std::function<void()> onPressed;
};

struct Notice
{
    NoticeKind kind = NoticeKind::plain;
    std::string message;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
    std::optional<NoticeAction> action = std::nullopt;
    // Runs once when the notice is gone: true when its action was pressed (before the action
    // runs), false when it ran out, was closed, or was dropped for want of a notice host.
    std::function<void(bool byAction)> onClosed = nullptr;
};

// The window's notices (snackbars): a new notice queues behind the one showing. Dropped without
// error while no notice host is mounted.
class Notices
{
public:
    virtual ~Notices() = default;
    virtual void show(Notice notice) = 0;
    // Shows the notice as show() does and gives a handle that closes exactly this notice: off the
    // screen while it shows, out of the queue while it waits, nothing once it is gone. Null while
    // no notice host is mounted.
    virtual std::unique_ptr<OpenDialog> open(Notice notice) = 0;
};

inline void showErrorSnackbar(Notices *notices, std::string message)
{
    if (notices)
        notices->show({NoticeKind::error, std::move(message)});
}

inline void showSuccessSnackbar(Notices *notices, std::string message)
{
    if (notices)
        notices->show({NoticeKind::success, std::move(message)});
}

} // namespace tavrel
