// The deep polish (opt_polish_deep): it ends on a plan that none of its
// moves, nor an exchange, raises; on the same plan whatever the threads; and
// a stop ends it with the best plan so far.
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

// Whether any deep move raises the score of `plan`: every level of a line,
// or one band, set to another allowed line; one to six levels set to one
// allowed choice.  Tried on copies, each evaluated from scratch.
bool some_move_raises(const CGAevaluator& evaluator, const CGAunit& plan)
{
    const ValidParam& p = evaluator.param();
    const int score = plan.m_score;
    auto raises = [&](CGAunit trial) {
        trial.m_evaluated = false;
        return evaluator.eval(trial) > score;
    };
    for (int y = 0; y < XIEN_NUM; y++)
        for (int x = 0; x < XIEN_NUM; x++) {
            if (!(p.m_xien_mask >> x & 1u))
                continue;
            CGAunit all = plan;
            for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
                if (element_xien_of(all.m_genom[level]) == y)
                    all.m_genom[level] = make_element(x, element_stat_of(all.m_genom[level]));
            if (raises(all))
                return true;
        }
    int count = 0, first[BAND_MAX], last[BAND_MAX];
    uint32_t element[BAND_MAX];
    plan.genomband_export(p, count, first, last, element);
    for (int i = 0; i < count; i++)
        for (int x = 0; x < XIEN_NUM; x++) {
            CGAunit band = plan;
            for (int level = first[i]; level <= last[i] && (p.m_xien_mask >> x & 1u); level++)
                band.m_genom[level] = make_element(x, element_stat_of(element[i]));
            if (raises(band))
                return true;
        }
    for (int level = p.m_genom_first; level <= p.m_genom_last; level++)
        for (int length = 1; length <= 6 && level + length - 1 <= p.m_genom_last; length++)
            for (int x = 0; x < XIEN_NUM; x++)
                for (int s = 0; s < STAT_NUM; s++) {
                    if (!(p.m_xien_mask >> x & 1u) || !(p.m_stat_mask >> s & 1u))
                        continue;
                    CGAunit run = plan;
                    for (int k = 0; k < length; k++)
                        run.m_genom[level + k] = make_element(x, s);
                    if (raises(run))
                        return true;
                }
    return false;
}

bool some_exchange_raises(const CGAevaluator& evaluator, const CGAunit& plan)
{
    const ValidParam& p = evaluator.param();
    for (int i = p.m_genom_first; i < p.m_genom_last; i++)
        for (int j = i + 1; j <= p.m_genom_last; j++) {
            CGAunit trial = plan;
            trial.genom_modify_swap_element(i, j);
            if (evaluator.eval(trial) > plan.m_score)
                return true;
        }
    return false;
}

} // namespace

class DeepPolishTest : public EngineTest {
protected:
    // A search of a mage to `level` who wants INT, short enough that the
    // polish has much to do.
    void mage(int level, int threads)
    {
        param.initialize();
        param.m_chara = 8;
        param.m_style = 24;
        param.m_stat_min[2] = level / 2;
        param.m_opt_polish_deep = true;
        param.m_ga_threads = threads;
        small_search(level, 30);
    }
};

TEST_F(DeepPolishTest, EndsWhereNoMoveNorExchangeRaisesTheScore)
{
    mage(40, 1);
    CGAunit input, deep;
    core->genetic_entrypoint(input, deep, false);
    EXPECT_FALSE(some_move_raises(*evaluator, deep));
    EXPECT_FALSE(some_exchange_raises(*evaluator, deep));

    param.m_opt_polish_deep = false;
    validate();
    CGAunit plain;
    core->genetic_entrypoint(input, plain, false);
    EXPECT_GT(deep.m_score, plain.m_score);
    EXPECT_TRUE(some_move_raises(*evaluator, plain));
}

TEST_F(DeepPolishTest, EveryThreadCountGivesTheSamePlan)
{
    std::vector<std::vector<uint32_t>> genomes;
    for (int threads : {1, 2, 4, 8}) {
        mage(60, threads);
        CGAunit input, result;
        core->genetic_entrypoint(input, result, false);
        genomes.emplace_back(result.m_genom, result.m_genom + LEVEL_NUM);
    }
    for (size_t k = 1; k < genomes.size(); k++)
        EXPECT_EQ(genomes[k], genomes[0]) << k;
}

// A stop during the deep polish ends it at once with the best plan so far,
// which is never worse than what the polish was given.
TEST_F(DeepPolishTest, StopEndsItWithTheBestPlanSoFar)
{
    mage(45, 0);
    init_gen_rand(5);
    CGAunit start;
    start.genom_init(param);
    evaluator->eval(start);
    CGAunit full;
    core->genetic_sort(start, full);
    const int checks = monitor.checks;
    for (int stop_after : {checks / 2, checks - 3}) {
        monitor = RecordingMonitor();
        monitor.stop_at_check = stop_after;
        core.emplace(*evaluator, monitor);
        CGAunit stopped;
        core->genetic_sort(start, stopped);
        EXPECT_EQ(monitor.checks, stop_after) << stop_after;
        EXPECT_GE(stopped.m_score, start.m_score);
        EXPECT_LE(stopped.m_score, full.m_score);
        CGAunit again = stopped;
        again.m_evaluated = false;
        EXPECT_EQ(evaluator->eval(again), stopped.m_score);
    }
}
