#include "core/zip/zip_crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace tavrel {
namespace {

using zipdetail::zipCrc32;

std::vector<unsigned char> randomBytes(std::size_t size)
{
    std::mt19937 random(11);
    std::vector<unsigned char> bytes(size);
    for (unsigned char &byte : bytes)
        byte = static_cast<unsigned char>(random());
    return bytes;
}

std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char *data, std::size_t size)
{
    return std::uint32_t(crc32_z(crc, data, size));
}

// The folding takes whole 16-byte pieces from 64 bytes on and leaves the rest to zlib: sizes on
// both sides of each edge, at addresses of every alignment.
TEST(ZipCrc32Test, MatchesZlibAtEverySizeEdgeAndAlignment)
{
    const std::vector<unsigned char> bytes = randomBytes((1 << 20) + 64);
    const std::size_t sizes[] = {0,  1,   15,  16,  17,   63,    64,    65,    79,
                                 80, 127, 128, 129, 1000, 65535, 65536, 65541, 1 << 20};
    for (const std::size_t offset : {0, 1, 7, 8, 15}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", size " + std::to_string(size));
            const unsigned char *data = bytes.data() + offset;
            EXPECT_EQ(zipCrc32(0, data, size), zlibCrc(0, data, size));
            // Continuing a checksum, as a block read after another does.
            EXPECT_EQ(zipCrc32(0x12345678, data, size), zlibCrc(0x12345678, data, size));
        }
    }
}

TEST(ZipCrc32Test, PiecesOfAnySizeAddUpToTheWhole)
{
    const std::vector<unsigned char> bytes = randomBytes(300'000);
    const std::uint32_t whole = zlibCrc(0, bytes.data(), bytes.size());
    for (const std::size_t piece : {1, 13, 64, 100, 4096, 65535, 262144}) {
        SCOPED_TRACE("pieces of " + std::to_string(piece));
        std::uint32_t crc = 0;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            crc = zipCrc32(crc, bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(crc, whole);
    }
}

// Data with long runs of one value, where a wrong fold constant cancels out least.
TEST(ZipCrc32Test, MatchesZlibOnUniformAndSparseData)
{
    for (const unsigned char value : {0x00, 0xff, 0x80}) {
        SCOPED_TRACE(int(value));
        std::vector<unsigned char> bytes(10'000, value);
        bytes[5000] ^= 1;
        EXPECT_EQ(zipCrc32(0, bytes.data(), bytes.size()), zlibCrc(0, bytes.data(), bytes.size()));
    }
}

} // namespace
} // namespace tavrel
