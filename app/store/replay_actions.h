#pragma once

#include "app/store/editor/slide_editor_state.h"
#include "app/store/slides/slides_state.h"

#include <string_view>

namespace tavrel {

// Restores the previous recorded editor and slides slices. Consumed by the replay middleware:
// it never reaches a reducer.
struct Undo
{
    static constexpr std::string_view kName = "Undo";
};

// Re-applies the last undone step. Consumed by the replay middleware.
struct Redo
{
    static constexpr std::string_view kName = "Redo";
};

// Installs the two slices in place of the current ones; no slice reducer runs.
struct ExecuteReplayAction
{
    static constexpr std::string_view kName = "ExecuteReplayAction";
    SlideEditorStatePtr editorState;
    SlidesStatePtr slidesState;
};

} // namespace tavrel
