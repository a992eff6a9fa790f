/*
 * Picks a smallest set of candidates whose replies together carry the coverable elements and,
 * among sets of that size, one with the fewest reply bytes. Each candidate becomes a bit set of
 * 64-bit words, and those that another candidate makes superfluous are dropped. A greedy pass then
 * supplies a first complete cover, which a depth-first branch and bound tries to improve. The
 * recursion keeps its current path, best cover and node count in members, so a Search object
 * serves one run. Set numbers inside the search refer to the reduced list and are mapped back to
 * candidate positions at the end.
 */
#include "framework/comm/devreadcover.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace OrvFDT {

namespace {

using Word = uint64_t;
using Bits = std::vector<Word>;

int Count(const Bits& a)
{
    int n = 0;
    for (Word w : a)
        n += std::popcount(w);
    return n;
}

// Both sets must have the same number of words, because the length of a alone bounds the loop.
int CountBoth(const Bits& a, const Bits& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += std::popcount(a[i] & b[i]);
    return n;
}

// True when a is a subset of b. With a = 0101 and b = 0111, a & ~b is 0, so a lies within b; the
// other way round bit 1 is left over.
bool Within(const Bits& a, const Bits& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] & ~b[i])
            return false;
    return true;
}

class Search {
public:
    Search(int elements, const std::vector<ReadCoverCandidate>& candidates, size_t bound)
        : m_words((elements + 63) / 64), m_bound(bound)
    {
        std::vector<Bits> all;
        for (const ReadCoverCandidate& c : candidates) {
            Bits b(static_cast<size_t>(m_words), 0);
            for (int e : c.carries)
                if (e >= 0 && e < elements)
                    b[static_cast<size_t>(e) / 64] |= Word(1) << (e % 64);
            all.push_back(std::move(b));
        }
        // A command is left out when another carries all it carries in no more reply bytes (of two
        // alike, the later one): some smallest cover with the fewest bytes does without it.
        for (size_t i = 0; i < all.size(); ++i) {
            if (Count(all[i]) == 0)
                continue;
            // Two candidates alike in both elements and bytes cover each other. The test j < i
            // lets the earlier one survive; without it both would go and their elements would be
            // lost.
            bool dominated = false;
            for (size_t j = 0; j < all.size() && !dominated; ++j) {
                if (j == i || candidates[j].replyBytes > candidates[i].replyBytes || !Within(all[i], all[j]))
                    continue;
                const bool same = candidates[j].replyBytes == candidates[i].replyBytes && Within(all[j], all[i]);
                dominated = !same || j < i;
            }
            if (dominated)
                continue;
            m_sets.push_back(all[i]);
            m_bytes.push_back(candidates[i].replyBytes);
            m_ids.push_back(static_cast<int>(i));
        }
        // The universe is the union of the kept sets, not all elements, so an element that no
        // candidate carries cannot keep the search from finishing.
        m_universe.assign(static_cast<size_t>(m_words), 0);
        m_byElement.resize(static_cast<size_t>(elements));
        for (size_t s = 0; s < m_sets.size(); ++s)
            for (int e = 0; e < elements; ++e)
                if (m_sets[s][static_cast<size_t>(e) / 64] >> (e % 64) & 1) {
                    m_byElement[static_cast<size_t>(e)].push_back(static_cast<int>(s));
                    m_universe[static_cast<size_t>(e) / 64] |= Word(1) << (e % 64);
                }
    }

    ReadCover Run()
    {
        Greedy();
        const int remaining = Count(m_universe);
        Branch(m_universe, remaining);
        ReadCover out;
        for (int s : m_best)
            out.chosen.push_back(m_ids[static_cast<size_t>(s)]);
        std::sort(out.chosen.begin(), out.chosen.end());
        out.exact = !m_stopped;
        return out;
    }

private:
    bool Better(size_t count, long bytes) const
    {
        return !m_haveBest || count < m_best.size() || (count == m_best.size() && bytes < m_bestBytes);
    }

    // The most new elements first, then the fewest bytes: the bound the search starts from.
    void Greedy()
    {
        Bits uncovered = m_universe;
        std::vector<int> chosen;
        long bytes = 0;
        // Every element still uncovered comes from some kept set, so each round gains at least one
        // and the loop ends.
        for (int left = Count(uncovered); left > 0;) {
            int pick = -1, gain = 0;
            for (size_t s = 0; s < m_sets.size(); ++s) {
                const int g = CountBoth(m_sets[s], uncovered);
                // The test g > 0 also guards the index: a tie with a positive gain means that pick
                // is no longer -1.
                if (g > gain || (g == gain && g > 0 && m_bytes[s] < m_bytes[static_cast<size_t>(pick)])) {
                    pick = static_cast<int>(s);
                    gain = g;
                }
            }
            chosen.push_back(pick);
            bytes += m_bytes[static_cast<size_t>(pick)];
            for (int w = 0; w < m_words; ++w)
                uncovered[static_cast<size_t>(w)] &= ~m_sets[static_cast<size_t>(pick)][static_cast<size_t>(w)];
            left -= gain;
        }
        m_best = chosen;
        m_bestBytes = bytes;
        m_haveBest = true;
    }

