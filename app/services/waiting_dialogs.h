#pragma once

#include <QFuture>

#include <memory>
#include <optional>
#include <string>

namespace tavrel {

// One open dialog. close() closes exactly that dialog, never another one shown above it, and
// does nothing once it is gone; destroying the handle does not close it.
class OpenDialog
{
public:
    virtual ~OpenDialog() = default;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};

// The busy dialogs. The minimum display time of the general one is its caller's business
// (showGeneralWaitingDialog); the progress dialog keeps its own.
class WaitingDialogs
{
public:
    virtual ~WaitingDialogs() = default;

    // Shows GeneralWaitingDialog (no buttons, cannot be dismissed). Null when no dialog host is
    // mounted.
    virtual std::unique_ptr<OpenDialog>
    openGeneralWaitingDialog(std::string message, std::optional<std::string> subMessage) = 0;

    // Shows StreamedWaitingDialog "Processing photos..." for a progress feed: the feed's
    // progress value fills the bar (as a share of the feed's progress range, rounded up; a value
    // from 0 to 100 without a range) and its progress text replaces the sub-message. A feed only
    // reports a value greater than the last, so one with many steps sets a range: percentages
    // would repeat and drop the texts that come with them.
    // The dialog closes at the later of the feed's end and its minimum time, and at once when the
    // feed fails (the error is logged at SEVERE on "GENERAL"). The future finishes when the
    // dialog has closed; at once when no host is mounted.
    virtual QFuture<void> showStreamProgressDialog(QFuture<void> feed,
                                                   std::string firstSubMessage) = 0;
};

} // namespace tavrel
