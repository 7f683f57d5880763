// Where a stop found a search, as the line that says so tells it: the
// trial of one search, the islands one by one (runs of those done or not
// begun together), or the last trial after the islands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/StopPlace.h"
#include "support/adjustable_record.h"

namespace {

using State = IslandAtStop::State;

IslandAtStop island(State state, int trial = 0, int generation = 0)
{
    IslandAtStop at;
    at.state = state;
    at.trial = trial;
    at.generation = generation;
    return at;
}

} // namespace

TEST(StopPlace, NamesTheTrialTheIslandsOrTheLastTrial)
{
    struct Case {
        int islands;
        int trials;
        std::vector<IslandAtStop> at_stop;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1, 3, {}, "試行 2/3, 120世代を終えたところ"},
        {4, 1, {}, "島 4 つの後の最後の試行, 120世代を終えたところ"},
        {4, 2,
         {island(State::searching, 1, 37), island(State::searching, 0, 5), island(State::waiting),
          island(State::waiting)},
         "島 4 つの探索中: 島1 試行 2/2, 37世代; 島2 試行 1/2, 5世代; 島3～4 開始前"},
        {5, 1,
         {island(State::finished), island(State::finished), island(State::searching, 0, 900), island(State::finished),
          island(State::waiting)},
         "島 5 つの探索中: 島1～2 終了; 島3 試行 1/1, 900世代; 島4 終了; 島5 開始前"},
    };
    for (const Case& c : cases) {
        AdjustableRecord param;
        param.m_ga_islands = c.islands;
        param.m_ga_try_time = c.trials;
        SearchSummary search;
        search.stop_reason = StopReason::interrupt;
        search.stop_trial = 1;
        search.stop_generation = 120;
        search.islands_at_stop = c.at_stop;
        EXPECT_EQ(stop_place(search, param), c.text) << c.islands;
    }
}
