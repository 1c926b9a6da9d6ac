#pragma once

#include <chrono>
#include <functional>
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
};

struct Notice
{
    NoticeKind kind = NoticeKind::plain;
    std::string message;
    std::chrono::milliseconds duration = std::chrono::seconds(4);
};

// The window's notices (snackbars): a new notice queues behind the one showing. Dropped without
// error while no notice host is mounted.
class Notices
{
public:
    virtual ~Notices() = default;
    virtual void show(Notice notice) = 0;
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
