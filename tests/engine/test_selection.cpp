// The fast equivalents of the population's quadratic steps give the answers
// of the plain algorithms they replace: the linear uniqueness scan, the
// bubble sort of the ranking and a binary search over the ranking table.
#include <algorithm>
#include <climits>
#include <random>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace {

// The ranking as a bubble sort that never exchanges equal scores.
void bubble_rank(std::vector<int>& scores, std::vector<int>& order)
{
    for (size_t n = scores.size() - 1; n >= 1; n--) {
        for (size_t j = 0; j < n; j++) {
            if (scores[j] < scores[j + 1]) {
                std::swap(scores[j], scores[j + 1]);
                std::swap(order[j], order[j + 1]);
            }
        }
    }
}

// The rank whose run of draws in the ranking table holds the draw: the
// first rank whose run ends after it.
int rank_holding(const ValidParam& p, int draw)
{
    return int(std::upper_bound(p.m_rank_table.begin(), p.m_rank_table.end(), draw) - p.m_rank_table.begin());
}

} // namespace

TEST(Ranking, SortEqualsTheBubbleSortOnManyTies)
{
    std::mt19937 gen(4);
    for (int total : {1, 2, 7, 301, 1000}) {
        for (int spread : {1, 3, 50, 1 << 30}) {
            std::uniform_int_distribution<int> score(-spread, spread);
            std::vector<int> scores(total), order(total);
            for (int i = 0; i < total; i++) {
                scores[i] = score(gen);
                order[i] = (i * 7919) % total;  // any permutation rides along
            }
            std::vector<int> expected_scores = scores, expected_order = order;
            bubble_rank(expected_scores, expected_order);
            ScoreRanking().rank(scores.data(), order.data(), total);
            EXPECT_EQ(scores, expected_scores) << total << " " << spread;
            EXPECT_EQ(order, expected_order) << total << " " << spread;
        }
    }
}

TEST(Ranking, ExtremeScoresKeepTheirPlaces)
{
    int scores[] = {INT_MIN, INT_MAX, 0, -1, INT_MAX, INT_MIN};
    int order[] = {0, 1, 2, 3, 4, 5};
    ScoreRanking().rank(scores, order, 6);
    const int expected_scores[] = {INT_MAX, INT_MAX, 0, -1, INT_MIN, INT_MIN};
    const int expected_order[] = {1, 4, 2, 3, 0, 5};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(scores[i], expected_scores[i]);
        EXPECT_EQ(order[i], expected_order[i]);
    }
}

// Every draw into the ranking table, for small and large populations and
// the extreme ranking strengths.
TEST_F(EngineTest, RankLookupMapsEveryDrawToTheTablesRank)
{
    const int counts[][4] = {{1, 0, 0, 0}, {0, 2, 1, 1}, {1, 100, 100, 100}, {0, 400, 400, 399}, {1, 37, 0, 5}};
    for (const auto& c : counts) {
        for (int strength : {0, 1, 50, 99, 100}) {
            param.m_ga_unit_elite = c[0];
            param.m_ga_unit_twice = c[1];
            param.m_ga_unit_unif = c[2];
            param.m_ga_unit_swap = c[3];
            param.m_ga_rank_param = strength;
            validate();
            RankLookup lookup;
            lookup.build(param.m_rank_table.data(), param.m_ga_unit_total);
            int wrong = 0;
            for (int draw = 0; draw < param.m_rank_size; draw++)
                wrong += lookup.rank_of(draw) != rank_holding(param, draw);
            EXPECT_EQ(wrong, 0) << "total " << param.m_ga_unit_total << " strength " << strength;
        }
    }
}

// Offers builds with many duplicates to the linear scan and to the index;
// both must accept the same builds and list them in the same order: over
// all genome words, some builds differing only outside the genome range,
// and over the planned words, which is where builds without such words
// differ.
TEST_F(EngineTest, GenomeIndexAnswersAsTheLinearScan)
{
    small_search(10, 2);
    for (bool outside : {true, false}) {
        std::mt19937 gen(9);
        std::vector<CGAunit> offers(2000);
        for (CGAunit& u : offers) {
            for (int level = 2; level <= 10; level++)
                u.m_genom[level] = make_element(int(gen() % 2), int(gen() % 2));
            if (outside && gen() % 4 == 0)
                u.m_genom[gen() % 2 ? 0 : 200] = 1;
        }
        const GenomeSpan span = GenomeSpan::of(param, offers.data(), int(offers.size()));
        EXPECT_EQ(span.first, outside ? 0 : 2);
        EXPECT_EQ(span.end, outside ? LEVEL_NUM : 11);
        const int capacity = 600;
        std::vector<CGAunit> scanned(capacity), indexed(capacity);
        int scanned_count = 0, indexed_count = 0;
        GenomeIndex index;
        index.reset(capacity, span);
        for (const CGAunit& u : offers) {
            if (scanned_count == capacity)
                break;
            const bool by_scan = core->genetic_add_unique(scanned_count, scanned.data(), u);
            EXPECT_EQ(index.add_unique(indexed_count, indexed.data(), u), by_scan);
        }
        ASSERT_EQ(indexed_count, scanned_count);
        EXPECT_GT(scanned_count, 100);
        for (int i = 0; i < scanned_count; i++)
            EXPECT_TRUE(indexed[i] == scanned[i]) << i;
    }
}

// One word outside the planned levels, before or after them, in one build
// makes every word count.
TEST_F(EngineTest, GenomeSpanIsAllWordsOnceABuildHasWordsOutsideThePlan)
{
    small_search(10, 2);
    for (int word : {0, 1, 11, 255}) {
        std::vector<CGAunit> builds(3);
        builds[2].m_genom[word] = 7;
        EXPECT_EQ(GenomeSpan::of(param, builds.data(), 2).first, 2) << word;
        const GenomeSpan span = GenomeSpan::of(param, builds.data(), 3);
        EXPECT_EQ(span.first, 0) << word;
        EXPECT_EQ(span.end, LEVEL_NUM) << word;
    }
}

// A list filled before the index was made is indexed first: its builds are
// refused again, anything new is appended after them.
TEST_F(EngineTest, GenomeIndexKnowsTheBuildsAlreadyListed)
{
    std::vector<CGAunit> list(4);
    list[0].m_genom[5] = 1;
    list[1].m_genom[5] = 2;
    int count = 2;
    GenomeIndex index;
    index.reset(4);
    index.index_all(list.data(), count);
    CGAunit again;
    again.m_genom[5] = 2;
    EXPECT_FALSE(index.add_unique(count, list.data(), again));
    CGAunit fresh;
    fresh.m_genom[6] = 2;
    EXPECT_TRUE(index.add_unique(count, list.data(), fresh));
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(list[2] == fresh);
}
