// The settings record: defaults, the cost lookup table and the owned arrays.
#include "settings/GAparam.h"

#include <algorithm>

namespace {

constexpr int NEED_POINT_ROWS = LEVEL_NUM;
constexpr int NEED_POINT_SIZE = NEED_POINT_ROWS * NEED_POINT_COLUMNS;
constexpr int HUNDREDTHS = 100;  // stat values in the search are whole points x 100
constexpr int LAST_BASE_COLUMN = 255;

// One row of the cost lookup table: each whole stat value covers a run of
// 100 hundredths, and everything from 255 whole points up shares column 255.
void fill_need_point_row(int* row, const int* base)
{
    for (int s = 0; s < LAST_BASE_COLUMN; s++)
        std::fill(row + s * HUNDREDTHS, row + (s + 1) * HUNDREDTHS, base[s]);
    std::fill(row + LAST_BASE_COLUMN * HUNDREDTHS, row + NEED_POINT_COLUMNS,
              base[LAST_BASE_COLUMN]);
}

} // namespace

CGAparam::CGAparam() : m_rank_table(nullptr), m_need_point(nullptr) {}

CGAparam::~CGAparam()
{
    delete[] m_rank_table;
    need_point_delete();
}

void CGAparam::initialize()
{
    m_level = 100;
    m_chara = 0;
    m_style = 0;
    for (int s = 0; s < STAT_NUM; s++) {
        m_stat_min[s] = 0;
        m_stat_max[s] = 255;
        m_stat_wei[s] = 1;
        m_init_stat[s] = 0;
    }
    m_opt_random_rate = 50;
    m_ga_unit_elite = 1;
    m_init_level = 0;
    m_stat_wei_hp = 0.01;
    m_stat_wei_mp = 0.01;
    m_init_point = 0;
    m_ignored_xien = 0;
    m_ignored_stat = 0;
    m_opt_penalty_xien = 0.5;
    m_ga_try_time = 1;
    m_ga_generation = 10000;
    m_init_use = false;
    m_opt_output_fix = true;
    m_opt_penalty_stat = 0.1;
    m_ga_unit_twice = 100;
    m_ga_unit_unif = 100;
    m_ga_unit_swap = 100;
    m_ga_rank_param = 50;
    m_ga_mutate_rate = 0.1;
    m_ga_time_limit = 0;
    need_point_new();
    m_elapsed_ms = 0;
}

// Rows 0 and 1 are never read (the first planned level is 2 or higher), and
// the rule tables leave those rows undefined, so they are zero here rather
// than copies of undefined values.
void CGAparam::need_point_new()
{
    if (m_need_point)
        return;
    m_need_point = new int[NEED_POINT_SIZE];
    std::fill(m_need_point, m_need_point + 2 * NEED_POINT_COLUMNS, 0);
    for (int level = 2; level < NEED_POINT_ROWS; level++)
        fill_need_point_row(m_need_point + level * NEED_POINT_COLUMNS, m_need_point_base[level]);
}

void CGAparam::need_point_delete()
{
    delete[] m_need_point;
    m_need_point = nullptr;
}

void CGAparam::initialize_stat_minmax(const int* min, const int* max)
{
    for (int s = 0; s < STAT_NUM; s++) {
        m_stat_min_scaled[s] = min[s] * HUNDREDTHS;
        m_stat_max_scaled[s] = max[s] * HUNDREDTHS;
    }
}

// Kept as the ends of the ranks' runs of draws rather than one entry per
// draw: linear in the population, where the draws grow with its square.
void CGAparam::rank_table_new()
{
    const int total = m_ga_unit_total;
    delete[] m_rank_table;
    m_rank_table = nullptr;
    m_rank_table = new int[total];
    int64_t end = 0;
    for (int rank = 0; rank < total; rank++) {
        end += std::max<int64_t>(1, total - int64_t(rank) * m_ga_rank_param / 100);
        m_rank_table[rank] = static_cast<int>(end);
    }
    m_rank_size = static_cast<int>(end);
}

int CGAparam::rank_of_draw(int draw) const
{
    return static_cast<int>(std::upper_bound(m_rank_table, m_rank_table + m_ga_unit_total, draw) - m_rank_table);
}
