#pragma once

#include <functional>

namespace tavrel::bench {

// Run by the GUI benchmarks' main after the last benchmark, while the application still exists.
void destroySharedFixtures();
void destroyWithSharedFixtures(std::function<void()> destroy);

// The fixture a file's benchmarks share, made on first use. A widget must go before the
// application does, so it is not a function-local static: main destroys it after the last
// benchmark.
template <class Fixture> Fixture &sharedFixture()
{
    static Fixture *const shared = [] {
        auto *made = new Fixture();
        destroyWithSharedFixtures([made] { delete made; });
        return made;
    }();
    return *shared;
}

} // namespace tavrel::bench
