/*
 * Undo and redo swap whole state slices between two stacks. A replayable action first saves the
 * current editor and slides pair for undo. Undo then stores the current pair for redo and sends
 * the newest undo pair down the chain, and Redo does the reverse. The current pair has to be
 * recorded before next is called, while the store still holds it.
 */
#include "app/effects/middleware/replay_middleware.h"

#include "app/store/app_state.h"
#include "app/store/common_actions.h"
#include "app/store/replay_actions.h"
#include "app/utils/element_tree.h"

#include <utility>

namespace tavrel {

void ReplayHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}

void ReplayHistory::push(std::deque<ReplaySlice> &stack, ReplaySlice slice)
{
    stack.push_front(std::move(slice));
    // The front is the newest entry, so at the limit of 30 a 31st push drops the oldest from the
    // back.
    while (stack.size() > kReplayHistoryLimit)
        stack.pop_back();
}

SlideEditorStatePtr withEditorStateOverrides(const SlideEditorStatePtr &editorState)
{
    return copyWith(editorState, [](SlideEditorState &editor) {
        editor.selectedTool = SlideEditorTool::pointer;
    });
}

SlideEditorStatePtr withoutOpenText(const SlideEditorStatePtr &editorState,
                                    const SlidesStatePtr &slidesState)
{
    const ElementRef &open = editorState->openElementId;
    // With nothing open, or a selected slide that is not in this slides slice, both lookups give
    // null and the editor slice is returned as it is.
    const SlideModel *slide =
        open.isEmpty() ? nullptr : slidesState->slides.find(editorState->selectedSlideId);
    const ElementMap::ValuePtr element =
        slide ? retrieveLayoutElement(slide->elements, open) : nullptr;
    if (!element ||
        !(element->child.is<TextElementModel>() || element->child.is<TrackElementModel>() ||
          element->child.is<ActorElementModel>()))
        return editorState;
    // The text was open when it was edited; its editor would take every key, Control+Z
    // included. A group or container it lies in stays open.
    return copyWith(editorState,
                    [&open](SlideEditorState &editor) { editor.openElementId = open.parent(); });
}

ReplayMiddleware::ReplayMiddleware(std::function<void()> onNothingToUndo)
    : m_onNothingToUndo(std::move(onNothingToUndo))
{}

void ReplayMiddleware::operator()(Store &store, const Action &action, const Next &next)
{
    if (action.is<Redo>()) {
        redo(store, next);
        return;
    }
    if (action.is<Undo>()) {
        undo(store, next);
        return;
    }
    if (action.isReplayable()) {
        const AppState &state = *store.state();
        ReplayHistory::push(m_history.m_undo, {state.editorState, state.slidesState});
        // The redo steps led on from a state that this action now departs from.
        m_history.m_redo.clear();
    } else if (action.is<ImportShowData>() || action.is<CreateNewShowFile>() ||
               action.is<UpdateSlideOrientation>()) {
        m_history.clear();
    }
    next(action);
}

void ReplayMiddleware::undo(Store &store, const Next &next)
{
    // Tested before the push below, so that an Undo with nothing to undo leaves the redo stack
    // alone.
    if (m_history.m_undo.empty()) {
        if (m_onNothingToUndo)
            m_onNothingToUndo();
        return;
    }
    const AppState &state = *store.state();
    // With C current and undo holding B, A, this puts C on the redo stack, restores B and leaves
    // A. A following Redo puts B back on the undo stack and restores C.
    ReplayHistory::push(m_history.m_redo, {state.editorState, state.slidesState});
    ReplaySlice entry = std::move(m_history.m_undo.front());
    m_history.m_undo.pop_front();
    next(ExecuteReplayAction{
        withoutOpenText(withEditorStateOverrides(entry.editorState), entry.slidesState),
        entry.slidesState});
}

void ReplayMiddleware::redo(Store &store, const Next &next)
{
    if (m_history.m_redo.empty())
        return;
    const AppState &state = *store.state();
    ReplayHistory::push(m_history.m_undo, {state.editorState, state.slidesState});
    ReplaySlice entry = std::move(m_history.m_redo.front());
    m_history.m_redo.pop_front();
    // Unlike undo, redo keeps the recorded tool and only closes an open text.
    next(ExecuteReplayAction{withoutOpenText(entry.editorState, entry.slidesState),
                             entry.slidesState});
}

Middleware replayMiddleware(std::shared_ptr<ReplayMiddleware> middleware)
{
    // The closure shares ownership, so the history lives at least as long as the closure.
    return
        [middleware = std::move(middleware)](Store &store, const Action &action, const Next &next) {
            (*middleware)(store, action, next);
        };
}

} // namespace tavrel
