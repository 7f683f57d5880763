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
    // The skill line of the start state (init_xien), so that the first
    // planned level's switch is counted against it; -1: not given, and the
    // first planned level is compared with nothing, as before.
    int m_init_xien;
    // Switches to a lower-numbered skill line the character made before
    // its start state (the walk of its entry thresholds goes on from
    // there); a continued log's own, 0 otherwise.
    int m_init_returns;
    // HP, MP, SP and Weight of the start state (init_hp, init_mp, init_sp,
    // init_weight), so that the ranges printed are totals; each counts
    // only when given.
    int m_init_hmsw[QUANTITY_NUM];
    bool m_init_hmsw_given[QUANTITY_NUM];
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
    int m_ga_islands;        // independent searches whose best plans a last trial recombines; 1 = one search
    // The chance in per cent at which a target counts as met (the stat's
    // secondary gains falling short as often as 100 - this per cent of
    // the time); 0 = the expected stats alone.
    double m_opt_target_confidence;
    bool m_opt_cap_hpmp;     // HP and MP count in the score only up to the game's limits
    bool m_opt_polish_deep;  // the polish also tries long-range moves

    // Every setting at its default.
    CGAparam();
};
