// Ranking selection without reading the ranking table itself: the table has
// about T^2 entries for a population of T builds, so a draw into it misses
// the caches once the population is large. The lookup keeps, per rank, the
// first table position holding it, and a guide of every 2^k-th entry, so a
// draw finds its rank within a few steps of its guide entry.
#pragma once

#include <vector>

class RankLookup {
public:
    // table: `size` entries, the ranks 0..total-1 in ascending order, each
    // at least once (the ranking table of the settings).
    void build(const int* table, int size, int total);
    // The rank stored at position `draw` (0 <= draw < size) of the table.
    int rank_of(int draw) const
    {
        int rank = m_guide[draw >> m_shift];
        while (m_start[rank + 1] <= draw)
            rank++;
        return rank;
    }

private:
    int m_shift = 0;
    std::vector<int> m_start;  // first position of each rank; [total] = size
    std::vector<int> m_guide;  // rank at position b << m_shift
};
