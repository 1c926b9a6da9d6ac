#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <unordered_set>
#include <vector>

namespace tavrel {

// A set that remembers the order in which its members were first added; that order is the order
// in which it is written. Two sets are equal when they hold the same members, in any order.
template <class T, class Hash = std::hash<T>> class OrderedSet
{
public:
    using const_iterator = typename std::vector<T>::const_iterator;

    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> members)
    {
        for (const T &member : members)
            insert(member);
    }

    std::size_t size() const { return m_members.size(); }
    bool empty() const { return m_members.empty(); }
    const_iterator begin() const { return m_members.begin(); }
    const_iterator end() const { return m_members.end(); }

    bool contains(const T &member) const { return m_index.count(member) != 0; }

    // False when the member was there already; it keeps its place.
    bool insert(const T &member)
    {
        if (!m_index.insert(member).second)
            return false;
        m_members.push_back(member);
        return true;
    }

    bool erase(const T &member)
    {
        if (m_index.erase(member) == 0)
            return false;
        std::erase(m_members, member);
        return true;
    }

    friend bool operator==(const OrderedSet &a, const OrderedSet &b)
    {
        if (a.size() != b.size())
            return false;
        for (const T &member : a.m_members) {
            if (!b.contains(member))
                return false;
        }
        return true;
    }

private:
    std::vector<T> m_members;
    std::unordered_set<T, Hash> m_index;
};

} // namespace tavrel
