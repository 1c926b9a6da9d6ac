#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <functional>
#include <iterator>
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
//
// The entries are kept in chunks of 32, each shared between copies on its own, and the key index
// is shared as a whole: replacing one value of a copy copies one chunk and the list of chunk
// pointers, not the map, so editing one slide of a large deck (or one element of a large slide)
// costs about the same whatever the number of entries. Adding a key copies the index of a shared
// map; erasing or inserting at a position rebuilds the entries after it.
template <class K, class V, class Hash = std::hash<K>> class OrderedMap
{
public:
    using ValuePtr = std::shared_ptr<const V>;
    struct Entry
    {
        K key;
        ValuePtr value;
    };

private:
    static constexpr std::size_t kChunkBits = 5;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    using Chunk = std::vector<Entry>;
    using ChunkPtr = std::shared_ptr<Chunk>;
    using Chunks = std::vector<ChunkPtr>;
    using Index = std::unordered_map<K, std::size_t, Hash>;

public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry *;
        using reference = const Entry &;

        const_iterator() = default;

        reference operator*() const
        {
            return (*(*m_chunks)[m_index >> kChunkBits])[m_index & kChunkMask];
        }
        pointer operator->() const { return &**this; }
        reference operator[](difference_type n) const { return *(*this + n); }

        const_iterator &operator++()
        {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        const_iterator &operator--()
        {
            --m_index;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator before = *this;
            --m_index;
            return before;
        }
        const_iterator &operator+=(difference_type n)
        {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            return *this;
        }
        const_iterator &operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator &a, const const_iterator &b)
        {
            return static_cast<difference_type>(a.m_index) -
                   static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index == b.m_index;
        }
        friend std::strong_ordering operator<=>(const const_iterator &a, const const_iterator &b)
        {
            return a.m_index <=> b.m_index;
        }

    private:
        friend class OrderedMap;
        const_iterator(const Chunks *chunks, std::size_t index) : m_chunks(chunks), m_index(index)
        {}

        const Chunks *m_chunks = nullptr;
        std::size_t m_index = 0;
    };

    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries)
    {
        reserve(entries.size());
        for (const auto &[key, value] : entries)
            insert(key, value);
    }

    std::size_t size() const { return m_data ? m_data->size : 0; }
    bool empty() const { return size() == 0; }

    const_iterator begin() const { return const_iterator(m_data ? &m_data->chunks : nullptr, 0); }
    const_iterator end() const
    {
        return const_iterator(m_data ? &m_data->chunks : nullptr, size());
    }

    bool contains(const K &key) const { return indexOf(key) != npos; }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t indexOf(const K &key) const
    {
        if (!m_data || !m_data->index)
            return npos;
        const auto it = m_data->index->find(key);
        return it == m_data->index->end() ? npos : it->second;
    }

    // nullptr when the key is absent.
    const V *find(const K &key) const
    {
        const std::size_t i = indexOf(key);
        return i == npos ? nullptr : entry(*m_data, i).value.get();
    }

    ValuePtr ptr(const K &key) const
    {
        const std::size_t i = indexOf(key);
        return i == npos ? nullptr : entry(*m_data, i).value;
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
        if (index >= size())
            throw std::out_of_range("OrderedMap::entryAt: index past the end");
        return entry(*m_data, index);
    }
    const K &keyAt(std::size_t index) const { return entryAt(index).key; }
    const V &valueAt(std::size_t index) const { return *entryAt(index).value; }

    void reserve(std::size_t count)
    {
        Data &data = mutableData();
        data.chunks.reserve((count + kChunkMask) >> kChunkBits);
        mutableIndex(data).reserve(count);
    }

    // Adds at the end, or replaces the value in place when the key is present.
    void insert(const K &key, V value)
    {
        insertPtr(key, std::make_shared<const V>(std::move(value)));
    }
    void insertPtr(const K &key, ValuePtr value)
    {
        // A map of its own adds with one lookup of the key; a shared one looks first, so that
        // replacing a value does not copy the index.
        std::size_t i = npos;
        bool added = false;
        if (m_data && m_data.use_count() == 1 && m_data->index && m_data->index.use_count() == 1) {
            const auto [at, fresh] = m_data->index->try_emplace(key, m_data->size);
            i = at->second;
            added = fresh;
        } else {
            i = indexOf(key);
        }
        Data &data = mutableData();
        if (i != npos && !added) {
            mutableChunk(data, i >> kChunkBits)[i & kChunkMask].value = std::move(value);
            return;
        }
        if (!added)
            mutableIndex(data).emplace(key, data.size);
        if (data.chunks.empty() || data.chunks.back()->size() == kChunkSize)
            data.chunks.push_back(std::make_shared<Chunk>());
        mutableChunk(data, data.chunks.size() - 1).push_back(Entry{key, std::move(value)});
        ++data.size;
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
        position = std::min(position, data.size);
        rebuildFrom(data, position, [&](Chunk &tail, std::size_t offset) {
            tail.insert(tail.begin() + static_cast<std::ptrdiff_t>(offset),
                        Entry{key, std::move(value)});
        });
    }

    bool erase(const K &key)
    {
        const std::size_t i = indexOf(key);
        if (i == npos)
            return false;
        Data &data = mutableData();
        mutableIndex(data).erase(key);
        rebuildFrom(data, i, [](Chunk &tail, std::size_t offset) {
            tail.erase(tail.begin() + static_cast<std::ptrdiff_t>(offset));
        });
        return true;
    }

    void clear() { m_data.reset(); }

    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(size());
        for (const Entry &e : *this)
            result.push_back(e.key);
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
        if (a.empty())
            return true;
        // Every chunk but the last is full, so chunk c holds the same positions in both.
        const Chunks &x = a.m_data->chunks;
        const Chunks &y = b.m_data->chunks;
        for (std::size_t c = 0; c < x.size(); ++c) {
            if (x[c] == y[c])
                continue;
            const Chunk &cx = *x[c];
            const Chunk &cy = *y[c];
            for (std::size_t i = 0; i < cx.size(); ++i) {
                if (!(cx[i].key == cy[i].key))
                    return false;
                if (cx[i].value != cy[i].value && !(*cx[i].value == *cy[i].value))
                    return false;
            }
        }
        return true;
    }

