#include "app/store/nav/navigation_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/nav/nav_actions.h"

#include <memory>
#include <optional>

namespace tavrel {

namespace {

NavigationStatePtr withRoute(const NavigationStatePtr &state, PrimaryRoute route,
                             std::optional<ShowSetupPage> page = std::nullopt)
{
    const ShowSetupPage nextPage = page.value_or(state->showSetupPage);
    if (state->primaryRoute == route && state->showSetupPage == nextPage)
        return state;
    auto next = std::make_shared<NavigationState>(*state);
    next->primaryRoute = route;
    next->showSetupPage = nextPage;
    return next;
}

} // namespace

NavigationStatePtr navStateReducer(const NavigationStatePtr &state, const Action &action)
{
    if (action.is<CreateNewShowFile>())
        return withRoute(state, PrimaryRoute::setup, ShowSetupPage::artists);
    if (const auto *a = action.as<ChangePrimaryRoute>())
        return withRoute(state, a->route);
    if (const auto *a = action.as<GoToShowSetupPage>())
        return withRoute(state, PrimaryRoute::setup, a->page);
    if (const auto *a = action.as<SetShowSetupPage>())
        return withRoute(state, state->primaryRoute, a->page);
    return state;
}

} // namespace tavrel
