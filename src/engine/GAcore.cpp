// Engine record, populations of unique builds and ranking selection.
#include "engine/GAcore.h"

#include <ctime>

#include "random/SFMT.h"

void CGAcore::initialize(CGAparam& param)
{
    m_param = &param;
    CGAunit::m_param = &param;
    param.initialize();
    initialize();
}

void CGAcore::initialize()
{
    m_try_index = 0;
    m_generation = 0;
    m_best_score = 0;
    m_elapsed_ms = 0;
    for (int s = 0; s < STAT_NUM; s++) {
        m_best_stat[s] = 0;
        m_request_stat_min[s] = m_param->m_stat_min[s];
        m_request_stat_max[s] = m_param->m_stat_max[s];
    }
    m_finished = false;
    m_restart_request = false;
    m_stop_request = false;
}

bool CGAcore::validate(char* message)
{
    return m_param->validate(message);
}

int CGAcore::rand_rank()
{
    return m_param->m_rank_table[rand_index(m_param->m_rank_size)];
}

bool CGAcore::genetic_add_unique(int& count, CGAunit* list, const CGAunit& unit)
{
    for (int i = 0; i < count; i++) {
        if (list[i] == unit)
            return false;
    }
    list[count] = unit;
    count++;
    return true;
}

void CGAcore::genetic_init_list(int& count, CGAunit* list, const CGAunit& unit, bool add_first)
{
    if (add_first)
        genetic_add_unique(count, list, unit);
    while (count < m_param->m_ga_unit_total) {
        CGAunit scratch;
        scratch.genom_init();
        scratch.eval(true, nullptr);
        genetic_add_unique(count, list, scratch);
    }
}

void CGAcore::rand_init()
{
    const uint32_t seed = m_param->m_opt_output_fix ? 0u : static_cast<uint32_t>(std::time(nullptr));
    init_gen_rand(seed);
    rand_bool(true);
}
