/*
 * Tests the division of item lengths into runs of consecutive items that leave the least squared
 * slack. Hand-written cases fix the exact runs, including which of several equal optima is chosen.
 * Generated cases compare only the cost, computed by a separate scorer, with the best found by
 * trying every possible breaking. A last test feeds in many items and non-finite numbers.
 */
#include "core/rendering/minimum_raggedness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using tavrel::MinimumRaggedness;

namespace {

using Runs = std::vector<std::vector<std::size_t>>;

// One row of the table: the lengths and width go in, and the runs, as item indices, are expected
// out.
struct BreakCase
{
    const char *name;
    std::vector<double> lengths;
    double width;
    Runs runs;
};

std::string describeRuns(const Runs &runs)
{
    std::string text;
    for (const auto &run : runs) {
        text += "[";
        for (std::size_t i : run)
            text += std::to_string(i) + " ";
        text += "]";
    }
    return text;
}

// Sum of squared slack over all runs, the quantity the breaker minimises.
double raggedness(const std::vector<double> &lengths, double width, const Runs &runs)
{
    // A run with 60 used of 100 adds 40 * 40 = 1600, so one very loose run costs more than several
    // slightly loose ones.
    double total = 0.0;
    for (const auto &run : runs) {
        double used = 0.0;
        for (std::size_t i : run)
            used += std::min(lengths[i], width);
        // An item wider than the width was clamped to it above, so it fits when alone. This
        // rejects just the runs where several items together are too wide.
        if (used > width)
            return std::numeric_limits<double>::infinity();
        total += (width - used) * (width - used);
    }
    return total;
}

// Every breaking of n items into runs of consecutive items: the best one by brute force.
double bestRaggedness(const std::vector<double> &lengths, double width)
{
    const std::size_t n = lengths.size();
    double best = std::numeric_limits<double>::infinity();
    // Bit i of the mask breaks after item i: with three items, mask 1 gives {0}, {1, 2}. There
    // must be at least one item, or n - 1 wraps around, and the work doubles with each further
    // item.
    for (unsigned mask = 0; mask < (1u << (n - 1)); ++mask) {
        Runs runs(1);
        for (std::size_t i = 0; i < n; ++i) {
            runs.back().push_back(i);
            if (i + 1 < n && (mask >> i) & 1u)
                runs.emplace_back();
        }
        best = std::min(best, raggedness(lengths, width, runs));
    }
    return best;
}

} // namespace

TEST(MinimumRaggedness, BreaksIntoTheKnownRuns)
{
    // For the growing items, filling the first run with 10 + 20 + 30 + 40 would cost 0 + 2500 +
    // 1600 = 4100, while the expected runs cost 1600 + 100 + 1600 = 3300.
    const std::vector<BreakCase> cases = {
        {"no items", {}, 100.0, {}},
        {"one item", {30.0}, 100.0, {{0}}},
        {"all fit in one run", {30.0, 30.0, 30.0}, 100.0, {{0, 1, 2}}},
        {"pairs that fill the width", {50.0, 50.0, 50.0, 50.0}, 100.0, {{0, 1}, {2, 3}}},
        {"equal cost, evaluation order decides",
         {40.0, 40.0, 40.0, 40.0, 40.0},
         100.0,
         {{0, 1}, {2, 3}, {4}}},
        {"growing items", {10.0, 20.0, 30.0, 40.0, 50.0, 60.0}, 100.0, {{0, 1, 2}, {3, 4}, {5}}},
        {"each item wider than half", {60.0, 60.0, 60.0}, 100.0, {{0}, {1}, {2}}},
        {"an item wider than the width runs alone", {30.0, 250.0, 30.0}, 100.0, {{0}, {1}, {2}}},
        {"zero width", {10.0, 10.0}, 0.0, {{0}, {1}}},
    };
    for (const BreakCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Runs runs = MinimumRaggedness::divide(c.lengths, c.width);
        EXPECT_EQ(runs, c.runs) << describeRuns(runs);
    }
}

TEST(MinimumRaggedness, RunsAreAsEvenAsAnyBreakingAllows)
{
    // Deterministic pseudo-random lengths; the breaker must find the brute-force optimum and
    // cover every index once, in order.
    unsigned seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Gives whole numbers from 5 to 94, so no item is wider than the narrowest width of 100
        // and the sums are exact in a double.
        return static_cast<double>((seed >> 16) % 90 + 5);
    };
    for (int round = 0; round < 200; ++round) {
        // At most 12 items, which keeps the brute force to 2048 breakings a round.
        const std::size_t n = 1 + static_cast<std::size_t>(round % 12);
        std::vector<double> lengths;
        for (std::size_t i = 0; i < n; ++i)
            lengths.push_back(next());
        const double width = 100.0 + (round % 5) * 37.0;
        SCOPED_TRACE("round " + std::to_string(round));

        const Runs runs = MinimumRaggedness::divide(lengths, width);
        std::size_t expected = 0;
        for (const auto &run : runs) {
            ASSERT_FALSE(run.empty());
            for (std::size_t i : run)
                ASSERT_EQ(i, expected++);
        }
        ASSERT_EQ(expected, n);
        // Costs are compared rather than runs, because different breakings can tie.
        EXPECT_DOUBLE_EQ(raggedness(lengths, width, runs), bestRaggedness(lengths, width))
            << describeRuns(runs);
    }
}

TEST(MinimumRaggedness, ManyItemsAndBadLengthsStillEnd)
{
    std::vector<double> many(5000, 33.0);
    const Runs runs = MinimumRaggedness::divide(many, 100.0);
    // Three items take 99 of 100, so 5000 items need 1666 runs of three and one of two.
    ASSERT_EQ(runs.size(), 1667u);
    EXPECT_EQ(runs.front(), (std::vector<std::size_t>{0, 1, 2}));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Only the coverage is checked here, since no cost is meaningful with a NaN width.
    const Runs odd = MinimumRaggedness::divide({nan, inf, -inf, 20.0}, nan);
    std::size_t covered = 0;
    for (const auto &run : odd)
        covered += run.size();
    EXPECT_EQ(covered, 4u);
}
