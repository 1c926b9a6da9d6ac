#pragma once

#include "app/services/font_dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

// The font dialogs: each records what it was asked and gives the next queued answer of its kind
// at once; with none queued the error dialog answers "Okay" and the confirmation counts as
// dismissed.
class ScriptedFontDialogs final : public FontDialogs
{
public:
    QFuture<std::optional<bool>> showFontImportErrorDialog(std::string message) override;
    QFuture<std::optional<bool>> showRemoveFontsDialog(bool plural) override;

    void queueConfirmation(std::optional<bool> answer) { m_confirmations.push_back(answer); }

    // The messages of the error dialogs, in order.
    std::vector<std::string> errorMessages;
    // The plural flag of each confirmation, in order.
    std::vector<bool> removeQuestions;

private:
    std::deque<std::optional<bool>> m_confirmations;
};

} // namespace tavrel::testing
