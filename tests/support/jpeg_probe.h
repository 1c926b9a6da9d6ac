/*
 * Finds the quality a JPEG was written with indirectly: its first quantisation table, sorted, can
 * be compared with the one computed for a given quality.
 */
#pragma once

#include <QByteArray>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace tavrel::testing {

// The first quantisation table of a baseline JPEG (the luminance one), in file order.
inline std::optional<std::vector<int>> firstQuantisationTable(const QByteArray &jpeg)
{
    // Plain char may be signed, and then 0xff would read as -1 and match no marker.
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(jpeg[at]); };
    // Skips the two-byte start-of-image marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 < jpeg.size()) {
        if (byte(at) != 0xff)
            return std::nullopt;
        const int marker = byte(at + 1);
        const int length = byte(at + 2) << 8 | byte(at + 3);
        if (marker == 0xdb) {
            const bool sixteenBit = (byte(at + 4) >> 4) != 0;
            std::vector<int> table;
            for (int i = 0; i < 64; ++i)
                table.push_back(sixteenBit ? byte(at + 5 + 2 * i) << 8 | byte(at + 6 + 2 * i)
                                           : byte(at + 5 + i));
            return table;
        }
        // Compressed picture data follows the scan header, so the walk over segments ends here.
        if (marker == 0xda)
            return std::nullopt;
        // The length counts its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return std::nullopt;
}

// The luminance table libjpeg writes for a quality, sorted (the order in the file is zigzag).
inline std::vector<int> expectedLuminanceTable(int quality)
{
    static constexpr std::array<int, 64> kBase{
        16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
        14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
        18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
        49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Quality 75 gives scale 50, so base 16 becomes (800 + 50) / 100 = 8; quality 25 gives scale
    // 200 and 32. The quality must not be 0.
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    std::vector<int> table;
    for (const int base : kBase)
        table.push_back(std::clamp((base * scale + 50) / 100, 1, 255));
    std::ranges::sort(table);
    return table;
}

inline std::optional<std::vector<int>> sortedQuantisationTable(const QByteArray &jpeg)
{
    std::optional<std::vector<int>> table = firstQuantisationTable(jpeg);
    if (table)
        std::ranges::sort(*table);
    return table;
}

} // namespace tavrel::testing
