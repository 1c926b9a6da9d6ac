#pragma once

#include "app/store/editor/slide_editor_state.h"
#include "app/store/slides/slides_state.h"
#include "app/store/store.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>

namespace tavrel {

inline constexpr std::size_t kReplayHistoryLimit = 30;
inline constexpr std::string_view kNothingToUndoMessage = "No more actions to undo";

// One recorded version of the two slices that undo and redo restore. The slices are immutable,
// so an entry holds the very objects the state held.
struct ReplaySlice
{
    SlideEditorStatePtr editorState;
    SlidesStatePtr slidesState;
};

// The undo and redo stacks, most recent first, at most kReplayHistoryLimit entries each. They
// live as long as the store and are saved nowhere.
class ReplayHistory final
{
public:
    const std::deque<ReplaySlice> &undoStack() const { return m_undo; }
    const std::deque<ReplaySlice> &redoStack() const { return m_redo; }

    void clear();

private:
    friend class ReplayMiddleware;
    static void push(std::deque<ReplaySlice> &stack, ReplaySlice slice);

    std::deque<ReplaySlice> m_undo;
    std::deque<ReplaySlice> m_redo;
};

// The given editor slice with the pointer tool.
SlideEditorStatePtr withEditorStateOverrides(const SlideEditorStatePtr &editorState);

// The given editor slice with no text element open for typing (undo and redo never open one):
// a text open in a group or container leaves that open, a text at the top level nothing.
SlideEditorStatePtr withoutOpenText(const SlideEditorStatePtr &editorState,
                                    const SlidesStatePtr &slidesState);

// Undo and redo by replay, third in the chain. It records the editor and slides slices before
// every replayable action (the record is made also when the action then changes nothing) and
// clears the redo steps; answers Undo and Redo itself by passing an ExecuteReplayAction with a
// recorded pair down the chain (never a new dispatch), so Undo and Redo reach no reducer.
// Opening a show and starting a new one clear the whole history: the slides it holds belong to
// the previous show, whose media are gone. So does turning the show: its slides were laid out
// for the other slide size.
class ReplayMiddleware final
{
public:
    // onNothingToUndo shows the notice kNothingToUndoMessage (when a notice host is mounted).
    explicit ReplayMiddleware(std::function<void()> onNothingToUndo = {});

    void operator()(Store &store, const Action &action, const Next &next);

    const ReplayHistory &history() const { return m_history; }

private:
    void undo(Store &store, const Next &next);
    void redo(Store &store, const Next &next);

    ReplayHistory m_history;
    std::function<void()> m_onNothingToUndo;
};

// The middleware for the chain, sharing the history with the caller (who may keep it to look).
Middleware replayMiddleware(std::shared_ptr<ReplayMiddleware> middleware);

} // namespace tavrel
