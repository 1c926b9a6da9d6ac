#pragma once

#include "app/services/slide_dialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace tavrel::testing {

// Each slide confirmation gives the next queued answer at once; with none queued it counts as
// dismissed (no result). calls records "reorientateSlides" or "deleteSlide" per dialog shown.
class ScriptedSlideDialogs final : public SlideDialogs
{
public:
    QFuture<std::optional<bool>> showReorientateSlidesConfirmationDialog() override;
    QFuture<std::optional<bool>> showDeleteSlideDialog() override;

    void queueAnswer(std::optional<bool> answer) { m_answers.push_back(answer); }

    std::vector<std::string> calls;

private:
    QFuture<std::optional<bool>> answer(std::string dialog);

    std::deque<std::optional<bool>> m_answers;
};

} // namespace tavrel::testing
