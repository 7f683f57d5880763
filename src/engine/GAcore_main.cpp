// One trial of the genetic algorithm: the generation loop.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/GAcore.h"
#include "random/SFMT.h"

namespace {

// Whole milliseconds of a wall clock, for the search time of the report.
int64_t clock_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int percent_of(int generation, int generations)
{
    return static_cast<int>(int64_t(generation) * 100 / generations);
}

} // namespace

// One sort key per build: the score, descending, then the position, so that
// keys are distinct and a plain sort gives the order of a stable one.
void rank_by_score(int* scores, int* order, int total)
{
    std::vector<uint64_t> keys(static_cast<size_t>(total));
    for (int k = 0; k < total; k++) {
        const uint32_t descending = ~(uint32_t(scores[k]) ^ 0x80000000u);
        keys[size_t(k)] = uint64_t(descending) << 32 | uint32_t(k);
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int> moved(order, order + total);
    for (int k = 0; k < total; k++) {
        const int from = int(keys[size_t(k)] & 0xffffffffu);
        scores[k] = int(~uint32_t(keys[size_t(k)] >> 32) ^ 0x80000000u);
        order[k] = moved[size_t(from)];
    }
}

void CGAcore::genetic_main(CGAunit* population)
{
    const int total = m_param->m_ga_unit_total;
    // Stopped before the first generation: the best build evaluated so far
    // is the trial's result.
    const int first_best = best_index(population, total);
    if (stop_requested()) {
        std::swap(population[0], population[first_best]);
        return;
    }
    CGAunit best = population[first_best];
    m_trials_run++;
    std::vector<CGAunit> next(total);
    std::vector<int> scores(total);
    std::vector<int> order(total);
    m_ranks.build(m_param->m_rank_table, total);
    m_lineage.start(population, total, *m_eval);
    // The generations alternate between the caller's array and this one.
    CGAunit* current = population;
    CGAunit* following = next.data();

    m_best_score = INT_MIN;
    const int64_t start = clock_ms();
    bool improved = true;
    m_generation = 0;
    while (m_generation < m_param->m_ga_generation) {
        if (stop_requested() || !evaluate_generation(current, improved, scores.data(), order.data()))
            break;
        m_generations_run++;
        rank_by_score(scores.data(), order.data(), total);

        const int pct = percent_of(m_generation, m_param->m_ga_generation);
        const bool pct_changed =
            pct != static_cast<int>((int64_t(m_generation) * 100 - 100) / m_param->m_ga_generation);
        improved = m_best_score < scores[0];
        if (improved) {
            m_best_score = scores[0];
            best = current[order[0]];
        }
        m_monitor->generation_ranked(GenerationReport{m_try_index, m_param->m_ga_try_time, m_generation,
                                                      m_param->m_ga_generation, pct, pct_changed, improved,
                                                      m_best_score});
        if (!breed_next_generation(current, order.data(), following))
            break;
        m_lineage.advance();
        std::swap(current, following);
        m_generation++;
    }
    m_elapsed_ms += static_cast<int>(clock_ms() - start);
    if (current != population)
        std::copy(current, current + total, population);
    genetic_sort(best, population[0]);
}

// A rank drawn with the weights of the ranking table, through the lookup
// built for this trial.
int CGAcore::draw_rank()
{
    return m_ranks.rank_of(rand_index(m_param->m_rank_size));
}

// The scores of a generation, in population order; false when a stop
// was asked for before all were known.
bool CGAcore::evaluate_generation(CGAunit* current, bool improved, int* scores, int* order)
{
    for (int i = 0; i < m_param->m_ga_unit_total; i++) {
        if (i % STOP_CHECK_INTERVAL == STOP_CHECK_INTERVAL - 1 && stop_requested())
            return false;
        scores[i] = m_lineage.evaluate(current, i, improved && i == 0);
        order[i] = i;
    }
    return true;
}

// Offspring are bred until each kind has its number of unique ones.  A
// child equal to one already bred is drawn again; when the plans the
// settings allow are nearly all in the population, that can go on without
// end, so a long run of draws that bring nothing new ends the search
// (STOP_STALLED), as does a stop asked for meanwhile.  False then: the
// next generation is incomplete.
bool CGAcore::breed_next_generation(const CGAunit* population, const int* order, CGAunit* next)
{
    const CGAparam& p = *m_param;
    Breeding breeding;
    breeding.stall_limit = int64_t(STALL_DRAWS_PER_UNIT) * p.m_ga_unit_total;
    int count = 0;
    m_lineage.begin_breeding(population);
    CGAunit scratch;
    for (int e = 0; e < p.m_ga_unit_elite;) {
        scratch = population[order[e]];
        if (m_lineage.offer(count, next, scratch, order[e], -1))
            e++;
    }
    auto two_point = [&] {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        scratch.genom_twice(p, population[first], population[second]);
        return m_lineage.offer(count, next, scratch, first, second);
    };
    auto uniform = [&] {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        scratch.genom_unif(p, population[first], population[second]);
        return m_lineage.offer(count, next, scratch, first, second);
    };
    auto relocation = [&] {
        const int parent = order[draw_rank()];
        scratch.genom_swap(p, population[parent]);
        return m_lineage.offer(count, next, scratch, parent, -1);
    };
    return breed_kind(p.m_ga_unit_twice, breeding, two_point) && breed_kind(p.m_ga_unit_unif, breeding, uniform) &&
           breed_kind(p.m_ga_unit_swap, breeding, relocation);
}

template <class MakeAndOffer>
bool CGAcore::breed_kind(int wanted, Breeding& breeding, MakeAndOffer make_and_offer)
{
    for (int added = 0; added < wanted; breeding.attempt++) {
        if (breeding.attempt % STOP_CHECK_INTERVAL == STOP_CHECK_INTERVAL - 1 && stop_requested())
            return false;
        if (make_and_offer()) {
            added++;
            breeding.failed = 0;
        } else if (++breeding.failed >= breeding.stall_limit) {
            request_stop(STOP_STALLED);
            return false;
        }
    }
    return true;
}
