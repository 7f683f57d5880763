// Reading saibunpai build logs.
#include "imex_fixture.h"

namespace {

// Feeds small saibunpai logs to a fresh reader and compares what it took from them with the bands,
// style, level, rate and stats each case expects. The parameterised test runs the table of cases,
// while a second test repeats the key lines as raw bytes.
class SaibunpaiRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SaibunpaiRead, ReadsItsLines)
{
    GAimex_saibunpai imex;
    expect_read_case(imex, GetParam());
}

// These are the bytes of 能力 without its 0x5C. A macro lets the literal join its neighbours.
#define RAISE "\x94\x97\xCD"

// A band starts one level after the last: after 2 to 10, Lv10 and Lv8 are dropped and Lv12 gives
// 11 to 12. Without a section line the second index stays 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, SaibunpaiRead,
    testing::Values(
        ReadCase{"style", "[ ルシアン / 斬り型 ]\n", {}, 1},
        ReadCase{"section and raise lines tile from level 2",
                 "[ 系統: 火炎系 /ランダム: 50 % ](Lv1->2)\n" RAISE " S を値 40 (Lv10)まで上げ\n" RAISE
                 " H を値 5 (Lv20)まで上げ\n",
                 {{2, 10, 1, 0}, {11, 20, 1, 1}}, UNSET, UNSET, 50},
        ReadCase{"raise lines not above the last band dropped",
                 RAISE " MR を値 4 (Lv10)まで上げ\n" RAISE " X を値 4 (Lv10)まで上げ\n" RAISE
                 " X を値 4 (Lv8)まで上げ\n" RAISE " A を値 4 (Lv12)まで上げ\n",
                 {{2, 10, 0, 4}, {11, 12, 0, 6}}},
        ReadCase{"final state with commas", "L99,S40,H3,I1,F10,M5,X20,A30,P0,R49/98\n", {}, UNSET, 99, UNSET,
                 {40, 3, 1, 10, 5, 20, 30}},
        ReadCase{"the four bytes of 能力 are no raise word", "\x94\x5C\x97\xCD S を値 40 (Lv10)まで上げ\n", {}},
        ReadCase{"raise line without a level dropped",
                 RAISE " S を値 40 まで上げ\n" RAISE " H を値 5 (Lv20)まで上げ\n", {{2, 20, 0, 1}}},
        ReadCase{"lines of other word counts ignored",
                 "[ ルシアン ]\n" RAISE " S(Lv10)まで上げ\n", {}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return "case" + std::to_string(info.index); });

// The section and raise lines as bytes: 系統: is 0x8C 0x6E 0x93 0x9D 0x3A.
TEST(SaibunpaiBytes, SectionAndRaiseLineInShiftJisBytes)
{
    GAimex_saibunpai imex;
    expect_read_case(imex, {"bytes",
                            "[ \x8C\x6E\x93\x9D: \x89\xCE\x89\x8A\x8C\x6E /\x83\x89\x83\x93\x83\x5F\x83\x80: 50 % ]\n"
                            "\x94\x97\xCD S x 1 (Lv10)\n",
                            {{2, 10, 1, 0}}, UNSET, UNSET, 50});
}

} // namespace
