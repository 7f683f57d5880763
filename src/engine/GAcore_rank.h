// Ranking selection in a few steps per draw: the ranking table keeps where
// each rank's run of draws ends, and a guide of every 2^k-th draw's rank
// starts the search for a draw's rank within a few ranks of it, instead of
// a binary search over all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "random/SFMT.h"

// The generation's ranking: sorts the scores descending, moving the
// population indices along; equal scores keep their order, so among equal
// scores the lower index ranks first.  A radix sort of the scores, its
// buffers kept from one generation to the next.
class ScoreRanking {
public:
    void rank(int* scores, int* order, int total);

private:
    std::vector<uint32_t> m_key[2];
    std::vector<int> m_order[2];
};

class RankLookup {
public:
    // ends: `total` ascending ends of the ranks' runs of draws (the ranking
    // table of the settings); the last one is the number of draws.
    void build(const int* ends, int total);
    // A rank drawn with the weights of the ranking table.
    int draw() const { return rank_of(m_draw()); }
    // The rank that draw index `draw` (0 <= draw < number of draws) selects.
    int rank_of(int draw) const
    {
        int rank = m_guide[draw >> m_shift];
        while (m_end[rank] <= draw)
            rank++;
        return rank;
    }

private:
    IndexDraw m_draw;  // of an index into the draws
    int m_shift = 0;
    std::vector<int> m_end;    // where each rank's draws end
    std::vector<int> m_guide;  // rank of draw b << m_shift
};
