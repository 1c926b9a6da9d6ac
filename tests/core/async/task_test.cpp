/*
 * Checks the lazy coroutine type by nesting tasks and starting the outermost one with a completion
 * callback. Everything here runs synchronously inside start(), so the tests read their variables
 * right after it.
 */
#include "core/async/task.h"

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrel {
namespace {

Task<int> answer(int value)
{
    co_return value;
}

Task<int> sumOfAnswers()
{
    const int a = co_await answer(20);
    const int b = co_await answer(22);
    co_return a + b;
}

Task<int> failing()
{
    throw std::runtime_error("no file");
    // Never reached, but the co_return is what makes this function a coroutine; without it the
    // throw would leave the plain call, not the co_await.
    co_return 0;
}

TEST(Task, AwaitingGivesTheResultOrRethrowsTheError)
{
    int result = 0;
    std::string caught;
    // The captures live in the lambda object, so body must outlive the coroutine it creates.
    auto body = [&]() -> Task<void> {
        result = co_await sumOfAnswers();
        try {
            co_await failing();
        } catch (const std::runtime_error &e) {
            caught = e.what();
        }
    };
    std::vector<std::exception_ptr> escaped;
    body().start([&](std::exception_ptr e) { escaped.push_back(e); });
    EXPECT_EQ(result, 42);
    EXPECT_EQ(caught, "no file");
    // The inner catch has dealt with the error, so the callback must not receive one.
    EXPECT_TRUE(escaped.empty());
}

TEST(Task, NothingRunsUntilAwaitedOrStarted)
{
    bool ran = false;
    auto body = [&]() -> Task<void> {
        ran = true;
        co_return;
    };
    {
        Task<void> task = body();
        EXPECT_FALSE(ran);
    } // destroyed without running
    EXPECT_FALSE(ran);
    body().start([](std::exception_ptr) {});
    EXPECT_TRUE(ran);
}

} // namespace
} // namespace tavrel
