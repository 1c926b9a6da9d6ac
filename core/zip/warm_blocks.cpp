#include "core/zip/warm_blocks.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>
#include <new>
#include <sys/mman.h>

namespace tavrel::zipdetail {

namespace {

constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

struct Region
{
    char *start;
    std::size_t bytes;
};

struct Warm
{
    std::mutex mutex;
    std::vector<Region> regions;                           // never unmapped
    std::vector<std::pair<std::size_t, void *>> free;      // a block's size and place
    std::vector<std::pair<std::size_t, std::size_t>> made; // how many of each size
};

Warm &warm()
{
    static Warm instance;
    return instance;
}

bool inRegion(const Warm &w, const void *memory)
{
    const auto *p = static_cast<const char *>(memory);
    return std::any_of(w.regions.begin(), w.regions.end(), [p](const Region &region) {
        return p >= region.start && p < region.start + region.bytes;
    });
}

// `bytes` of zeroed memory of their own, aligned for huge pages; nullptr when the system gives
// none. Mapped rather than allocated: the regions are kept for the process's life, which leak
// checkers would report of heap memory.
char *mapRegion(std::size_t bytes)
{
    const std::size_t mapped = bytes + kHugePageBytes;
    void *memory =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return nullptr;
    auto *base = static_cast<char *>(memory);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    char *aligned = base + (kHugePageBytes - address % kHugePageBytes) % kHugePageBytes;
    if (aligned > base)
        ::munmap(base, std::size_t(aligned - base));
    const std::size_t tail = std::size_t(base + mapped - (aligned + bytes));
    if (tail > 0)
        ::munmap(aligned + bytes, tail);
    // Only a hint: without huge pages the pages are touched one by one all the same.
    ::madvise(aligned, bytes, MADV_HUGEPAGE);
    std::memset(aligned, 0, bytes);
    return aligned;
}

} // namespace

void warmBlocks(std::size_t bytes, std::size_t count)
{
    if (bytes == 0)
        return;
    Warm &w = warm();
    std::size_t missing = 0;
    {
        const std::lock_guard lock(w.mutex);
        const auto made = std::find_if(w.made.begin(), w.made.end(),
                                       [bytes](const auto &m) { return m.first == bytes; });
        const std::size_t have = made == w.made.end() ? 0 : made->second;
        missing = count > have ? count - have : 0;
    }
    if (missing == 0)
        return;
    // Mapped and touched outside the lock: the touching is the slow part.
    const std::size_t regionBytes =
        (bytes * missing + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    char *region = mapRegion(regionBytes);
    if (!region)
        return;
    const std::lock_guard lock(w.mutex);
    w.regions.push_back({region, regionBytes});
    const std::size_t blocks = regionBytes / bytes;
    for (std::size_t i = 0; i < blocks; ++i)
        w.free.emplace_back(bytes, region + i * bytes);
    const auto made = std::find_if(w.made.begin(), w.made.end(),
                                   [bytes](const auto &m) { return m.first == bytes; });
    if (made == w.made.end())
        w.made.emplace_back(bytes, blocks);
    else
        made->second += blocks;
}

void *allocateWarm(std::size_t bytes)
{
    {
        Warm &w = warm();
        const std::lock_guard lock(w.mutex);
        // The last freed first: its pages are the likeliest still in the caches.
        const auto found = std::find_if(w.free.rbegin(), w.free.rend(), [bytes](const auto &block) {
            return block.first == bytes;
        });
        if (found != w.free.rend()) {
            void *memory = found->second;
            w.free.erase(std::next(found).base());
            return memory;
        }
    }
    return ::operator new(bytes);
}

void deallocateWarm(void *memory, std::size_t bytes) noexcept
{
    {
        Warm &w = warm();
        const std::lock_guard lock(w.mutex);
        if (inRegion(w, memory)) {
            w.free.emplace_back(bytes, memory);
            return;
        }
    }
    ::operator delete(memory);
}

} // namespace tavrel::zipdetail
