// One trial of the genetic algorithm: the generation loop.
#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/GAcore.h"
#include "front/Console.h"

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

void rank_by_score(int* scores, int* order, int total)
{
    for (int n = total - 1; n >= 1; n--) {
        for (int j = 0; j < n; j++) {
            if (scores[j] < scores[j + 1]) {
                std::swap(scores[j], scores[j + 1]);
                std::swap(order[j], order[j + 1]);
            }
        }
    }
}

void CGAcore::genetic_main(CGAunit* population)
{
    if (m_stop_request)
        return;
    const int total = m_param->m_ga_unit_total;
    CGAunit best = population[0];
    std::vector<CGAunit> next(total);
    std::vector<int> scores(total);
    std::vector<int> order(total);

    m_best_score = INT_MIN;
    const int64_t start = clock_ms();
    bool improved = true;
    m_generation = 0;
    while (m_generation < m_param->m_ga_generation) {
        if (m_restart_request) {
            m_restart_request = false;
            m_best_score = INT_MIN;
            m_param->initialize_stat_minmax(m_request_stat_min, m_request_stat_max);
        }
        poll_time_limit();
        if (m_stop_request)
            break;
        for (int i = 0; i < total; i++) {
            scores[i] = population[i].eval(improved && i == 0, nullptr);
            order[i] = i;
        }
        rank_by_score(scores.data(), order.data(), total);

        const int pct = percent_of(m_generation, m_param->m_ga_generation);
        if (pct != static_cast<int>((int64_t(m_generation) * 100 - 100) / m_param->m_ga_generation)) {
            console_printf("[%2d%%]\r", pct);
            console_flush();
        }
        improved = m_best_score < scores[0];
        if (improved) {
            m_best_score = scores[0];
            best = population[order[0]];
            for (int s = 0; s < STAT_NUM; s++)
                m_best_stat[s] = best.m_stat[s] / 100;
            console_printf("[%2d%%] loop = %6d update score = %d\n", pct, m_generation, m_best_score);
            console_flush();
        }
        breed_next_generation(population, order.data(), next.data());
        for (int i = 0; i < total; i++)
            population[i] = next[i];
        m_generation++;
    }
    m_elapsed_ms += static_cast<int>(clock_ms() - start);
    genetic_sort(best, population[0]);
}

void CGAcore::breed_next_generation(const CGAunit* population, const int* order, CGAunit* next)
{
    const CGAparam& p = *m_param;
    int count = 0;
    CGAunit scratch;
    for (int e = 0; e < p.m_ga_unit_elite;) {
        scratch = population[order[e]];
        if (genetic_add_unique(count, next, scratch))
            e++;
    }
    for (int added = 0; added < p.m_ga_unit_twice;) {
        const int first = order[rand_rank()];
        const int second = order[rand_rank()];
        scratch.genom_twice(population[first], population[second]);
        if (genetic_add_unique(count, next, scratch))
            added++;
    }
    for (int added = 0; added < p.m_ga_unit_unif;) {
        const int first = order[rand_rank()];
        const int second = order[rand_rank()];
        scratch.genom_unif(population[first], population[second]);
        if (genetic_add_unique(count, next, scratch))
            added++;
    }
    for (int added = 0; added < p.m_ga_unit_swap;) {
        scratch.genom_swap(population[order[rand_rank()]]);
        if (genetic_add_unique(count, next, scratch))
            added++;
    }
}
