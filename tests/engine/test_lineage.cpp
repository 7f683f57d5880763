// Results and traces carried from one generation to the next: an offspring
// equal to a build it was bred from takes that build's results, any other
// one is simulated from a parent's trace or the best build's, and either
// way its score is the one a full evaluation gives, in whatever order the
// offspring of a generation are evaluated.
#include <algorithm>
#include <iterator>
#include <vector>

#include "engine_fixture.h"
#include "random/SFMT.h"

namespace {

bool same_results(const CGAunit& a, const CGAunit& b)
{
    return std::equal(std::begin(a.m_stat), std::end(a.m_stat), std::begin(b.m_stat)) && a.m_hp == b.m_hp
        && a.m_mp == b.m_mp && a.m_point == b.m_point && a.m_score == b.m_score && a.m_evaluated == b.m_evaluated;
}

class LineageTest : public EngineTest {
protected:
    static constexpr int THREADS = 3;  // each with a build of its own
    std::vector<CGAunit> generation[2];
    Lineage lineage;

    // A search of `levels` planned levels and its first generation,
    // evaluated as the generation loop evaluates it.
    void first_generation(int levels)
    {
        small_search(levels + 1, 2);
        init_gen_rand(17);
        rand_bool(true);
        const int total = param.m_ga_unit_total;
        generation[0].assign(total, CGAunit());
        generation[1].assign(total, CGAunit());
        int count = 0;
        core->genetic_init_list(count, generation[0].data(), CGAunit(), false);
        lineage.start(generation[0].data(), total, *evaluator, THREADS);
        for (int i = 0; i < total; i++)
            lineage.evaluate(i, i % THREADS);
    }

    // Offspring of random parents of generation `from` into the other one:
    // an elite copy of build 0, then crossovers and relocations.
    void breed(int from)
    {
        const int total = param.m_ga_unit_total;
        std::vector<CGAunit>& parents = generation[from];
        std::vector<CGAunit>& children = generation[1 - from];
        lineage.begin_breeding(parents.data());
        int count = 0;
        lineage.offer(count, children.data(), parents[0], 0, -1);
        CGAunit scratch;
        while (count < total) {
            const int a = rand_index(total);
            const int b = rand_index(total);
            const int kind = rand_index(3);
            if (kind == 0)
                scratch.genom_twice(param, parents[a], parents[b]);
            else if (kind == 1)
                scratch.genom_unif(param, parents[a], parents[b]);
            else
                scratch.genom_swap(param, parents[a]);
            lineage.offer(count, children.data(), scratch, a, kind == 2 ? -1 : b);
        }
    }
};

} // namespace

// The offspring are evaluated backwards or forwards by turns, and now and
// then the first one becomes the best build the next generations may also
// resume from.
TEST_F(LineageTest, OffspringScoresEqualFullEvaluationsOverManyGenerations)
{
    first_generation(60);
    const int total = param.m_ga_unit_total;
    int current = 0;
    int mismatches = 0;
    for (int g = 1; g <= 40; g++) {
        breed(current);
        current = 1 - current;
        for (int k = 0; k < total; k++) {
            const int i = g % 2 ? k : total - 1 - k;
            CGAunit reference = generation[current][i];
            reference.m_evaluated = false;
            const int expected = evaluator->eval(reference);
            const int score = lineage.evaluate(i, (k + g) % THREADS);
            CGAunit unit = generation[current][i];
            lineage.results_of(i, unit);
            mismatches += score != expected || !same_results(unit, reference);
        }
        if (g % 3 == 0)
            lineage.hold_best(0);
    }
    EXPECT_EQ(mismatches, 0);
}

// An offspring equal to a build of the generation it was bred from takes
// that build's results, a different one is simulated; both are those of
// an evaluation from the start.
TEST_F(LineageTest, OffspringEqualToABuildBredFromTakeItsResults)
{
    first_generation(30);
    CGAunit parent = generation[0][3];
    lineage.results_of(3, parent);
    lineage.begin_breeding(generation[0].data());
    int count = 0;
    CGAunit copy = generation[0][3];
    copy.m_evaluated = false;
    ASSERT_TRUE(lineage.offer(count, generation[1].data(), copy, 3, -1));
    CGAunit moved;
    moved.genom_swap(param, generation[0][3]);
    ASSERT_TRUE(lineage.offer(count, generation[1].data(), moved, 3, -1));
    EXPECT_EQ(lineage.evaluate(1, 2), evaluator->eval(moved));
    EXPECT_EQ(lineage.evaluate(0, 1), parent.m_score);
    CGAunit carried = copy;
    lineage.results_of(0, carried);
    EXPECT_TRUE(same_results(carried, parent));
    CGAunit simulated = moved;
    lineage.results_of(1, simulated);
    EXPECT_TRUE(same_results(simulated, moved));
    CGAunit reference = copy;
    EXPECT_EQ(evaluator->eval(reference), parent.m_score);
}
