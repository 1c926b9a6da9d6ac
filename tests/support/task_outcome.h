#pragma once

#include "core/async/task.h"

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace tavrel::testing {

// The outcome of a task started by a test.
template <class T> struct TaskOutcome
{
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
    bool done = false;
};

// Runs task to its end and notes its result or its error in outcome.
template <class T> Task<void> captureOutcome(Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value.emplace(true);
        } else {
            outcome->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace tavrel::testing
