// The engine's record and what a search with it starts and ends with: its
// evaluator and monitor, its counters and their summary, populations
// filled with unique builds, the random stream seeded (and seeds from the
// clock), and the stop requests.
#include "engine/GAcore.h"

#include <chrono>

#include "platform/Process.h"
#include "random/SFMT.h"

CGAcore::CGAcore(const CGAevaluator& evaluator, SearchMonitor& monitor)
    : m_param(&evaluator.param()), m_eval(&evaluator), m_monitor(&monitor)
{
}

void CGAcore::reset_counters()
{
    m_try_index = 0;
    m_generation = 0;
    m_best_score = 0;
    m_elapsed_ms = 0;
    m_generations_run = 0;
    m_trials_run = 0;
    m_stop_request = StopReason::none;
    m_seed = 0;
    m_stop_try_index = 0;
    m_stop_generation = 0;
}

SearchSummary CGAcore::summary() const
{
    SearchSummary search;
    search.elapsed_ms = m_elapsed_ms;
    search.generations_run = m_generations_run;
    search.trials_run = m_trials_run;
    search.stop_reason = m_stop_request;
    search.seed = m_seed;
    search.stop_trial = m_stop_try_index;
    search.stop_generation = m_stop_generation;
    return search;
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
    GenomeSpan span = GenomeSpan::of(*m_param, list, count);
    if (add_first)
        span = span.with(GenomeSpan::of(*m_param, &unit, 1));
    m_unique.reset(m_param->m_ga_unit_total, span);
    m_unique.index_all(list, count);
    if (add_first)
        m_unique.add_unique(count, list, unit);
    for (int draw = 0; count < m_param->m_ga_unit_total; draw++) {
        // A stop leaves the population as it is, once it holds a build.
        if (count > 0 && draw % STOP_CHECK_INTERVAL == 0 && stop_requested())
            return;
        CGAunit scratch;
        scratch.genom_init(*m_param);
        m_eval->eval(scratch);
        m_unique.add_unique(count, list, scratch);
    }
}

// An island has its own seed; for the run a seed given in the settings
// wins, else a fixed result means seed 0.
void CGAcore::rand_init()
{
    const ValidParam& p = *m_param;
    if (m_island)
        m_seed = m_island_seed;
    else if (p.m_opt_random_seed_given)
        m_seed = static_cast<uint32_t>(p.m_opt_random_seed);
    else
        m_seed = p.m_opt_output_fix ? 0u : clock_seed();
    init_gen_rand(m_seed);
    rand_bool(true);
}

// The nanoseconds are spread over all bits by the SplitMix64 finaliser and
// folded to 32; the process id is mixed in last, so that two processes
// reading the same clock always get different seeds.
uint32_t clock_seed()
{
    using namespace std::chrono;
    uint64_t x = static_cast<uint64_t>(duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count());
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    x ^= x >> 31;
    return static_cast<uint32_t>(x ^ (x >> 32)) ^ process_id();
}

// The first reason given to stop is kept for the rest of the run.
void CGAcore::request_stop(StopReason reason)
{
    if (m_stop_request != StopReason::none || reason == StopReason::none)
        return;
    m_stop_request = reason;
    m_stop_try_index = m_try_index;
    m_stop_generation = m_generation;
}

StopReason CGAcore::stop_request()
{
    if (m_stop_request == StopReason::none)
        request_stop(m_monitor->stop_request());
    return m_stop_request;
}

// A stop asked for while polishing ends the climb at the build reached so
// far, which is never worse than the one it started from.
bool CGAcore::stop_requested()
{
    return stop_request() != StopReason::none;
}
