/*
 * Computes the next navigation slice: the main destination together with the setup page. Every
 * handler states the pair it wants through withRoute, which returns the current pointer when both
 * values already match. The page is remembered while another destination is shown, so returning to
 * setup by route alone brings it back.
 */
#include "app/store/nav/navigation_state_reducer.h"

#include "app/store/common_actions.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/reducer_table.h"

#include <memory>
#include <optional>

namespace tavrel {

namespace {

// Without a page the current one is kept: from (setup, artists), a change to fileManager gives
// (fileManager, artists).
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

// A new show lands on the setup destination, unlike the default-built record, which starts at
// fileManager.
NavigationStatePtr navReset(const NavigationStatePtr &state, const CreateNewShowFile &)
{
    return withRoute(state, PrimaryRoute::setup, ShowSetupPage::artists);
}

NavigationStatePtr navChangeRoute(const NavigationStatePtr &state, const ChangePrimaryRoute &a)
{
    return withRoute(state, a.route);
}

NavigationStatePtr navGoToSetupPage(const NavigationStatePtr &state, const GoToShowSetupPage &a)
{
    return withRoute(state, PrimaryRoute::setup, a.page);
}

// Changes the page without switching destination, so outside setup the new page shows only once
// setup is entered.
NavigationStatePtr navSetSetupPage(const NavigationStatePtr &state, const SetShowSetupPage &a)
{
    return withRoute(state, state->primaryRoute, a.page);
}

using NavHandlers = ReducerTable<NavigationStatePtr>;

const NavHandlers &navHandlers()
{
    static const NavHandlers table{
        NavHandlers::on<CreateNewShowFile, navReset>(),
        NavHandlers::on<ChangePrimaryRoute, navChangeRoute>(),
        NavHandlers::on<GoToShowSetupPage, navGoToSetupPage>(),
        NavHandlers::on<SetShowSetupPage, navSetSetupPage>(),
    };
    return table;
}

} // namespace

NavigationStatePtr navStateReducer(const NavigationStatePtr &state, const Action &action)
{
    return navHandlers().reduce(state, action);
}

} // namespace tavrel
