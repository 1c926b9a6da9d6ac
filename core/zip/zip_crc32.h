#pragma once

// Part of the zip layer's implementation; not part of its interface.

#include <cstddef>
#include <cstdint>

namespace tavrel::zipdetail {

// The zip CRC-32 of size bytes, continuing `crc` (0 to start), as zlib's crc32_z gives it. On
// processors with carry-less multiplication it folds 64 bytes a step, several times zlib's
// speed: a save of a large show spends more time on its checksums than on anything but the
// copying.
std::uint32_t zipCrc32(std::uint32_t crc, const void *data, std::size_t size);

} // namespace tavrel::zipdetail
