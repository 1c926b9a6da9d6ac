#include "app/effects/nav/change_primary_route.h"

#include "app/effects/window/zoom_to_fit.h"
#include "app/store/app_state.h"
#include "app/store/nav/nav_actions.h"
#include "app/store/store.h"

namespace tavrel {

namespace {

// A coroutine of its own rather than a lambda: its parameters live in its frame.
Task<void> changeRoute(Store &store, PrimaryRoute route)
{
    if (route == PrimaryRoute::editor)
        setZoomPercent(store, store.state()->windowState->size);
    store.dispatch(ChangePrimaryRoute{route});
    co_return;
}

} // namespace

AsyncAction changePrimaryRoute(PrimaryRoute route)
{
    return AsyncAction{"changePrimaryRoute",
                       [route](Store &store) { return changeRoute(store, route); }};
}

} // namespace tavrel
