#include "core/async/background_work.h"

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tavrel {
namespace {

using namespace std::chrono_literals;

struct DocumentError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// Busy, not asleep: the point is to land inside the other thread's few instructions.
void spinFor(std::chrono::microseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
    }
}

// With Qt 6.4, result() on a future whose worker is still storing its exception can return a
// result that was never stored or rethrow a garbage pointer (a crash, now and then). The taker
// must wait for the future to finish first; four takers at once make the race come up within a
// second when it is there.
TEST(WaitForResult, TakesTheExceptionOfAWorkerThatIsStillStoringIt)
{
    constexpr int kTakers = 4;
    constexpr int kRunsPerTaker = 10'000;
    std::atomic<int> wrong = 0;
    auto take = [&wrong] {
        for (int i = 0; i < kRunsPerTaker; ++i) {
            QFuture<std::string> future = QtConcurrent::run([i](QPromise<std::string> &promise) {
                spinFor(std::chrono::microseconds(i % 16));
                promise.setException(
                    std::make_exception_ptr(DocumentError("showdata.json is broken")));
            });
            spinFor(std::chrono::microseconds(i / 16 % 16));
            try {
                waitForResult(future);
                ++wrong;
            } catch (const DocumentError &error) {
                if (std::string(error.what()) != "showdata.json is broken")
                    ++wrong;
            } catch (...) {
                ++wrong;
            }
        }
    };
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t)
        takers.emplace_back(take);
    for (std::thread &taker : takers)
        taker.join();
    EXPECT_EQ(wrong, 0);
}

} // namespace
} // namespace tavrel