private:
    struct Data
    {
        // Every chunk but the last holds kChunkSize entries; none is empty.
        Chunks chunks;
        std::shared_ptr<Index> index;
        std::size_t size = 0;
    };

    static const Entry &entry(const Data &data, std::size_t i)
    {
        return (*data.chunks[i >> kChunkBits])[i & kChunkMask];
    }

    Data &mutableData()
    {
        if (!m_data)
            m_data = std::make_shared<Data>();
        else if (m_data.use_count() > 1)
            m_data = std::make_shared<Data>(*m_data); // shares the chunks and the index
        return *m_data;
    }

    static Chunk &mutableChunk(Data &data, std::size_t c)
    {
        ChunkPtr &chunk = data.chunks[c];
        if (chunk.use_count() > 1)
            chunk = std::make_shared<Chunk>(*chunk);
        return *chunk;
    }

    static Index &mutableIndex(Data &data)
    {
        if (!data.index)
            data.index = std::make_shared<Index>();
        else if (data.index.use_count() > 1)
            data.index = std::make_shared<Index>(*data.index);
        return *data.index;
    }

    // The entries from position `first` on, gathered, edited and cut into chunks again, with
    // their positions in the index renewed.
    template <class Edit> static void rebuildFrom(Data &data, std::size_t first, Edit &&edit)
    {
        const std::size_t firstChunk = first >> kChunkBits;
        const std::size_t start = firstChunk << kChunkBits;
        Chunk tail;
        tail.reserve(data.size - start + 1);
        for (std::size_t c = firstChunk; c < data.chunks.size(); ++c)
            tail.insert(tail.end(), data.chunks[c]->begin(), data.chunks[c]->end());
        data.chunks.resize(firstChunk);
        edit(tail, first - start);
        for (std::size_t i = 0; i < tail.size(); i += kChunkSize) {
            const auto from = tail.begin() + static_cast<std::ptrdiff_t>(i);
            const auto to =
                tail.begin() + static_cast<std::ptrdiff_t>(std::min(i + kChunkSize, tail.size()));
            data.chunks.push_back(std::make_shared<Chunk>(from, to));
        }
        data.size = start + tail.size();
        Index &index = mutableIndex(data);
        for (std::size_t i = first; i < data.size; ++i)
            index[entry(data, i).key] = i;
    }

    std::shared_ptr<Data> m_data;
};

} // namespace tavrel
