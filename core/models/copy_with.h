#pragma once

#include <memory>
#include <utility>

namespace tavrel {

// A changed copy of an immutable record: copyWith(track, [&](TrackModel &t) { t.title = x; }).
template <class T, class Edit> T copyWith(const T &old, Edit &&edit)
{
    T next = old;
    std::forward<Edit>(edit)(next);
    return next;
}

// The same for a shared record; the copy shares the pointers of unchanged children.
template <class T, class Edit>
std::shared_ptr<const T> copyWith(const std::shared_ptr<const T> &old, Edit &&edit)
{
    auto next = std::make_shared<T>(*old);
    std::forward<Edit>(edit)(*next);
    return next;
}

} // namespace tavrel
