// The annealing of the deep polish (opt_polish_deep): random changes of
// the plan, each kept when it raises the score, or when it lowers it by a
// loss that the temperature reached lets pass by chance; the temperature
// cools step by step, and the best plan met is the result.  A plan that
// climbs cannot leave, since reordering what the stats are raised by needs
// many levels changed at once, each change a loss on its own; the annealing
// crosses such losses while it is warm.  Every draw comes from the thread's
// stream (the run's, or an island's own), in a fixed order, and the
// arithmetic is integer, so that the plan depends on the seed alone.
#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/Annealing.h"
#include "engine/GAcore.h"
#include "random/SFMT.h"

namespace {

// Whether a loss of `loss` points (> 0) is kept at `temperature`.
bool keeps_loss(int64_t loss, int64_t temperature)
{
    const uint32_t chance = anneal_keep_chance(loss, temperature);
    return chance > 0 && rand_fraction24() < chance;
}

// The anneal's steps for each offspring its trial's generations breed.
constexpr int64_t ANNEAL_STEPS_PER_OFFSPRING = 4;

// The anneal's progress is reported once per this many steps.
constexpr int64_t ANNEAL_REPORT_STEPS = 4 * STOP_CHECK_INTERVAL;

// The longest run of levels a change sets to one stat or (half the time)
// one line, and the longest block of stats it moves; the other half of the
// runs of lines reach up to a third of the plan, since a plan that changes
// its lines changes them over many levels.
constexpr int RUN_MAX = 8;
constexpr int BLOCK_MAX = 10;
constexpr int LONG_RUN_SHARE = 3;

int allowed_stat(const ValidParam& p)
{
    return element_stat_of(CGAunit::element_stat(p));
}

// Levels first..last of `genom` with the stats of `from`, in order, the
// lines as they are.
void set_stats(uint32_t* genom, int first, int last, const int* from)
{
    for (int level = first; level <= last; level++)
        genom[level] = make_element(element_xien_of(genom[level]), from[level - first]);
}

// Levels of a run: up to `longest` from a random level, within the plan.
void draw_run(const ValidParam& p, int longest, int& lo, int& hi)
{
    lo = p.m_genom_first + rand_index(p.m_genom_last - p.m_genom_first + 1);
    hi = std::min(p.m_genom_last, lo + rand_index(longest));
}

// A block of stats moved to another place, those between shifting to
// make room.
void move_block(const ValidParam& p, uint32_t* genom, int& lo, int& hi)
{
    const int first = p.m_genom_first;
    const int levels = p.m_genom_last - first + 1;
    const int length = 1 + rand_index(std::min(BLOCK_MAX, levels));
    const int from = first + rand_index(levels - length + 1);
    const int to = first + rand_index(levels - length + 1);
    lo = std::min(from, to);
    hi = std::max(from, to) + length - 1;
    int stats[LEVEL_NUM];
    for (int k = 0; k < length; k++)
        stats[to - lo + k] = element_stat_of(genom[from + k]);
    int at = 0;
    for (int level = lo; level <= hi; level++) {
        if (level >= from && level < from + length)
            continue;
        if (at == to - lo)
            at += length;
        stats[at++] = element_stat_of(genom[level]);
    }
    set_stats(genom, lo, hi, stats);
}

// One random change of the plan, made in `genom`; [lo, hi] are the levels
// it may have changed.  Five kinds, equally often: one level set to
// another stat (now and then another line too); a run of levels set to one
// stat; a run set to one line; the stats of two levels exchanged; a block
// of stats moved.  The lines stay where the stats move, so that only the
// order of the raises changes.
void draw_change(const ValidParam& p, uint32_t* genom, int& lo, int& hi)
{
    const int levels = p.m_genom_last - p.m_genom_first + 1;
    switch (rand_index(5)) {
    case 0: {
        lo = hi = p.m_genom_first + rand_index(levels);
        const int x = rand_index(4) == 0 ? CGAunit::element_xien(p) : element_xien_of(genom[lo]);
        genom[lo] = make_element(x, allowed_stat(p));
        return;
    }
    case 1: {
        draw_run(p, RUN_MAX, lo, hi);
        const int s = allowed_stat(p);
        for (int level = lo; level <= hi; level++)
            genom[level] = make_element(element_xien_of(genom[level]), s);
        return;
    }
    case 2: {
        draw_run(p, rand_index(2) == 0 ? RUN_MAX : std::max(RUN_MAX, levels / LONG_RUN_SHARE), lo, hi);
        const int x = CGAunit::element_xien(p);
        for (int level = lo; level <= hi; level++)
            genom[level] = make_element(x, element_stat_of(genom[level]));
        return;
    }
    case 3: {
        const int i = p.m_genom_first + rand_index(levels);
        const int j = p.m_genom_first + rand_index(levels);
        lo = std::min(i, j);
        hi = std::max(i, j);
        const int s_lo = element_stat_of(genom[lo]);
        genom[lo] = make_element(element_xien_of(genom[lo]), element_stat_of(genom[hi]));
        genom[hi] = make_element(element_xien_of(genom[hi]), s_lo);
        return;
    }
    default:
        move_block(p, genom, lo, hi);
        return;
    }
}

} // namespace

