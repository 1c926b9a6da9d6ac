#pragma once

#include "app/store/async/async_action.h"

namespace tavrel {

// Actions whose screens come later; dispatching them does nothing yet.
inline AsyncAction viewExternalDocs()
{
    return asyncAction("viewExternalDocs", [](Store &) -> Task<void> { co_return; });
}

} // namespace tavrel
