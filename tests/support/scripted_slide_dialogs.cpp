/*
 * Both confirmations funnel into answer(), which logs the dialog's name, takes one reply from the
 * shared queue and returns an already finished future.
 */
#include "support/scripted_slide_dialogs.h"

#include <QPromise>

#include <utility>

namespace tavrel::testing {

QFuture<std::optional<bool>> ScriptedSlideDialogs::showReorientateSlidesConfirmationDialog()
{
    return answer("reorientateSlides");
}

QFuture<std::optional<bool>> ScriptedSlideDialogs::showDeleteSlideDialog()
{
    return answer("deleteSlide");
}

QFuture<std::optional<bool>> ScriptedSlideDialogs::answer(std::string dialog)
{
    calls.push_back(std::move(dialog));
    std::optional<bool> result;
    // With nothing queued the future still carries one result, an empty optional, exactly as for a
    // queued nullopt.
    if (!m_answers.empty()) {
        result = m_answers.front();
        m_answers.pop_front();
    }
    QPromise<std::optional<bool>> promise;
    QFuture<std::optional<bool>> future = promise.future();
    promise.start();
    promise.addResult(result);
    promise.finish();
    return future;
}

} // namespace tavrel::testing
