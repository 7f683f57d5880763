// Number fields of the logs: %d where the number fits an int, the nearest
// int where it does not, in the pattern scanner and in every reader.
#include <climits>
#include <cstdio>
#include <cstring>

#include "imex_fixture.h"

namespace {

// The patterns of the readers, on lines whose numbers fit: the same fields as
// sscanf stores, the same count where sscanf stores any.
TEST(ScanLog, MatchesSscanfOnTheReadersPatterns)
{
    // Several lines break off early to compare partial results: "LV:99 STAB x HACK 3" stores 99
    // and counts 1, "L99  S+40 H" stores 99 and 40 and counts 2. A blank in a pattern also matches
    // no blank at all, so "LV:99STAB   40\tHACK-3x" gives 99, 40 and -3.
    const struct {
        const char* pattern;
        const char* line;
    } cases[] = {
        {"LV:%d STAB %d HACK %d", "LV:99 STAB 40 HACK 3"},
        {"LV:%d STAB %d HACK %d", "LV:99STAB   40\tHACK-3x"},
        {"LV:%d STAB %d HACK %d", "LV:99 STAB x HACK 3"},
        {"LV:%d STAB %d HACK %d", "LV 99"},
        {"L%d S%d H%d", "L99 S40 H3 I1"},
        {"L%d S%d H%d", "L99  S+40 H"},
        {"Lv%dからランダム%d%%", "Lv2からランダム50%"},
        {"Lv%dからランダム%d%%", "Lv2からランダム 50 %"},
        {"Lv%dからランダム%d%%", "Lv2からランダ"},
        {"\x94\x97\xCD %s %s %s (Lv%d)まで上げ", "\x94\x97\xCD S を値 40 (Lv10)まで上げ"},
        {"\x94\x97\xCD %s %s %s (Lv%d)まで上げ", "\x94\x97\xCD S を値 40 (Lvx)まで上げ"},
        {"\x94\x97\xCD %s %s %s (Lv%d)まで上げ", "\x94\x97\xCD S"},
    };
    for (const auto& c : cases) {
        // "-" and -7 mark fields not stored, so a scanner that writes behind a mismatch is caught
        // by the comparison below.
        char ours_word[3][LINE_SIZE] = {"-", "-", "-"};
        char libc_word[3][LINE_SIZE] = {"-", "-", "-"};
        int ours[3] = {-7, -7, -7};
        int libc[3] = {-7, -7, -7};
        int ours_count = 0;
        int libc_count = 0;
        // The pointers must fit the conversions: patterns with %s have three words and then one
        // number, the others up to three numbers. Where a pattern has just two, the third pointer
        // is left over and its field stays -7.
        if (std::strstr(c.pattern, "%s") != nullptr) {
            ours_count = scan_log(c.line, c.pattern, ours_word[0], ours_word[1], ours_word[2], &ours[0]);
            libc_count = std::sscanf(c.line, c.pattern, libc_word[0], libc_word[1], libc_word[2], &libc[0]);
        } else {
            ours_count = scan_log(c.line, c.pattern, &ours[0], &ours[1], &ours[2]);
            libc_count = std::sscanf(c.line, c.pattern, &libc[0], &libc[1], &libc[2]);
        }
        // sscanf returns EOF, a negative value, when the line ends before the first conversion;
        // scan_log has no such result and returns 0.
        EXPECT_EQ(ours_count, libc_count < 0 ? 0 : libc_count) << c.line;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(ours[k], libc[k]) << c.line << " field " << k;
            EXPECT_STREQ(ours_word[k], libc_word[k]) << c.line << " word " << k;
        }
    }
}

TEST(ScanLog, ClampsNumbersAndCutsWords)
{
    int level = 0;
    int stat = 0;
    // A clamped number counts as stored, so scanning goes on to the next field.
    EXPECT_EQ(scan_log("LV:99999999999 STAB -99999999999", "LV:%d STAB %d", &level, &stat), 2);
    EXPECT_EQ(level, INT_MAX);
    EXPECT_EQ(stat, INT_MIN);
    const std::string long_word(3 * LINE_SIZE, 'w');
    // LINE_SIZE is the room a %s needs in the worst case: LINE_SIZE - 1 characters and the
    // terminator. A smaller buffer could be overrun by a long word.
    char word[LINE_SIZE];
    EXPECT_EQ(scan_log(long_word.c_str(), "%s", word), 1);
    EXPECT_EQ(std::string(word), std::string(LINE_SIZE - 1, 'w'));
}

