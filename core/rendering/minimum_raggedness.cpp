/*
 * Finds the breaks with the least total squared slack by filling a table of best costs over item
 * prefixes. The constructor builds prefix sums of the lengths, run() fills the minima and breaks
 * from left to right with search(), and then follows the breaks back from the end to collect the
 * runs. Each Breaker serves one division, since its tables are filled as it goes.
 */
#include "core/rendering/minimum_raggedness.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tavrel {

namespace {

// The largest integer a double holds exactly: the cost of a run that does not fit, and the
// starting minimum of every break position.
constexpr double kBig = 9007199254740991.0;

// Position j stands between items: m_minima[j] is the least cost found for the first j items and
// m_breaks[j] is where their last run starts. With lengths 3, 2, 2 and width 5, breaking after the
// first item costs 4 + 1 = 5 and after the second 0 + 9 = 9, so the runs are {0} and {1, 2}.
class Breaker
{
public:
    Breaker(const std::vector<double> &lengths, double width)
        : m_width(std::isfinite(width) ? width : 0.0), m_offsets(lengths.size() + 1, 0.0),
          m_minima(lengths.size() + 1, kBig), m_breaks(lengths.size() + 1, 0)
    {
        for (std::size_t k = 0; k < lengths.size(); ++k) {
            const double length = std::isfinite(lengths[k]) ? lengths[k] : 0.0;
            m_offsets[k + 1] = m_offsets[k] + std::min(length, m_width);
        }
        m_minima[0] = 0.0;
    }

    std::vector<MinimumRaggedness::Run> run()
    {
        const std::size_t count = m_offsets.size() - 1;
        std::size_t n = count + 1;
        std::size_t i = 0;
        std::size_t offset = 0;
        // Each round settles positions from the minima already known, doubling the stretch it
        // looks at. When a later start j does at least as well for the last position of the
        // stretch, the starts before it are dropped and the doubling begins again from there.
        while (true) {
            const std::size_t r = std::min(n, std::size_t{1} << (i + 1));
            const std::size_t edge = (std::size_t{1} << i) + offset;
            search(offset, edge, edge, r + offset);
            const double x = m_minima[r - 1 + offset];
            bool restarted = false;
            for (std::size_t j = std::size_t{1} << i; j + 2 <= r; ++j) {
                const double y = cost(j + offset, r - 1 + offset);
                if (y <= x) {
                    n -= j;
                    i = 0;
                    offset += j;
                    restarted = true;
                    break;
                }
            }
            if (restarted)
                continue;
            if (r == n)
                break;
            ++i;
        }

        std::vector<MinimumRaggedness::Run> runs;
        // m_breaks leads from the end to the start, so the runs come out last first and are
        // reversed below.
        for (std::size_t j = count; j > 0;) {
            const std::size_t first = m_breaks[j];
            MinimumRaggedness::Run items;
            items.reserve(j - first);
            for (std::size_t k = first; k < j; ++k)
                items.push_back(k);
            runs.push_back(std::move(items));
            j = first;
        }
        std::reverse(runs.begin(), runs.end());
        return runs;
    }

private:
    // Items i to j-1 as one run, on top of the best breaking of the items before i.
    double cost(std::size_t i, std::size_t j) const
    {
        // The prefix sums give the width of any run by one subtraction.
        const double w = m_offsets[j] - m_offsets[i];
        if (w > m_width)
            return kBig;
        const double slack = m_width - w;
        return m_minima[i] + slack * slack;
    }

    // Fills columns j0 to j1-1 from the candidate starts i0 to i1-1; both ranges exclude their
    // end. The best start never moves left as the column grows, so the middle column's break
    // bounds the starts for the columns on either side.
    void search(std::size_t i0, std::size_t j0, std::size_t i1, std::size_t j1)
    {
        std::vector<std::tuple<std::size_t, std::size_t, std::size_t, std::size_t>> stack;
        stack.emplace_back(i0, j0, i1, j1);
        while (!stack.empty()) {
            const auto [a0, b0, a1, b1] = stack.back();
            stack.pop_back();
            if (b0 >= b1)
                continue;
            const std::size_t j = (b0 + b1) / 2;
            for (std::size_t i = a0; i < a1; ++i) {
                const double c = cost(i, j);
                // On a tie the later start wins.
                if (c <= m_minima[j]) {
                    m_minima[j] = c;
                    m_breaks[j] = i;
                }
            }
            stack.emplace_back(m_breaks[j], j + 1, a1, b1);
            stack.emplace_back(a0, b0, m_breaks[j] + 1, j);
        }
    }

    double m_width;
    std::vector<double> m_offsets;
    std::vector<double> m_minima;
    std::vector<std::size_t> m_breaks;
};

} // namespace

std::vector<MinimumRaggedness::Run> MinimumRaggedness::divide(const std::vector<double> &lengths,
                                                              double width)
{
    if (lengths.empty())
        return {};
    return Breaker(lengths, width).run();
}

} // namespace tavrel
