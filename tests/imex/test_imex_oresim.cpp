// Reading oresim build logs.
#include "imex_fixture.h"

namespace {

class OresimRead : public testing::TestWithParam<ReadCase> {};

// Runs the reader without the stat adjustment of an import, so low stats come back as written:
// HACK 3 stays 3 and does not become 0.
TEST_P(OresimRead, ReadsItsLines)
{
    GAimex_oresim imex;
    expect_read_case(imex, GetParam());
}

// In stat index order, STAB to AGI, which is also the order of the words in the final state line.
const Stats FINAL_STATS = {40, 3, 1, 10, 5, 20, 30};

// A band takes the skill line of the last Xien line above it, or 0 if there was none. A level line
// without a stat, as in the rate case, gives no band. In the last case STAB 40 is kept although
// HACK fails, and the stats behind it stay UNSET.
INSTANTIATE_TEST_SUITE_P(
    Lines, OresimRead,
    testing::Values(
        ReadCase{"style without its final kata", "ルシアン/斬り Bonus: 49 / 98 Point: 0\n", {}, 1},
        ReadCase{"physical composite style kept as it is", "ルシアン/物理複合 Bonus: 49 / 98 Point: 0\n", {}, 0},
        ReadCase{"rate", "LV   1       :\nBonus        : 49%\n", {}, UNSET, UNSET, 49},
        ReadCase{"band before any skill line", "LV  10       : STAB 極振り\n", {{10, 10, 0, 0}}},
        ReadCase{"range and one-level lines in the current skill line",
                 "Xien         : 火炎系 STAB/HACK\nLV   2 -  10 : STAB 極振り\nLV  11       : HACK 極振り\n"
                 "Xien         : 剣系 STAB/HACK\nLV 100 - 120 : MR 極振り\n",
                 {{2, 10, 1, 0}, {11, 11, 1, 1}, {100, 120, 9, 4}}},
        ReadCase{"range without the colon ignored", "Xien : 火炎系 STAB/HACK\nLV 11 - 20 HACK 極振り\n", {}},
        ReadCase{"final state", "LV:99 STAB 40 HACK 3 INT 1 DEF 10 MR 5 DEX 20 AGI 30\n", {}, UNSET, 99, UNSET,
                 FINAL_STATS},
        ReadCase{"final state read up to its first mismatch", "LV:99 STAB 40 HACK x INT 1\n", {}, UNSET, 99, UNSET,
                 {40, UNSET, UNSET, UNSET, UNSET, UNSET, UNSET}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
