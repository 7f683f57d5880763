// The settings once validated, with the tables validation derives from
// them: the levels the plan covers, the choices a level may take, the start
// state, the score's scaled targets and penalties, the population and its
// ranking and mutation tables.  Only validate_param makes one, so whatever
// takes a ValidParam reads settings that passed every check.
#pragma once

#include <cstdint>
#include <vector>

#include "settings/GAparam.h"
#include "settings/Validation.h"

class ValidParam : public CGAparam {
public:
    int m_stat_min_scaled[STAT_NUM];
    int m_stat_max_scaled[STAT_NUM];
    uint32_t m_xien_mask;
    uint32_t m_stat_mask;
    int m_penalty_xien;
    int m_penalty_stat;
    int m_ga_unit_total;
    // Ranking table: m_rank_size draws, rank r taking max(1, T - floor(r R
    // / 100)) of them in rank order.  Rather than every draw's rank (about
    // 0.75 T^2 ints), entry r of m_rank_table is where the draws of rank r
    // end (T entries, the last one m_rank_size).
    int m_rank_size;
    std::vector<int> m_rank_table;
    int m_mutate_table[LEVEL_NUM];
    int m_style_xien;
    // The skill line the first planned level switches from (the start
    // state's, else the style's own), the returns to a lower-numbered line
    // made before it, and whether the first planned level's switch from it
    // is penalised (only a start state's line given with init_xien is).
    int m_start_xien;
    int m_start_returns;
    bool m_first_switch_counts;
    // HP, MP, SP and Weight of the start state, added to the ranges of a
    // report: the style's level-1 values, or the start state's where
    // given; a quantity not known counts only what the planned levels add.
    int m_start_hmsw[QUANTITY_NUM];
    bool m_start_hmsw_known[QUANTITY_NUM];
    int m_skill_level[XIEN_NUM][SKILL_COLUMNS];
    int m_genom_first;
    int m_genom_last;
    int m_start_point;
    int m_start_stat[STAT_NUM];
    int m_stat_cost[STAT_NUM];

private:
    explicit ValidParam(const CGAparam& settings) : CGAparam(settings) {}
    friend Validation<ValidParam> validate_param(const CGAparam& settings);
};

// Checks the settings in their fixed order; the first that fails refuses
// them with its message.
Validation<ValidParam> validate_param(const CGAparam& settings);

// Number of entries of the ranking table for a population of `total` builds
// and a ranking strength `rank_param` of 0..100, in 64 bits and without
// walking the ranks, so that a table too large to build can be refused.
int64_t rank_table_entries(int total, int rank_param);
