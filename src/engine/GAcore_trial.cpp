// A whole optimisation run: preliminary trials feeding the last one.
#include <vector>

#include "engine/GAcore.h"

void CGAcore::genetic_entrypoint(CGAunit& input, CGAunit& result, bool imported)
{
    rand_init();
    start_time_limit();
    if (imported)
        m_eval->eval(input);
    const int total = m_param->m_ga_unit_total;
    std::vector<CGAunit> final_population(total);
    std::vector<CGAunit> trial_population(total);
    int final_count = 0;

    m_try_index = 0;
    if (m_param->m_ga_try_time == 1) {
        genetic_init_list(final_count, final_population.data(), input, imported);
    } else {
        while (m_try_index < m_param->m_ga_try_time - 1) {
            int trial_count = 0;
            genetic_init_list(trial_count, trial_population.data(), input, imported);
            genetic_main(trial_population.data());
            genetic_add_unique(final_count, final_population.data(), trial_population[0]);
            m_try_index++;
        }
        genetic_init_list(final_count, final_population.data(), input, false);
    }
    // Stopped before the last trial could run: the best build found so far is
    // the best one its population starts from.
    const bool stopped_early = stop_request() != STOP_NONE;
    genetic_main(final_population.data());
    result = final_population[stopped_early ? best_index(final_population.data()) : 0];
    m_eval->eval(result);
}

// The highest stored score of a filled population (every build in it has
// been evaluated); the lower index wins a tie.
int CGAcore::best_index(CGAunit* population)
{
    int best = 0;
    for (int i = 1; i < m_param->m_ga_unit_total; i++) {
        if (m_eval->eval(population[i]) > m_eval->eval(population[best]))
            best = i;
    }
    return best;
}
