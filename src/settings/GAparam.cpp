// The settings as the player set them: their defaults.
#include "settings/GAparam.h"

CGAparam::CGAparam()
{
    m_level = 100;
    m_chara = 0;
    // Validation wants a style from 3 x chara to 3 x chara + 2, so changing the character alone is
    // refused.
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
    m_init_xien = -1;
    m_init_returns = 0;
    for (int q = 0; q < QUANTITY_NUM; q++) {
        m_init_hmsw[q] = 0;
        m_init_hmsw_given[q] = false;
    }
    m_ignored_xien = 0;
    m_ignored_stat = 0;
    m_opt_penalty_xien = 0.5;
    m_ga_try_time = 1;
    m_ga_generation = 10000;
    m_init_use = false;
    // While this holds and no seed is given, draw_clock_seed draws nothing.
    m_opt_output_fix = true;
    m_opt_random_seed_given = false;
    m_opt_random_seed = 0;
    m_opt_penalty_stat = 0.1;
    m_ga_unit_twice = 100;
    m_ga_unit_unif = 100;
    // With one elite and the two crossover counts this makes a population of 1 + 100 + 100 + 100 =
    // 301, which ga_try_time may not exceed.
    m_ga_unit_swap = 100;
    m_ga_rank_param = 50;
    m_ga_mutate_rate = 0.1;
    m_ga_time_limit = 0;
    m_ga_threads = 0;
    m_ga_islands = 1;
    m_opt_target_confidence = 0;
    m_opt_cap_hpmp = false;
    m_opt_polish_deep = false;
}
