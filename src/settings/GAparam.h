// The settings of a run as the player set them: every key's value, at its
// default until a settings file, an argument or an imported log sets it,
// beside the game rules the settings refer to.  What the search reads
// instead is derived by validation (settings/ValidParam.h).
#pragma once

#include <cstdint>
#include <string>

#include "rules/TWparam.h"

class CGAparam : public CTWparam {
public:
    int m_chara;
    int m_style;
    int m_level;
    int m_stat_min[STAT_NUM];
    int m_stat_max[STAT_NUM];
    int m_stat_wei[STAT_NUM];
    double m_stat_wei_hp;
    double m_stat_wei_mp;
    bool m_init_use;
    int m_init_level;
    int m_init_point;
    int m_init_stat[STAT_NUM];
    uint32_t m_ignored_xien;
    uint32_t m_ignored_stat;
    bool m_opt_output_fix;
    // opt_random_seed as read, in 64 bits so that any value out of its
    // range is refused; once given it seeds the run whatever
    // m_opt_output_fix says.
    bool m_opt_random_seed_given;
    int64_t m_opt_random_seed;
    int m_opt_random_rate;
    double m_opt_penalty_xien;
    double m_opt_penalty_stat;
    int m_ga_try_time;
    int m_ga_generation;
    int m_ga_unit_elite;
    int m_ga_unit_twice;
    int m_ga_unit_unif;
    int m_ga_unit_swap;
    int m_ga_rank_param;
    double m_ga_mutate_rate;
    double m_ga_time_limit;  // seconds the search may run; 0 = no limit
    int m_ga_threads;        // threads of the search; 0 = the processors the run may use

    // Every setting at its default.
    CGAparam();
};
