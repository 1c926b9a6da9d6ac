#include "core/zip/warm_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace tavrel::zipdetail {
namespace {

// Buffers live at once never share memory, warm or not, and the warm blocks serve one buffer
// after another rather than new memory each time.
TEST(WarmBlocksTest, BuffersLiveAtOnceNeverShareABlockAndFreedBlocksServeAgain)
{
    constexpr std::size_t kBytes = 96 * 1024; // a size no other code asks for
    warmBlocks(kBytes, 3);
    std::set<const char *> seen;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Several of the warm size at once, and one of another size.
        std::vector<WarmBytes> live;
        for (int i = 0; i < 6; ++i)
            live.emplace_back(kBytes, char('a' + i));
        live.emplace_back(kBytes + 1, 'z');
        for (std::size_t i = 0; i < live.size(); ++i) {
            const char expected = i + 1 == live.size() ? 'z' : char('a' + i);
            EXPECT_TRUE(std::all_of(live[i].begin(), live[i].end(),
                                    [expected](char c) { return c == expected; }))
                << "buffer " << i << " was written by another";
        }
        if (round == 0) {
            for (std::size_t i = 0; i + 1 < live.size(); ++i)
                seen.insert(live[i].data());
            EXPECT_EQ(seen.size(), live.size() - 1);
        } else {
            for (std::size_t i = 0; i + 1 < live.size(); ++i)
                EXPECT_TRUE(seen.count(live[i].data())) << "the freed blocks serve again";
        }
    }
}

} // namespace
} // namespace tavrel::zipdetail