    void Branch(const Bits& uncovered, int remaining)
    {
        if (remaining == 0) {
            if (Better(m_current.size(), m_currentBytes)) {
                m_best = m_current;
                m_bestBytes = m_currentBytes;
                m_haveBest = true;
            }
            return;
        }
        // Complete covers return before this count. When the bound is reached, the best cover so
        // far stands, at worst the greedy one.
        if (m_nodes++ >= m_bound) {
            m_stopped = true;
            return;
        }
        // At least ceil(remaining / most any command adds) more commands, each of at least the
        // fewest bytes of those that add anything.
        int most = 0;
        long fewestBytes = LONG_MAX;
        for (size_t s = 0; s < m_sets.size(); ++s)
            if (const int g = CountBoth(m_sets[s], uncovered); g > 0) {
                most = std::max(most, g);
                fewestBytes = std::min(fewestBytes, m_bytes[s]);
            }
        // Rounds up: 7 elements left and at most 3 per command give (7 + 3 - 1) / 3 = 3. The
        // divisor is at least 1, since whatever is uncovered lies in the universe.
        const size_t need = static_cast<size_t>((remaining + most - 1) / most);
        const size_t count = m_current.size() + need;
        if (m_haveBest && (count > m_best.size() ||
                           (count == m_best.size() && m_currentBytes + static_cast<long>(need) * fewestBytes >= m_bestBytes)))
            return;
        // Branch on the uncovered element that the fewest commands carry.
        int element = -1;
        for (int w = 0; w < m_words; ++w)
            for (Word bits = uncovered[static_cast<size_t>(w)]; bits; bits &= bits - 1) {
                const int e = w * 64 + std::countr_zero(bits);
                // Any cover must contain one of the commands that carry this element, so trying
                // just those loses no solution, and the rarest element gives the fewest branches.
                if (element < 0 || m_byElement[static_cast<size_t>(e)].size() < m_byElement[static_cast<size_t>(element)].size())
                    element = e;
            }
        struct Option {
            int set, gain;
        };
        std::vector<Option> options;
        for (int s : m_byElement[static_cast<size_t>(element)])
            options.push_back({s, CountBoth(m_sets[static_cast<size_t>(s)], uncovered)});
        // Large gains first tend to reach good covers early, which lets the bound cut more. The
        // set number as last key keeps the result repeatable.
        std::sort(options.begin(), options.end(), [&](const Option& a, const Option& b) {
            if (a.gain != b.gain)
                return a.gain > b.gain;
            if (m_bytes[static_cast<size_t>(a.set)] != m_bytes[static_cast<size_t>(b.set)])
                return m_bytes[static_cast<size_t>(a.set)] < m_bytes[static_cast<size_t>(b.set)];
            return a.set < b.set;
        });
        Bits next(uncovered.size());
        for (const Option& o : options) {
            const Bits& set = m_sets[static_cast<size_t>(o.set)];
            for (size_t w = 0; w < next.size(); ++w)
                next[w] = uncovered[w] & ~set[w];
            m_current.push_back(o.set);
            m_currentBytes += m_bytes[static_cast<size_t>(o.set)];
            Branch(next, remaining - o.gain);
            m_currentBytes -= m_bytes[static_cast<size_t>(o.set)];
            m_current.pop_back();
            if (m_stopped)
                return;
        }
    }

    int m_words;
    size_t m_bound;
    size_t m_nodes = 0;
    bool m_stopped = false;
    std::vector<Bits> m_sets;
    std::vector<long> m_bytes;
    std::vector<int> m_ids;
    std::vector<std::vector<int>> m_byElement;
    Bits m_universe;
    std::vector<int> m_current;
    long m_currentBytes = 0;
    std::vector<int> m_best;
    long m_bestBytes = 0;
    bool m_haveBest = false;
};

}  // namespace

ReadCover CoverElements(int elements, const std::vector<ReadCoverCandidate>& candidates, size_t nodeBound)
{
    if (elements <= 0)
        return {};
    return Search(elements, candidates, nodeBound).Run();
}

}  // namespace OrvFDT
