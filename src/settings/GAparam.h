// The one settings record of a run: the game rules it extends, the player's
// settings with their defaults, and the tables validation derives from them.
#pragma once

#include <cstdint>
#include <string>

#include "rules/TWparam.h"

constexpr int MESSAGE_SIZE = 256;  // validation message buffer

// What a refusal concerns beyond its message: the key of the setting, and
// what that setting accepts when the message does not say it.
struct RefusalDetail {
    std::string key;
    std::string accepted;
};

class CGAparam : public CTWparam {
public:
    int m_chara;
    int m_style;
    int m_level;
    int m_stat_min[STAT_NUM];
    int m_stat_max[STAT_NUM];
    int m_stat_wei[STAT_NUM];
    int m_stat_min_scaled[STAT_NUM];
    int m_stat_max_scaled[STAT_NUM];
    double m_stat_wei_hp;
    double m_stat_wei_mp;
    bool m_init_use;
    int m_init_level;
    int m_init_point;
    int m_init_stat[STAT_NUM];
    uint32_t m_ignored_xien;
    uint32_t m_ignored_stat;
    uint32_t m_xien_mask;
    uint32_t m_stat_mask;
    bool m_opt_output_fix;
    // opt_random_seed as read, in 64 bits so that any value out of its
    // range is refused; once given it seeds the run whatever
    // m_opt_output_fix says.
    bool m_opt_random_seed_given;
    int64_t m_opt_random_seed;
    int m_opt_random_rate;
    double m_opt_penalty_xien;
    double m_opt_penalty_stat;
    int m_penalty_xien;
    int m_penalty_stat;
    int m_ga_try_time;
    int m_ga_generation;
    int m_ga_unit_elite;
    int m_ga_unit_twice;
    int m_ga_unit_unif;
    int m_ga_unit_swap;
    int m_ga_unit_total;
    int m_ga_rank_param;
    // Ranking table: m_rank_size draws, rank r taking max(1, T - floor(r R
    // / 100)) of them in rank order.  Rather than every draw's rank (about
    // 0.75 T^2 ints), entry r of m_rank_table is where the draws of rank r
    // end (T entries, the last one m_rank_size).
    int m_rank_size;
    int* m_rank_table;
    double m_ga_mutate_rate;
    int m_mutate_table[256];
    int m_style_xien;
    int m_skill_level[XIEN_NUM][SKILL_COLUMNS];
    int m_genom_first;
    int m_genom_last;
    int m_start_point;
    int m_start_stat[STAT_NUM];
    int m_stat_cost[STAT_NUM];
    double m_ga_time_limit;  // seconds the search may run; 0 = no limit
    int m_ga_threads;        // threads of the search; 0 = the processors the run may use
    int m_ga_islands;        // independent searches whose best plans a last trial recombines; 1 = one search
    // The chance in per cent at which a target counts as met (the stat's
    // secondary gains falling short as often as 100 - this per cent of
    // the time); 0 = the expected stats alone.
    double m_opt_target_confidence;
    bool m_opt_cap_hpmp;     // HP and MP count in the score only up to the game's limits
    bool m_opt_polish_deep;  // the polish also tries long-range moves

    CGAparam();
    ~CGAparam();
    CGAparam(const CGAparam&) = delete;
    CGAparam& operator=(const CGAparam&) = delete;

    void initialize();
    // Builds the ranking table for the population size and the ranking
    // strength (part of validation).
    void rank_table_new();
    // message: a buffer of MESSAGE_SIZE bytes; holds the first failure,
    // and detail, when given, what it concerns.
    bool validate(char* message, RefusalDetail* detail = nullptr);
};

// Number of entries of the ranking table for a population of `total` builds
// and a ranking strength `rank_param` of 0..100, in 64 bits and without
// walking the ranks, so that a table too large to build can be refused.
int64_t rank_table_entries(int total, int rank_param);
