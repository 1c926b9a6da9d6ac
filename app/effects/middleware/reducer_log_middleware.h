#pragma once

#include "app/store/store.h"

#include <functional>
#include <string_view>

namespace tavrel {

using ReducerLog = std::function<void(std::string_view warning)>;

// Logs the warnings of edits the reducers leave undone (see slidesEditWarning), so that the
// reducers stay pure. Placed just before the reducer step, it reads the state the reducer gets.
Middleware reducerLogMiddleware(ReducerLog warn);

} // namespace tavrel
