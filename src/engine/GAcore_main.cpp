// One trial of the genetic algorithm: the generation loop.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/GAcore.h"
#include "engine/SearchClock.h"
#include "random/SFMT.h"

namespace {

int percent_of(int generation, int generations)
{
    return static_cast<int>(int64_t(generation) * 100 / generations);
}

// The offspring a batch of tasks evaluates: task g is the lineage's group
// g.  On a line of its own, which the search's thread does not change.
struct alignas(64) OffspringBatch {
    const Lineage* lineage;
    int* scores;
};

void evaluate_offspring(void* context, int index, int thread)
{
    const OffspringBatch& batch = *static_cast<const OffspringBatch*>(context);
    batch.lineage->evaluate_group(index, thread, batch.scores);
}

static_assert(Lineage::ONE_THREAD_GROUP_MAX <= STOP_CHECK_INTERVAL, "a stop is looked at between groups");

// The groups of a generation with `count` offspring bred so far.
int groups_of(int count, int group)
{
    return (count + group - 1) / group;
}

} // namespace

// Each generation is evaluated while it is bred: its offspring are handed
// to the worker threads as they are offered, and the search's own thread
// joins in once it has bred them all.  What is reported, and when the
// search stops, is decided on this thread alone, in the order of a search
// on one thread.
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
    m_ranks.build(m_param->m_rank_table.data(), total);
    m_span = GenomeSpan::of(*m_param, population, total);
    m_lineage.start(population, total, *m_eval, m_workers.threads(), m_span);
    // The generations alternate between the caller's array and this one.
    CGAunit* current = population;
    CGAunit* following = next.data();
    OffspringBatch batch{&m_lineage, scores.data()};
    m_workers.begin(evaluate_offspring, &batch);

    m_best_score = INT_MIN;
    const int64_t start = search_clock_ms();
    m_generation = 0;
    while (m_generation < m_param->m_ga_generation) {
        if (stop_requested() || !evaluate_generation(total))
            break;
        m_generations_run++;
        for (int i = 0; i < total; i++)
            order[size_t(i)] = i;
        m_ranking.rank(scores.data(), order.data(), total);

        const int pct = percent_of(m_generation, m_param->m_ga_generation);
        const bool pct_changed =
            pct != static_cast<int>((int64_t(m_generation) * 100 - 100) / m_param->m_ga_generation);
        const bool improved = m_best_score < scores[0];
        if (improved) {
            m_best_score = scores[0];
            best = current[order[0]];
            m_lineage.results_of(order[0], best);
            m_lineage.hold_best(order[0]);
        }
        m_monitor->generation_ranked(GenerationReport{m_try_index, m_param->m_ga_try_time, m_generation,
                                                      m_param->m_ga_generation, pct, pct_changed, improved,
                                                      m_best_score});
        m_lineage.begin_breeding(current);
        m_workers.begin(evaluate_offspring, &batch);
        if (!breed_next_generation(current, order.data(), following))
            break;
        std::swap(current, following);
        m_generation++;
    }
    m_workers.cancel();
    m_elapsed_ms += static_cast<int>(search_clock_ms() - start);
    if (current != population)
        std::copy(current, current + total, population);
    genetic_sort(best, population[0]);
}

// A rank drawn with the weights of the ranking table, through the lookup
// built for this trial.
int CGAcore::draw_rank()
{
    return m_ranks.draw();
}

// The scores of the generation whose evaluation is under way, in
// population order; false when a stop was asked for before all were
// known.  A stop is looked at once per STOP_CHECK_INTERVAL offspring taken.
bool CGAcore::evaluate_generation(int total)
{
    const int group = m_lineage.group_size();
    const int groups = groups_of(total, group);
    for (int taken = STOP_CHECK_INTERVAL - 1; taken < total; taken += STOP_CHECK_INTERVAL) {
        m_workers.take_until(groups, groups_of(taken, group));
        if (stop_requested())
            return false;
    }
    m_workers.finish(groups);
    return true;
}

// Offspring are bred until each kind has its number of unique ones.  A
// child equal to one already bred is drawn again; when the plans the
// settings allow are nearly all in the population, that can go on without
// end, so a long run of draws that bring nothing new ends the search
// (StopReason::stalled), as does a stop asked for meanwhile.  False then: the
// next generation is incomplete.
bool CGAcore::breed_next_generation(const CGAunit* population, const int* order, CGAunit* next)
{
    const ValidParam& p = *m_param;
    Breeding breeding;
    breeding.stall_limit = int64_t(STALL_DRAWS_PER_UNIT) * p.m_ga_unit_total;
    int& count = breeding.count;
    // Where a child is made: the next free place of the generation itself,
    // when the builds hold no words outside the planned ones; else a build
    // of its own whose other words stay as the last copy left them.
    CGAunit scratch;
    const bool in_place = !m_span.all_words();
    auto child = [&]() -> CGAunit& { return in_place ? next[count] : scratch; };
    for (int e = 0; e < p.m_ga_unit_elite;) {
        copy_genome(population[order[e]], child(), m_span);
        if (m_lineage.offer(count, next, child(), order[e], -1))
            e++;
    }
    auto two_point = [&] {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        child().genom_twice(p, population[first], population[second]);
        return m_lineage.offer(count, next, child(), first, second);
    };
    auto uniform = [&] {
        const int first = order[draw_rank()];
        const int second = order[draw_rank()];
        child().genom_unif(p, population[first], population[second]);
        return m_lineage.offer(count, next, child(), first, second);
    };
    auto relocation = [&] {
        const int parent = order[draw_rank()];
        copy_genome(population[parent], child(), m_span);
        child().genom_relocate(p);
        return m_lineage.offer(count, next, child(), parent, -1);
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
            if (breeding.count % m_lineage.group_size() == 0)
                m_workers.publish(breeding.count / m_lineage.group_size());
        } else if (++breeding.failed >= breeding.stall_limit) {
            request_stop(StopReason::stalled);
            return false;
        }
    }
    return true;
}

// The highest stored score of the first `count` builds of a population
// (every build in it has been evaluated); the lower index wins a tie.
int CGAcore::best_index(CGAunit* population, int count)
{
    int best = 0;
    for (int i = 1; i < count; i++) {
        if (m_eval->eval(population[i]) > m_eval->eval(population[best]))
            best = i;
    }
    return best;
}
