/*
 * Records each font dialog request and returns an already finished future, so callers get their
 * answer without an event loop.
 */
#include "support/scripted_font_dialogs.h"

#include <QPromise>

#include <utility>

namespace tavrel::testing {

namespace {

// The future shares the promise's state and outlives it; finish() must come first, as destroying
// an unfinished QPromise cancels its future.
QFuture<std::optional<bool>> answered(std::optional<bool> answer)
{
    QPromise<std::optional<bool>> promise;
    QFuture<std::optional<bool>> future = promise.future();
    promise.start();
    promise.addResult(answer);
    promise.finish();
    return future;
}

} // namespace

QFuture<std::optional<bool>> ScriptedFontDialogs::showFontImportErrorDialog(std::string message)
{
    errorMessages.push_back(std::move(message));
    return answered(true);
}

QFuture<std::optional<bool>> ScriptedFontDialogs::showRemoveFontsDialog(bool plural)
{
    removeQuestions.push_back(plural);
    // Stays empty, meaning dismissed, when nothing is queued.
    std::optional<bool> answer;
    if (!m_confirmations.empty()) {
        answer = m_confirmations.front();
        m_confirmations.pop_front();
    }
    return answered(answer);
}

} // namespace tavrel::testing
