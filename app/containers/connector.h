#pragma once

#include "app/containers/ui_guard.h"
#include "app/store/app_state.h"
#include "app/store/store.h"

#include <functional>
#include <string>
#include <utility>

namespace tavrel {

// Keeps one screen in line with the store: builds the view model from the current state and
// applies it at once, after every change notification, and right after each dispatch made
// through it, so a second click already sees the new state. An apply that triggers another
// (a callback dispatching while the screen applies) marks the screen dirty and applies once more
// at the end instead of nesting.
template <class ViewModel> class Connector final
{
public:
    using Build = std::function<ViewModel(const AppState &state)>;
    using Apply = std::function<void(const ViewModel &viewModel)>;

    Connector(Store &store, std::string name, Build build, Apply apply)
        : m_store(store), m_name(std::move(name)), m_build(std::move(build)),
          m_apply(std::move(apply))
    {
        m_subscription = m_store.subscribe([this](const AppStatePtr &) { refresh(); });
    }
    Connector(const Connector &) = delete;
    Connector &operator=(const Connector &) = delete;

    Store &store() const { return m_store; }

    void refresh()
    {
        if (m_applying) {
            m_dirty = true;
            return;
        }
        m_applying = true;
        guardUi(m_name, [this] {
            do {
                m_dirty = false;
                // The store tells every reduced state, often after this screen already applied
                // the newest one: an apply of the same state would change nothing.
                const AppStatePtr state = m_store.state();
                if (state == m_applied)
                    break;
                m_applied = state;
                m_apply(m_build(*state));
            } while (m_dirty);
        });
        m_applying = false;
    }

    void dispatch(const Action &action)
    {
        guardUi(m_name, [&] { m_store.dispatch(action); });
        refresh();
    }

    // A callback that dispatches the action made when it runs.
    template <class MakeAction> std::function<void()> dispatcher(MakeAction makeAction)
    {
        return [this, makeAction] { dispatch(makeAction()); };
    }

private:
    Store &m_store;
    std::string m_name;
    Build m_build;
    Apply m_apply;
    Subscription m_subscription;
    AppStatePtr m_applied;
    bool m_applying = false;
    bool m_dirty = false;
};

} // namespace tavrel
