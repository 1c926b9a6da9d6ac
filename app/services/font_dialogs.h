#pragma once

#include <QFuture>

#include <optional>
#include <string>

namespace tavrel {

// The dialogs that importing and removing a show's custom fonts ask the user through. Every
// future finishes with the dialog's outcome, or nullopt when it was dismissed or no dialog host
// is mounted (then nothing is shown and the future is finished at once).
class FontDialogs
{
public:
    virtual ~FontDialogs() = default;

    // "Font Loading Error" with the message; true from "Okay".
    virtual QFuture<std::optional<bool>> showFontImportErrorDialog(std::string message) = 0;
    // "Delete Font" or, plural, "Delete Fonts"; true from "Delete", false from "Cancel".
    virtual QFuture<std::optional<bool>> showRemoveFontsDialog(bool plural) = 0;
};

} // namespace tavrel
