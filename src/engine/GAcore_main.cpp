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
    if (stop_request() != STOP_NONE)
        return;
    const int total = m_param->m_ga_unit_total;
    CGAunit best = population[0];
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
        if (stop_requested())
            break;
        for (int i = 0; i < total; i++) {
            scores[i] = m_lineage.evaluate(current, i, improved && i == 0);
            order[i] = i;
        }
        rank_by_score(scores.data(), order.data(), total);

        const int pct = percent_of(m_generation, m_param->m_ga_generation);
        if (pct != static_cast<int>((int64_t(m_generation) * 100 - 100) / m_param->m_ga_generation))
            m_monitor->progress(pct);
        improved = m_best_score < scores[0];
        if (improved) {
            m_best_score = scores[0];
            best = current[order[0]];
            m_monitor->improved(pct, m_generation, m_best_score);
        }
        breed_next_generation(current, order.data(), following);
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

void CGAcore::breed_next_generation(const CGAunit* population, const int* order, CGAunit* next)
{
    const CGAparam& p = *m_param;
    int count = 0;
    m_lineage.begin_breeding(population);
    CGAunit scratch;
    for (int e = 0; e < p.m_ga_unit_elite;) {
        scratch = population[order[e]];
        if (m_lineage.offer(count, next, scratch, order[e], -1))
            e++;
    }
    for (int added = 0; added < p.m_ga_unit_twice;) {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        scratch.genom_twice(p, population[first], population[second]);
        if (m_lineage.offer(count, next, scratch, first, second))
            added++;
    }
    for (int added = 0; added < p.m_ga_unit_unif;) {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        scratch.genom_unif(p, population[first], population[second]);
        if (m_lineage.offer(count, next, scratch, first, second))
            added++;
    }
    for (int added = 0; added < p.m_ga_unit_swap;) {
        const int parent = order[draw_rank()];
        scratch.genom_swap(p, population[parent]);
        if (m_lineage.offer(count, next, scratch, parent, -1))
            added++;
    }
}