// The anneal's steps, so that ga_generation sets the length of both the
// generations and the anneal.  The anneal then takes about five times as
// long as the generations on one thread (they evaluate their offspring in
// groups, the anneal one change at a time from its trace).  At the same
// wall time, four steps per offspring gave better plans than one or two
// on every kind of settings of bench/quality.py, and eight gave no
// clearly better ones than four.
int64_t CGAcore::anneal_steps() const
{
    const ValidParam& p = *m_param;
    return int64_t(p.m_ga_generation) * (p.m_ga_unit_twice + p.m_ga_unit_unif + p.m_ga_unit_swap) *
           ANNEAL_STEPS_PER_OFFSPRING;
}

// `current`, whose trace is `trace`, ends as the best plan met; true when
// it is better than it was.  A stop is looked at once per
// STOP_CHECK_INTERVAL steps and ends the anneal at the best plan so far.
bool CGAcore::anneal(CGAunit& current, EvalTrace& trace)
{
    const int64_t steps = anneal_steps();
    const int64_t per_stage = std::max<int64_t>(1, steps / ANNEAL_STAGES);
    int stage = 0;
    const int start_score = current.m_score;
    auto best = std::make_unique<CGAunit>(current);
    auto tried = std::make_unique<CGAunit>(current);
    int64_t temperature = anneal_temperature(0);
    int64_t step = 0;
    for (; step < steps; step++) {
        if (step % STOP_CHECK_INTERVAL == 0) {
            if (stop_requested())
                break;
            if (step % ANNEAL_REPORT_STEPS == 0)
                m_monitor->annealing(step, steps, best->m_score);
        }
        if (step > 0 && step % per_stage == 0 && stage + 1 < ANNEAL_STAGES)
            temperature = anneal_temperature(++stage);
        int lo = 0;
        int hi = 0;
        draw_change(*m_param, tried->m_genom, lo, hi);
        tried->m_evaluated = false;
        const int score = m_eval->eval_from(*tried, trace);
        if (score >= current.m_score || keeps_loss(int64_t(current.m_score) - score, temperature)) {
            current = *tried;
            m_eval->eval_retrace(current, trace);
            if (current.m_score > best->m_score) {
                *best = current;
                m_best_score = best->m_score;
            }
        } else {
            std::copy(current.m_genom + lo, current.m_genom + hi + 1, tried->m_genom + lo);
        }
    }
    m_monitor->annealing(step, steps, best->m_score);
    current = *best;
    m_eval->eval(current, trace);
    return current.m_score > start_score;
}
