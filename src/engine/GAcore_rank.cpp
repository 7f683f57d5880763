// The rank lookup, built from the ranking table once per trial.
#include "engine/GAcore_rank.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

constexpr int DIGIT_BITS = 8;
constexpr int DIGITS = 1 << DIGIT_BITS;
constexpr uint32_t SIGN = 0x80000000u;

// Ascending keys of descending scores.
uint32_t key_of(int score)
{
    return ~(uint32_t(score) ^ SIGN);
}

int score_of(uint32_t key)
{
    return int(~key ^ SIGN);
}

} // namespace

// Least significant digit first, each pass stable; a pass whose digit is
// the same in every key (the high digits of close scores) is skipped.
void ScoreRanking::rank(int* scores, int* order, int total)
{
    const size_t n = size_t(total);
    for (int b = 0; b < 2; b++) {
        m_key[b].resize(n);
        m_order[b].resize(n);
    }
    for (size_t k = 0; k < n; k++) {
        m_key[0][k] = key_of(scores[k]);
        m_order[0][k] = order[k];
    }
    int from = 0;
    for (int shift = 0; shift < 32; shift += DIGIT_BITS) {
        size_t start[DIGITS + 1] = {};
        for (size_t k = 0; k < n; k++)
            start[((m_key[from][k] >> shift) & (DIGITS - 1)) + 1]++;
        if (start[((m_key[from][0] >> shift) & (DIGITS - 1)) + 1] == n)
            continue;
        for (int d = 0; d < DIGITS; d++)
            start[d + 1] += start[d];
        for (size_t k = 0; k < n; k++) {
            const size_t to = start[(m_key[from][k] >> shift) & (DIGITS - 1)]++;
            m_key[1 - from][to] = m_key[from][k];
            m_order[1 - from][to] = m_order[from][k];
        }
        from = 1 - from;
    }
    for (size_t k = 0; k < n; k++) {
        scores[k] = score_of(m_key[from][k]);
        order[k] = m_order[from][k];
    }
}

void RankLookup::build(const int* ends, int total)
{
    m_end.assign(ends, ends + total);
    const int size = ends[total - 1];
    m_draw = IndexDraw(size);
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
