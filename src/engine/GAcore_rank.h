// Ranking selection in a few steps per draw: the ranking table keeps where
// each rank's run of draws ends, and a guide of every 2^k-th draw's rank
// starts the search for a draw's rank within a few ranks of it, instead of
// a binary search over all of them.
#pragma once

#include <vector>

class RankLookup {
public:
    // ends: `total` ascending ends of the ranks' runs of draws (the ranking
    // table of the settings); the last one is the number of draws.
    void build(const int* ends, int total);
    // The rank that draw index `draw` (0 <= draw < number of draws) selects.
    int rank_of(int draw) const
    {
        int rank = m_guide[draw >> m_shift];
        while (m_end[rank] <= draw)
            rank++;
        return rank;
    }

private:
    int m_shift = 0;
    std::vector<int> m_end;    // where each rank's draws end
    std::vector<int> m_guide;  // rank of draw b << m_shift
};
