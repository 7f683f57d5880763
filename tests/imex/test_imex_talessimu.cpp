// Reading talessimu build logs.
#include "imex_fixture.h"

namespace {

// Checks which parts of a talessimu log reach the import result. Each case gives its text to a new
// reader, so no level or band carries over from another case. A separate test spells the style
// line in bytes, independent of how the source is encoded.
class TalessimuRead : public testing::TestWithParam<ReadCase> {};

TEST_P(TalessimuRead, ReadsItsLines)
{
    GAimex_talessimu imex;
    expect_read_case(imex, GetParam());
}

// The reader keeps the last level it parsed, and HACKがLv12 does not change it. After a sentence
// with Lv10 the band therefore ends at 10; with no level parsed before, the expected band is 2 to
// 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, TalessimuRead,
    testing::Values(
        ReadCase{"style with the full-width slash", "ルシアン／斬り型\n", {}, 1},
        ReadCase{"rate", "Lv2からランダム50%\n", {}, UNSET, UNSET, 50},
        ReadCase{"raise sentences tile from level 2",
                 "火炎系先行 STAB57(Lv10)になるまでSTAB上げ\n火炎系先行 HACK20(Lv20)になるまでHACK上げ\n",
                 {{2, 10, 1, 0}, {11, 20, 1, 1}}},
        ReadCase{"sentence without a stat adds no band but sets the level",
                 "火炎系先行 STAB57(Lv10)になるまで上げ\n剣系先行 HACKがLv12になるまでHACK上げ\n",
                 {{2, 10, 9, 1}}},
        ReadCase{"a level after がLv is kept from before",
                 "火炎系先行 STAB57(Lv10)になるまでSTAB上げ\n剣系先行 HACKがLv15になるまでHACK上げ\n",
                 {{2, 10, 1, 0}}},
        ReadCase{"final state", "LV 99 STAB 40 HACK 3 INT 1 DEF 10 MR 5 DEX 20 AGI 30\n", {}, UNSET, 99, UNSET,
                 {40, 3, 1, 10, 5, 20, 30}},
        ReadCase{"sentences that cannot be taken apart change nothing",
                 "火炎系先行 STAB57(Lv10)STAB上げ\n火炎系先行 上げSTAB(Lv30)になるまでSTAB\n"
                 "剣系先行 HACKがLv12になるまでHACK上げ\n",
                 {{2, 0, 9, 1}}},
        ReadCase{"other lines ignored", "ルシアン斬り型\n残りPoint 12\nXV 99 STAB 40 HACK 3\n", {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return "case" + std::to_string(info.index); });

// The full-width slash is the two bytes 0x81 0x5E, whatever the source says.
TEST(TalessimuBytes, StyleLineInShiftJisBytes)
{
    GAimex_talessimu imex;
    expect_read_case(imex, {"bytes", "\x83\x8B\x83\x56\x83\x41\x83\x93\x81\x5E\x8E\x61\x82\xE8\x8C\x5E\n", {}, 1});
}

} // namespace
