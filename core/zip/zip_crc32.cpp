#include "core/zip/zip_crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tavrel::zipdetail {

namespace {

std::uint32_t zlibCrc32Tail(std::uint32_t crc, const unsigned char *data, std::size_t size)
{
    return std::uint32_t(crc32_z(crc, data, size));
}

#if defined(__x86_64__)

#define TAVREL_FOLD_TARGET __attribute__((target("pclmul,sse4.1")))

TAVREL_FOLD_TARGET inline __m128i loadLane(const unsigned char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

// x times the two halves of k, added to next: one lane carried 128 bits on (k's distance).
TAVREL_FOLD_TARGET inline __m128i foldLane(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

// The folding of Intel's "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ" for the
// reflected zip polynomial: four 128-bit lanes folded 64 bytes a step, then into one lane, then
// Barrett-reduced to 32 bits. Takes and gives the register value (the CRC inverted); size is a
// multiple of 16 and at least 64.
TAVREL_FOLD_TARGET std::uint32_t foldCrc32(std::uint32_t state, const unsigned char *data,
                                           std::size_t size)
{
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};

    __m128i x1 = _mm_xor_si128(loadLane(data), _mm_cvtsi32_si128(int(state)));
    __m128i x2 = loadLane(data + 16);
    __m128i x3 = loadLane(data + 32);
    __m128i x4 = loadLane(data + 48);
    data += 64;
    size -= 64;

    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i *>(k1k2));
    for (; size >= 64; data += 64, size -= 64) {
        x1 = foldLane(x1, k, loadLane(data));
        x2 = foldLane(x2, k, loadLane(data + 16));
        x3 = foldLane(x3, k, loadLane(data + 32));
        x4 = foldLane(x4, k, loadLane(data + 48));
    }

    k = _mm_load_si128(reinterpret_cast<const __m128i *>(k3k4));
    x1 = foldLane(x1, k, x2);
    x1 = foldLane(x1, k, x3);
    x1 = foldLane(x1, k, x4);
    for (; size >= 16; data += 16, size -= 16)
        x1 = foldLane(x1, k, loadLane(data));

    // 128 bits to 64.
    const __m128i mask32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x2 = _mm_clmulepi64_si128(x1, k, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x00), x2);

    // Barrett reduction to 32 bits.
    k = _mm_load_si128(reinterpret_cast<const __m128i *>(poly));
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k, 0x10);
    x2 = _mm_clmulepi64_si128(_mm_and_si128(x2, mask32), k, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return std::uint32_t(_mm_extract_epi32(x1, 1));
}

#undef TAVREL_FOLD_TARGET

bool canFoldCrc()
{
    static const bool supported =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

} // namespace

std::uint32_t zipCrc32(std::uint32_t crc, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
#if defined(__x86_64__)
    constexpr std::size_t kFoldMinimum = 64;
    if (size >= kFoldMinimum && canFoldCrc()) {
        const std::size_t folded = size & ~std::size_t(15);
        crc = ~foldCrc32(~crc, bytes, folded);
        bytes += folded;
        size -= folded;
    }
#endif
    return size > 0 ? zlibCrc32Tail(crc, bytes, size) : crc;
}

} // namespace tavrel::zipdetail
