// The rank lookup, built from the ranking table once per trial.
#include "engine/GAcore_rank.h"

#include <cstddef>
#include <cstdint>

void RankLookup::build(const int* ends, int total)
{
    m_end.assign(ends, ends + total);
    const int size = ends[total - 1];
    // About one guide entry per rank.
    m_shift = 0;
    while (m_shift < 30 && (int64_t(total) << (m_shift + 1)) <= size)
        m_shift++;
    m_guide.resize(std::size_t((size - 1) >> m_shift) + 1);
    int rank = 0;
    for (std::size_t b = 0; b < m_guide.size(); b++) {
        const int draw = int(b << m_shift);
        while (m_end[std::size_t(rank)] <= draw)
            rank++;
        m_guide[b] = rank;
    }
}
