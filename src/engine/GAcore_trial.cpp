// A whole optimisation run: preliminary trials feeding the last one.
#include <vector>

#include "engine/GAcore.h"
#include "platform/Cpus.h"

int search_threads(const CGAparam& param)
{
    const int processors = available_cpus();
    return param.m_ga_threads > 0 && param.m_ga_threads < processors ? param.m_ga_threads : processors;
}

// An island runs on one thread.
int CGAcore::thread_count() const
{
    return m_island ? 1 : search_threads(*m_param);
}

// The trials on this thread and its workers: each preliminary trial's best
// plan joins the last trial's population.
SearchSummary CGAcore::genetic_trials(const CGAunit& given, CGAunit& result, bool imported)
{
    const RunThreads threads(m_workers, thread_count());
    rand_init();
    m_monitor->search_started();
    CGAunit input = given;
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
        // Once a stop is asked for, the trials left are skipped, their
        // populations unfilled.
        for (; m_try_index < m_param->m_ga_try_time - 1; m_try_index++) {
            if (m_try_index > 0 && stop_requested())
                break;
            int trial_count = 0;
            genetic_init_list(trial_count, trial_population.data(), input, imported);
            run_trial(trial_population.data(), trial_count);
            genetic_add_unique(final_count, final_population.data(), trial_population[0]);
        }
        genetic_init_list(final_count, final_population.data(), input, false);
    }
    run_trial(final_population.data(), final_count);
    result = final_population[0];
    m_eval->eval(result);
    return summary();
}

// A population that a stop left unfilled gets no generation: its best
// build is the trial's result.
void CGAcore::run_trial(CGAunit* population, int count)
{
    if (count == m_param->m_ga_unit_total)
        genetic_main(population);
    else
        std::swap(population[0], population[best_index(population, count)]);
}
