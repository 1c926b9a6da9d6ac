#pragma once

#include <cstddef>
#include <vector>

namespace tavrel {

// Breaks a sequence of item lengths into runs that fit a width, keeping the runs as even as
// possible: the sum of the squared slack of every run (the last one included) is minimal.
// Divide-and-conquer search over the break positions, linear-logarithmic in the item count.
class MinimumRaggedness final
{
public:
    using Run = std::vector<std::size_t>;

    // Runs of consecutive item indexes, first to last, together covering every index once. An
    // item longer than the width counts as exactly the width, so it takes a run of its own.
    // Lengths that are not finite count as 0; no items give no runs.
    static std::vector<Run> divide(const std::vector<double> &lengths, double width);
};

} // namespace tavrel
