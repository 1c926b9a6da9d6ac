#pragma once

#include <QFuture>

#include <optional>

namespace tavrel {

// The confirmations asked before slide operations. Every future finishes with true (go ahead),
// false (stop), or nullopt when the dialog was dismissed or no dialog host is mounted (then
// nothing is shown and the future is finished at once); callers treat nullopt as false.
class SlideDialogs
{
public:
    virtual ~SlideDialogs() = default;

    // Before the presentation orientation changes while slides hold elements.
    virtual QFuture<std::optional<bool>> showReorientateSlidesConfirmationDialog() = 0;
    // Before the selected slide is deleted.
    virtual QFuture<std::optional<bool>> showDeleteSlideDialog() = 0;
};

} // namespace tavrel
