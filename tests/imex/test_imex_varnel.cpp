// The native build log: the reader's line forms and the result report.
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "imex_fixture.h"

namespace {

// Tests both directions of the native log. The reader cases run lines through a new importer,
// covering older row forms as well as the one the report prints. The report tests export a plan
// and compare the text with numbers from the evaluator or from a recorded trace, so they follow
// the scoring rules instead of fixed stat values. The timing test varies only the search summary.
class VarnelRead : public testing::TestWithParam<ReadCase> {};

TEST_P(VarnelRead, ReadsItsLines)
{
    GAimex_varnel imex;
    expect_read_case(imex, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, VarnelRead,
    testing::Values(
        ReadCase{"style line, hyphen rule skipped", "ルシアン/突き型\n------------\n", {}, 2},
        ReadCase{"level and rate", "Lv     = 120\nRandom = 30%\n", {}, UNSET, 120, 30},
        ReadCase{"final stats as targets, other three-word lines ignored",
                 "STAB   =  40.00\nHACK   =   3.50\nMR     = 12\nPoint  =  12\nS = 9\n",
                 {}, UNSET, UNSET, UNSET, {40, 3, UNSET, UNSET, 12, UNSET, UNSET}},
        ReadCase{"both older row forms",
                 "Lv 2 - Lv 10 | Xien = 火炎系 | Status = STAB\nLv 2 - Lv 10 | 火炎系 / STAB\n",
                 {{2, 10, 1, 0}, {2, 10, 1, 0}}},
        ReadCase{"row form of the report, two- and three-digit levels",
                 "Lv  2 - Lv 10 | 火炎系 STAB |  40   3   1  10   5  20  30  0\n"
                 "Lv100 - Lv120 | 剣系   MR   | 1 2 3 4 5 6 7 8\n",
                 {{2, 10, 1, 0}, {100, 120, 9, 4}}},
        ReadCase{"row of no known form keeps the words of the split", "Lv 7 - HACK\n", {{7, 7, 0, 1}}},
        ReadCase{"header, ranges and time ignored",
                 "              |             |   S   H   I   F   M   X   A  P\n"
                 "HP     =   100-  200 (99.99%の確率で  120-  180) 平均   150\n"
                 "total time 0.000[s] avg time 0.000[ns] score = 5\n",
                 {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return "case" + std::to_string(info.index); });

std::string format(const char* pattern, ...)
{
    // vsnprintf cuts a longer line to fit and still ends it with a zero byte.
    char line[LINE_SIZE];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(line, sizeof line, pattern, args);
    va_end(args);
    return line;
}

// Whole points and unspent points after a level, as the rows print them.
std::string row_numbers(const EvalTrace& trace, int level)
{
    // The trace is indexed by level itself. Stats are held in hundredths, so the integer division
    // turns 4050 into 40, while points are already whole.
    const LevelState& after = trace.after[level];
    const int* s = after.stat;
    return format("%3d %3d %3d %3d %3d %3d %3d %2d\n", s[0] / 100, s[1] / 100, s[2] / 100, s[3] / 100, s[4] / 100,
                  s[5] / 100, s[6] / 100, after.point);
}

const char RULE[] = "------------------------------------------------------------\n";

TEST(VarnelWrite, ReportHasItsExactLines)
{
    const auto param = planned_param(20, 50);
    CGAunit unit;
    fill_levels(unit, 2, 10, 1, 0);   // 火炎系 STAB
    fill_levels(unit, 11, 20, 9, 4);  // 剣系 MR
    GAimex_varnel imex;
    std::string text = export_text(imex, *param, unit);

    const CGAevaluator evaluator(*param);
    // The expected numbers come from evaluating the same genome again; eval leaves the final stats
    // and unspent points in this copy.
    CGAunit again = unit;
    const auto trace = std::make_unique<EvalTrace>();
    const int score = evaluator.eval(again, *trace);
    HmswRange ranges[QUANTITY_NUM];
    // Reads the trace, so it must come after the eval that fills it.
    evaluator.calc_hmsw_distribution(*trace, ranges);
    std::string expected = "ルシアン/斬り型\nLv     = 20\nRandom = 50%\n";
    expected += RULE;
    expected += "              |             |   S   H   I   F   M   X   A  P\n";
    // A row shows the state after the last level of its band, here 10, with one-digit levels
    // padded to two places.
    expected += "Lv  2 - Lv 10 | 火炎系 STAB | " + row_numbers(*trace, 10);
    expected += "Lv 11 - Lv 20 | 剣系   MR   | " + row_numbers(*trace, 20);
    expected += RULE;
    const char* names[] = {"STAB  ", "HACK  ", "INT   ", "DEF   ", "MR    ", "DEX   ", "AGI   "};
    for (int s = 0; s < STAT_NUM; ++s) {
        expected += names[s] + format(" = %6.2f\n", again.m_stat[s] / 100.0);
    }
    expected += RULE;
    expected += format("Point  = %3d\n", again.m_point);
    expected += RULE;
    const char* quantities[] = {"HP    ", "MP    ", "SP    ", "Weight"};
    for (int q = 0; q < QUANTITY_NUM; ++q) {
        const HmswRange& r = ranges[q];
        // The text passes through vsnprintf, so the doubled percent sign prints as one.
        expected += quantities[q] + format(" = %5d-%5d (99.99%%の確率で%5d-%5d) 平均 %5d\n", r.min, r.max, r.prob_min,
                                           r.prob_max, r.mean);
    }
    expected += RULE;
    expected += format("total time 0.000[s] avg time 0.000[ns] score = %d\n", score);
    EXPECT_EQ(text, expected);
    // Guards the test's own data: with a remainder of 50 the final line must show .50, which a
    // whole-number division would lose, while the band row shows only the whole points.
    EXPECT_EQ(again.m_stat[5] % 100, 50) << "DEX, the secondary stat of both lines, prints its hundredths";
}

TEST(VarnelWrite, OneBandRowSpansTheGenomeRange)
{
    const auto param = planned_param(30, 50);
    CGAunit unit;
    fill_levels(unit, 2, 30, 13, 6);  // 打撃系 AGI
    GAimex_varnel imex;
    const auto plan = evaluated_plan(*param, unit);
    const SearchSummary search;
    std::string text = export_text(imex, {*param, *plan, search});
    // The leading line break ties the match to the start of a line.
    EXPECT_NE(text.find("\nLv  2 - Lv 30 | 打撃系 AGI  | " + row_numbers(plan->trace, 30)), std::string::npos) << text;
    // The search begins just past the start of the found row, so the earlier level line of the
    // header does not count as a second row.
    EXPECT_EQ(text.find("\nLv", text.find("Lv  2 - Lv 30") + 1), std::string::npos) << "one row only";
}

TEST(VarnelWrite, TimesPerBuildLevelAndTrial)
{
    const auto param = planned_param(20, 50);
    param->m_ga_generation = 1000;
    param->m_ga_try_time = 2;
    param->m_ga_unit_total = 301;
    SearchSummary search;
    // Equals 1000 generations times 2 tries, a search that ran to its end.
    search.elapsed_ms = 1234;
    search.generations_run = 2000;
    CGAunit unit;
    GAimex_varnel imex;
    std::string text = export_text(imex, *param, unit, search);
    // 1234 ms over 1000 * 2 * 301 builds of 19 levels: 107.886 ns each.
    EXPECT_NE(text.find("\ntotal time 1.234[s] avg time 107.886[ns] score = "), std::string::npos) << text;
    // A search cut short: the time over the generations that ran.
    search.generations_run = 500;
    // 500 * 301 * 19 is 2,859,500 level steps; a quarter of the generations in the same time gives
    // four times the average.
    text = export_text(imex, *param, unit, search);
    EXPECT_NE(text.find("\ntotal time 1.234[s] avg time 431.544[ns] score = "), std::string::npos) << text;
    // With no generations run the divisor would be zero; the average must print as 0.000.
    search = SearchSummary();
    text = export_text(imex, *param, unit, search);
    EXPECT_NE(text.find("\ntotal time 0.000[s] avg time 0.000[ns] score = "), std::string::npos) << text;
}

} // namespace
