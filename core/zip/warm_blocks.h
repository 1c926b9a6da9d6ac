#pragma once

// Part of the zip layer's implementation; not part of its interface.

#include <cstddef>
#include <vector>

namespace tavrel::zipdetail {

// The first touch of each page of new memory costs a page fault, and where a hypervisor maps the
// memory that costs more than copying the page. The buffers an archive is read and written
// through are warm blocks instead: blocks of memory made once, their pages in place (in huge
// pages where the system gives them), readied while a show is staged and kept by the process
// for each commit after.

// Makes warm blocks of `bytes` until there are `count` of them. Never throws.
void warmBlocks(std::size_t bytes, std::size_t count);

// Gives a free warm block of exactly `bytes`, or else memory from operator new.
void *allocateWarm(std::size_t bytes);
// Takes back what allocateWarm gave.
void deallocateWarm(void *memory, std::size_t bytes) noexcept;

template <class T> struct WarmAllocator
{
    using value_type = T;
    WarmAllocator() = default;
    template <class U> WarmAllocator(const WarmAllocator<U> &) {}
    T *allocate(std::size_t n) { return static_cast<T *>(allocateWarm(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { deallocateWarm(p, n * sizeof(T)); }
    template <class U> friend bool operator==(const WarmAllocator &, const WarmAllocator<U> &)
    {
        return true;
    }
};

// A buffer whose capacity, when it is one of the warm blocks' sizes, lies in a warm block.
using WarmBytes = std::vector<char, WarmAllocator<char>>;

} // namespace tavrel::zipdetail