// Twenty digits: beyond the int range and beyond a 64-bit one.
#define HUGE_DIGITS "99999999999999999999"
// In the order of the final state lines: STAB gets the negative number, HACK the positive one. The
// small values 1 to 5 show that the fields after a clamped one are still read in their places.
const Stats CLAMPED_STATS = {INT_MIN, INT_MAX, 1, 2, 3, 4, 5};

// Numbers beyond the int range in every numeric field of every format.
struct FormatCase {
    // Index into the reader array of ReadAsTheNearestInt, so 0 to 3.
    int format;
    ReadCase read;
};

class HugeNumbers : public testing::TestWithParam<FormatCase> {};

TEST_P(HugeNumbers, ReadAsTheNearestInt)
{
    // The order must be that of the format numbers, as the case picks its reader by index.
    std::unique_ptr<GAimex> imex[] = {std::make_unique<GAimex_varnel>(), std::make_unique<GAimex_oresim>(),
                                      std::make_unique<GAimex_saibunpai>(), std::make_unique<GAimex_talessimu>()};
    expect_read_case(*imex[GetParam().format], GetParam().read);
}

// Settings and bands part ways here: a level, rate or stat is kept as INT_MAX or INT_MIN, because
// the reader does not check its range, while a band or raise ending at INT_MAX is beyond the last
// level and leaves no band. Fields a case omits are expected to stay UNSET.
INSTANTIATE_TEST_SUITE_P(
    AllFormats, HugeNumbers,
    testing::Values(
        FormatCase{0, {"native settings", "Lv     = " HUGE_DIGITS "\nRandom = -" HUGE_DIGITS "%\nDEX    = " HUGE_DIGITS "\n",
                       {}, UNSET, INT_MAX, INT_MIN, {UNSET, UNSET, UNSET, UNSET, UNSET, INT_MAX, UNSET}}},
        FormatCase{0, {"native band beyond the genome dropped", "Lv  2 - Lv " HUGE_DIGITS " | 火炎系 / STAB\n", {}}},
        FormatCase{1, {"oresim final state", "LV:" HUGE_DIGITS " STAB -" HUGE_DIGITS " HACK " HUGE_DIGITS " INT 1 DEF 2 MR 3 DEX 4 AGI 5\n",
                       {}, UNSET, INT_MAX, UNSET, CLAMPED_STATS}},
        FormatCase{1, {"oresim rate and band", "Bonus : " HUGE_DIGITS "%\nLV " HUGE_DIGITS " : STAB\n", {}, UNSET, UNSET, INT_MAX}},
        FormatCase{2, {"saibunpai final state", "L" HUGE_DIGITS ",S-" HUGE_DIGITS ",H" HUGE_DIGITS ",I1,F2,M3,X4,A5,P0,R1/2\n", {},
                       UNSET, INT_MAX, UNSET, CLAMPED_STATS}},
        FormatCase{2, {"saibunpai rate and raise beyond the genome",
                       "[ 系統: 火炎系 /ランダム: " HUGE_DIGITS " % ]\n\x94\x97\xCD S を値 40 (Lv" HUGE_DIGITS ")まで上げ\n", {},
                       UNSET, UNSET, INT_MAX}},
        FormatCase{3, {"talessimu rate and final state",
                       "Lv2からランダム" HUGE_DIGITS "%\nLV " HUGE_DIGITS " STAB -" HUGE_DIGITS " HACK " HUGE_DIGITS " INT 1 DEF 2 MR 3 DEX 4 AGI 5\n",
                       {}, UNSET, INT_MAX, INT_MAX, CLAMPED_STATS}},
        FormatCase{3, {"talessimu raise beyond the genome", "火炎系先行 STAB57(Lv" HUGE_DIGITS ")になるまでSTAB上げ\n", {}}}),
    [](const testing::TestParamInfo<FormatCase>& info) { return "case" + std::to_string(info.index); });

} // namespace
