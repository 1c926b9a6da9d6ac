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
