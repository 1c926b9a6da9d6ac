#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrel {

// An insertion-ordered map of immutable values. The order is the written order of a document and,
// for elements, the stacking order (first lowest). Re-inserting a key keeps its position.
//
// Values are held by shared_ptr<const V>, and the entries themselves are shared between copies
// until one of them changes (copy-on-write): copying a map costs one reference count, and a
// changed copy still shares every value it did not replace. Lookups by key are hashed.
template <class K, class V, class Hash = std::hash<K>>
class OrderedMap
{
public:
    using ValuePtr = std::shared_ptr<const V>;
    struct Entry
    {
        K key;
        ValuePtr value;
    };
    using const_iterator = typename std::vector<Entry>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries)
    {
        reserve(entries.size());
        for (const auto &[key, value] : entries)
            insert(key, value);
    }

    std::size_t size() const { return m_data ? m_data->entries.size() : 0; }
    bool empty() const { return size() == 0; }

    const_iterator begin() const { return m_data ? m_data->entries.begin() : emptyEntries().begin(); }
    const_iterator end() const { return m_data ? m_data->entries.end() : emptyEntries().end(); }

    bool contains(const K &key) const { return indexOf(key) != npos; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t indexOf(const K &key) const
    {
        if (!m_data)
            return npos;
        const auto it = m_data->index.find(key);
        return it == m_data->index.end() ? npos : it->second;
    }

    // nullptr when the key is absent.
    const V *find(const K &key) const
    {
        const std::size_t i = indexOf(key);
        return i == npos ? nullptr : m_data->entries[i].value.get();
    }

    ValuePtr ptr(const K &key) const
    {
        const std::size_t i = indexOf(key);
        return i == npos ? nullptr : m_data->entries[i].value;
    }

    const V &at(const K &key) const
    {
        const V *value = find(key);
        if (!value)
            throw std::out_of_range("OrderedMap::at: key not found");
        return *value;
    }

    // Fails with std::out_of_range for an index past the end, also on a map that never held any.
    const Entry &entryAt(std::size_t index) const
    {
        return m_data ? m_data->entries.at(index) : emptyEntries().at(index);
    }
    const K &keyAt(std::size_t index) const { return entryAt(index).key; }
    const V &valueAt(std::size_t index) const { return *entryAt(index).value; }

    void reserve(std::size_t count)
    {
        Data &data = mutableData();
        data.entries.reserve(count);
        data.index.reserve(count);
    }

    // Adds at the end, or replaces the value in place when the key is present.
    void insert(const K &key, V value) { insertPtr(key, std::make_shared<const V>(std::move(value))); }
    void insertPtr(const K &key, ValuePtr value)
    {
        Data &data = mutableData();
        const auto it = data.index.find(key);
        if (it != data.index.end()) {
            data.entries[it->second].value = std::move(value);
            return;
        }
        data.index.emplace(key, data.entries.size());
        data.entries.push_back(Entry{key, std::move(value)});
    }

    // Inserts a new key at a position (clamped to the end); an existing key is moved there.
    void insertAt(std::size_t position, const K &key, V value)
    {
        insertPtrAt(position, key, std::make_shared<const V>(std::move(value)));
    }
    void insertPtrAt(std::size_t position, const K &key, ValuePtr value)
    {
        erase(key);
        Data &data = mutableData();
        position = std::min(position, data.entries.size());
        data.entries.insert(data.entries.begin() + static_cast<std::ptrdiff_t>(position),
                            Entry{key, std::move(value)});
        reindexFrom(data, position);
    }

    bool erase(const K &key)
    {
        const std::size_t i = indexOf(key);
        if (i == npos)
            return false;
        Data &data = mutableData();
        data.index.erase(key);
        data.entries.erase(data.entries.begin() + static_cast<std::ptrdiff_t>(i));
        reindexFrom(data, i);
        return true;
    }

    void clear() { m_data.reset(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(size());
        for (const Entry &entry : *this)
            result.push_back(entry.key);
        return result;
    }

    // True when both maps are the same storage, as an unchanged copy is.
    bool sharesStorageWith(const OrderedMap &other) const { return m_data == other.m_data; }

    // Same keys in the same order with equal values.
    friend bool operator==(const OrderedMap &a, const OrderedMap &b)
    {
        if (a.m_data == b.m_data)
            return true;
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            const Entry &x = a.m_data->entries[i];
            const Entry &y = b.m_data->entries[i];
            if (!(x.key == y.key))
                return false;
            if (x.value != y.value && !(*x.value == *y.value))
                return false;
        }
        return true;
    }

private:
    struct Data
    {
        std::vector<Entry> entries;
        std::unordered_map<K, std::size_t, Hash> index;
    };

    static const std::vector<Entry> &emptyEntries()
    {
        static const std::vector<Entry> empty;
        return empty;
    }

    Data &mutableData()
    {
        if (!m_data)
            m_data = std::make_shared<Data>();
        else if (m_data.use_count() > 1)
            m_data = std::make_shared<Data>(*m_data);
        return *m_data;
    }

    static void reindexFrom(Data &data, std::size_t first)
    {
        for (std::size_t i = first; i < data.entries.size(); ++i)
            data.index[data.entries[i].key] = i;
    }

    std::shared_ptr<Data> m_data;
};

} // namespace tavrel
