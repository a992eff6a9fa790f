// The commands of a read: the smallest set of commands whose replies carry every name asked (a
// set cover over the command table), and of the sets of that size the one with the fewest reply
// bytes. The search is a branch and bound that is exact for the command tables and name lists
// of a device description; a bound on the nodes it visits ends it early on anything larger, and
// it then answers the best set it found (never worse than the greedy choice it starts from).
#pragma once

#include <cstddef>
#include <vector>

namespace OrvFDT {

struct ReadCoverCandidate {
    std::vector<int> carries;  // the elements (0 .. elements - 1) the command's reply carries
    long replyBytes = 0;
};

struct ReadCover {
    std::vector<int> chosen;  // positions in the candidate list, ascending
    bool exact = true;        // false when the bound on the search ended it first
};

inline constexpr size_t kReadCoverNodeBound = 20000;

// Covers every element that some candidate carries; the others stay uncovered.
ReadCover CoverElements(int elements, const std::vector<ReadCoverCandidate>& candidates,
                        size_t nodeBound = kReadCoverNodeBound);

}  // namespace OrvFDT
