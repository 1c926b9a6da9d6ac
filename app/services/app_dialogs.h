#pragma once

#include "core/models/font_model.h"

#include <QFuture>

#include <optional>
#include <string>
#include <vector>

namespace tavrel {

// An alert: an optional title, a text and a row of text buttons in the given order (left to
// right), the safe answer first: the focus starts on it, and Escape presses it when a press
// beside the alert does not close it. Pressing a button closes it with the button's index.
struct AlertContent
{
    // "" shows no title.
    std::string title;
    std::string text;
    std::vector<std::string> buttons;
    // A press on the barrier (or Escape) closes it without a result.
    bool barrierDismissible = false;
};

struct LoadingFontsDialogResult
{
    // The uids of the fonts registered successfully, in the order of the font list.
    std::vector<std::string> loadedFontUids;
};

// The dialogs that asynchronous actions show over the window. Every future finishes with the
// dialog's outcome: a value, or nullopt when it was dismissed or no dialog host is mounted
// (then nothing is shown and the future is finished at once).
class AppDialogs
{
public:
    virtual ~AppDialogs() = default;

    // The index of the pressed button.
    virtual QFuture<std::optional<int>> showAlert(AlertContent alert) = 0;

    // "Loading Custom Fonts": reads every font file of the active show, registers the fonts and
    // closes no earlier than its minimum time after it opened. A read or registration that
    // throws closes it at once, and the future then holds that exception.
    virtual QFuture<std::optional<LoadingFontsDialogResult>>
    showLoadingFontsDialog(std::vector<FontModel> fonts) = 0;
};

} // namespace tavrel
