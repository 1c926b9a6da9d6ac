#pragma once

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <list>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace tavrel {

// The entries of a cache that threads are making, each claimed by the one making it: a thread
// that needs an entry another is making waits for it (or leaves it for later) instead of making
// it again, and different entries are made at the same time. It is guarded by the cache's own
// mutex, which the caller holds.
template <class Key> class MakingClaims final
{
public:
    enum class Waiting {
        wait,
        // Another thread's entry is not waited for: the caller asks again once it has done
        // other work.
        leave,
    };

    // What `find` gives, an optional looked up under the lock; else what `make` gives, made by
    // this thread alone outside the lock, and then handed to `keep` under the lock, which
    // returns what the caller gets. Nothing when Waiting::leave finds another thread making
    // it. A `make` that throws leaves the entry to the next thread that asks.
    template <class Find, class Make, class Keep>
    auto get(std::unique_lock<std::mutex> &lock, const Key &key, Find &&find, Make &&make,
             Keep &&keep, Waiting waiting = Waiting::wait) -> decltype(find())
    {
        for (;;) {
            if (auto found = find())
                return found;
            if (std::find(m_claims.begin(), m_claims.end(), key) == m_claims.end())
                break;
            if (waiting == Waiting::leave)
                return {};
            m_made.wait(lock);
        }
        m_claims.push_back(key);
        lock.unlock();
        std::optional<decltype(make())> made;
        std::exception_ptr failure;
        try {
            made.emplace(make());
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_claims.erase(std::find(m_claims.begin(), m_claims.end(), key));
        m_made.notify_all();
        if (failure)
            std::rethrow_exception(failure);
        return keep(std::move(*made));
    }

private:
    std::vector<Key> m_claims;
    std::condition_variable m_made;
};

// The entry of a list kept most recently used first whose key is `key`, moved to the front;
// null when there is none.
template <class Entry, class Key> Entry *raiseKept(std::list<Entry> &entries, const Key &key)
{
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const Entry &entry) { return entry.key == key; });
    if (it == entries.end())
        return nullptr;
    entries.splice(entries.begin(), entries, it);
    return &*it;
}

} // namespace tavrel
