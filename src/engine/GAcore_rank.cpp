// The rank lookup, built from the ranking table once per trial.
#include "engine/GAcore_rank.h"

#include <algorithm>
#include <cstdint>

void RankLookup::build(const int* table, int size, int total)
{
    m_start.resize(size_t(total) + 1);
    for (int rank = 0; rank < total; rank++)
        m_start[rank] = int(std::lower_bound(table, table + size, rank) - table);
    m_start[total] = size;
    // About one guide entry per rank.
    m_shift = 0;
    while (m_shift < 30 && (int64_t(total) << (m_shift + 1)) <= size)
        m_shift++;
    m_guide.resize(size_t((size - 1) >> m_shift) + 1);
    for (size_t b = 0; b < m_guide.size(); b++)
        m_guide[b] = table[b << m_shift];
}
