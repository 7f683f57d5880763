/*
 * Checks the rules' name lookups and growth, skill and style tables through one shared CTWparam.
 * The lookup tests turn names into indexes and indexes back into names, and the table tests then
 * lean on that round trip to tie each row to its character and skill line. Beside the sweeps over
 * whole tables stand spot values, which catch a change that leaves the tables consistent with one
 * another. The tests only read the shared instance, so they can run in any order.
 */
#include "rules/TWparam.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <utility>

namespace {

// One shared instance of the rules' lookup arrays.
const CTWparam& param()
{
    // Built on the first call and kept until the process ends, so the arrays are filled once, and
    // names returned as plain pointers can be held in the case tables below.
    static const auto instance = std::make_unique<CTWparam>();
    return *instance;
}

struct NameCase {
    const char* name;
    int index;
};

// The result does not say which name space matched: "M", "MR" and ジョシュア all give 4. A caller has
// to know what kind of name it passed.
TEST(Str2idx, FindsEveryNameSpaceAndAlias)
{
    const NameCase cases[] = {
        {"S", 0}, {"H", 1}, {"I", 2}, {"F", 3}, {"M", 4}, {"X", 5}, {"A", 6},
        {"STAB", 0}, {"MR", 4}, {"DEF", 3}, {"DEX", 5}, {"AGI", 6},
        {"クロエ", 11}, {"ジョシュア", 4}, {"ヨシュア", 4},
        {"無属性", 0}, {"剣系", 9}, {"反撃系", 25}, {"気孔系", 24},
        {"イサック/気功型", 19}, {"クロエ/雷術型", 35}, {"ルシアン/突き型", 2},
        {"ジョシュア/放出型", 14}, {"ヨシュア/放出型", 14},
        {"ヨシュア/強化型", 12}, {"ヨシュア/変化型", 13},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(param().str2idx(c.name), c.index) << c.name;
    }
}

// A miss gives 0, which is also the index of STAB, 無属性 and ルシアン, so 0 alone does not prove that a
// name was found. Matching is exact: a lower-case letter, a trailing space, a doubled or missing
// last character, or a style put under another character all miss.
TEST(Str2idx, MissesGiveZero)
{
    const char* misses[] = {
        "D", "s", "a", "",                   // one byte: abbreviations only, case-sensitive
        "気功系", "ルシアン/強化型",          // near miss, style of another character
        "剣", "剣系系", "クロエ ", "ヨシュア/放出", "dex", "ヨシュア/物理複合",
    };
    for (const char* name : misses) {
        EXPECT_EQ(param().str2idx(name), 0) << name;
    }
}

// Each exact lookup finds its own name space only (the alias included) and
// tells a miss by -1, where str2idx would give 0.
TEST(NameLookups, OneNameSpaceEachAndMissesAreMinusOne)
{
    // Holding the lookup function in each case lets one name be tried against several name spaces:
    // "STAB" is 0 as a stat and -1 as a skill line.
    const struct {
        int (*find)(const char*);
        const char* name;
        int index;
    } cases[] = {
        {stat_name_index, "STAB", 0},        {stat_name_index, "AGI", 6},
        {stat_name_index, "S", -1},          {stat_name_index, "剣系", -1},
        {xien_name_index, "無属性", 0},      {xien_name_index, "剣系", 9},
        {xien_name_index, "STAB", -1},       {xien_name_index, "剣", -1},
        {chara_name_index, "ルシアン", 0},   {chara_name_index, "クロエ", 11},
        {chara_name_index, "ジョシュア", 4}, {chara_name_index, "ヨシュア", 4},
        {chara_name_index, "ヨシュア/強化型", -1}, {chara_name_index, "剣系", -1},
        {style_name_index, "ルシアン/突き型", 2}, {style_name_index, "ジョシュア/放出型", 14},
        {style_name_index, "ヨシュア/強化型", 12}, {style_name_index, "ヨシュア", -1},
        {style_name_index, "ルシアン/強化型", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.find(c.name), c.index) << c.name;
    // The one-letter abbreviations have a lookup of their own, which takes a char; the full-name
    // lookup above gives -1 for "S". It is case-sensitive too: 'S' is 0 and 's' is -1.
    for (const auto& [letter, index] : {std::pair{'S', 0}, std::pair{'A', 6}, std::pair{'D', -1}, std::pair{'s', -1}})
        EXPECT_EQ(stat_letter_index(letter), index) << letter;
}

// str2idx searches all name spaces at once, so these loops also guard against clashes: a name used
// in two spaces under different indexes would fail in one of them.
TEST(Str2idx, RoundTripsEveryName)
{
    for (int x = 0; x < XIEN_NUM; ++x) {
        EXPECT_EQ(param().str2idx(g_tw_lvup_auto[x].name), x);
    }
    for (int s = 0; s < STAT_NUM; ++s) {
        EXPECT_EQ(param().str2idx(g_tw_lvup_manual[s].name), s);
        EXPECT_EQ(param().str2idx(g_tw_lvup_manual[s].abbr), s);
    }
    // Both forms must lead back to the same index. A character without an alias gives its ordinary
    // name for true as well, so the loop needs no special case.
    for (int c = 0; c < CHARA_NUM; ++c) {
        EXPECT_EQ(param().str2idx(param().idx2str_chara(c, false)), c);
        EXPECT_EQ(param().str2idx(param().idx2str_chara(c, true)), c);
    }
    for (int style = 0; style < STYLE_NUM; ++style) {
        EXPECT_EQ(param().str2idx(param().idx2str_style(style, false).c_str()), style);
        EXPECT_EQ(param().str2idx(param().idx2str_style(style, true).c_str()), style);
    }
}

TEST(Idx2str, CharaWithAndWithoutAlias)
{
    EXPECT_STREQ(param().idx2str_chara(4, false), "ジョシュア");
    EXPECT_STREQ(param().idx2str_chara(4, true), "ヨシュア");
    EXPECT_STREQ(param().idx2str_chara(0, true), "ルシアン");
    EXPECT_STREQ(param().idx2str_chara(11, false), "クロエ");
}

// The alias replaces only the character's part before the slash; the style's part stays. Styles of
// characters without an alias read the same either way.
TEST(Idx2str, StyleWithAndWithoutAlias)
{
    EXPECT_EQ(std::string(param().idx2str_style(13, false)), "ジョシュア/変化型");
    EXPECT_EQ(std::string(param().idx2str_style(13, true)), "ヨシュア/変化型");
    EXPECT_EQ(std::string(param().idx2str_style(14, true)), "ヨシュア/放出型");
    EXPECT_EQ(std::string(param().idx2str_style(2, true)), "ルシアン/突き型");
    EXPECT_EQ(std::string(param().idx2str_style(15, true)), "ランジエ/物理型");
    EXPECT_EQ(std::string(param().idx2str_style(19, false)), "イサック/気功型");
}

TEST(Idx2str, StyleNamesLookedUpInTurnStayApart)
{
    // Both names are fetched before either is checked, so the second lookup runs while the first
    // result is still held.
    const std::string first = param().idx2str_style(0, false);
    const std::string second = param().idx2str_style(35, false);
    EXPECT_EQ(first, "ルシアン/物理複合");
    EXPECT_EQ(second, "クロエ/雷術型");
}

TEST(Idx2str, LookupsLeaveTheStyleNameAlone)
{
    const std::string name = param().idx2str_style(5, false);
    EXPECT_EQ(param().str2idx("クロエ/雷術型"), 35);
    EXPECT_EQ(param().skill_level_find(11, 3, 5), 999);
    EXPECT_EQ(name, "ボリス/魔剣士型");
}

// The arguments are character, skill line and column. A line the character does not have gives 0
// in every column, as ルシアン with 氷結系 does.
TEST(SkillLevelFind, MissingLineAndSpotValues)
{
    for (int j = 0; j < SKILL_COLUMNS; ++j) {
        EXPECT_EQ(param().skill_level_find(0, 2, j), 0) << j;  // ルシアン, 氷結系
    }
    EXPECT_EQ(param().skill_level_find(11, 3, 5), 999);  // クロエ, 疾風系
    EXPECT_EQ(param().skill_level_find(11, 3, 4), 120);
    EXPECT_EQ(param().skill_level_find(6, 25, 9), 60);   // イサック, 反撃系
    EXPECT_EQ(param().skill_level_find(5, 22, 0), 10);   // ランジエ, 補助系
    EXPECT_EQ(param().skill_level_find(4, 9, 0), 0);     // ジョシュア, 剣系
}

// Looks each row up by its own two names and compares all columns. Two rows for the same character
// and line with different levels would fail here, since one lookup cannot return both.
TEST(SkillLevelFind, ReturnsEveryRowByItsNames)
{
    for (const TWskill& row : g_tw_skill) {
        const int c = param().str2idx(row.chara);
        const int x = param().str2idx(row.xien);
        for (int j = 0; j < SKILL_COLUMNS; ++j) {
            EXPECT_EQ(param().skill_level_find(c, x, j), row.skill_level[j]) << row.chara << j;
        }
    }
}

TEST(SkillTable, RowsAreValidAndGroupedByCharacter)
{
    int previous_chara = 0;
    for (const TWskill& row : g_tw_skill) {
        const int c = param().str2idx(row.chara);
        const int x = param().str2idx(row.xien);
        // Turning the index back into a name tells a real 0 from a miss: a misspelt character
        // would also give 0, but ルシアン would not match the row's text.
        EXPECT_STREQ(param().idx2str_chara(c, false), row.chara);
        EXPECT_STREQ(g_tw_lvup_auto[x].name, row.xien);
        // Column 0 is at least 1 in every row, so a 0 from skill_level_find in that column can
        // only mean a missing line. The style check below relies on this.
        EXPECT_GE(row.skill_level[0], 1) << row.chara << row.xien;
        // Indexes may repeat but never fall, which keeps one character's rows together and the
        // characters in index order.
        EXPECT_GE(c, previous_chara) << row.chara;
        previous_chara = c;
    }
}

TEST(StyleTable, RowsBelongToTheirCharacterAndLine)
{
    for (int style = 0; style < STYLE_NUM; ++style) {
        const TWstyle& row = g_tw_style[style];
        // Styles are stored three to a character, in character order: style 14 belongs to 14 / 3 =
        // 4, ジョシュア, and style 35 to 11, クロエ. Inserting a style anywhere but in a full group of
        // three would shift every later owner.
        const int c = style / 3;
        EXPECT_STREQ(row.chara, param().idx2str_chara(c, false)) << style;
        const int x = param().str2idx(row.xien);
        EXPECT_STREQ(g_tw_lvup_auto[x].name, row.xien) << style;
        EXPECT_GE(param().skill_level_find(c, x, 0), 1) << style;  // own line usable
    }
}

TEST(GrowthTables, SpotValues)
{
    // The levels at which the points per level step up, in ascending order up to 256, one past the
    // last level checked below; the remaining entries are zero.
    const int boundaries[16] = {0, 2, 7, 23, 49, 81, 131, 176, 237, 256, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < 16; ++k) {
        EXPECT_EQ(g_tw_lvup_point[k], boundaries[k]) << k;
    }
    const TWlvupManual& def = g_tw_lvup_manual[3];
    EXPECT_EQ(def.hp, 60);
    EXPECT_EQ(def.mp, 0);
    EXPECT_EQ(def.sp, 3);
    EXPECT_EQ(def.weight, 8);
    const TWlvupAuto& common = g_tw_lvup_auto[8];
    const int common_expected[10] = {10, 20, 1, 3, 20, 27, 8, 12, 5, 6};
    const int common_actual[10] = {common.hp_min, common.hp_max, common.mp_min, common.mp_max,
                                   common.sp_min, common.sp_max, common.weight_min,
                                   common.weight_max, common.stat_main, common.stat_sub};
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(common_actual[k], common_expected[k]) << k;
    }
    for (const TWlvupAuto& row : g_tw_lvup_auto) {
        EXPECT_NE(row.stat_main, row.stat_sub) << row.name;
        EXPECT_LE(row.hp_min, row.hp_max) << row.name;
    }
}

TEST(StyleTable, SpotValues)
{
    const TWstyle& kikou = g_tw_style[19];
    const int stat[STAT_NUM] = {2, 5, 1, 2, 1, 2, 2};
    const int cost[STAT_NUM] = {2, 1, 2, 2, 3, 2, 2};
    for (int s = 0; s < STAT_NUM; ++s) {
        EXPECT_EQ(kikou.stat[s], stat[s]) << s;
        EXPECT_EQ(kikou.cost[s], cost[s]) << s;
    }
    EXPECT_EQ(kikou.hp, 200);
    EXPECT_EQ(kikou.mp, 35);
    EXPECT_EQ(kikou.sp, 850);
    EXPECT_EQ(kikou.weight, 1200);
    // The line is written 気孔系 while the style's own name is 気功型, with a different middle
    // character. 気功系, which mixes the two, is one of the misses above.
    EXPECT_STREQ(kikou.xien, "気孔系");
    EXPECT_EQ(g_tw_style[5].weight, 999);
    EXPECT_EQ(g_tw_style[30].sp, 1400);
    EXPECT_EQ(g_tw_style[20].cost[6], 3);
}

TEST(Constructor, LevelUpPoints)
{
    struct Case {
        int level;
        int points;
    };
    // The pairs sit on both sides of a boundary, because the new value holds from the boundary
    // level itself: level 6 gives 2 and level 7 gives 3. Levels 0 and 1 give nothing.
    const Case cases[] = {
        {0, 0}, {1, 0}, {2, 2}, {6, 2}, {7, 3}, {22, 3}, {23, 4},
        {130, 6}, {131, 7}, {236, 8}, {237, 9}, {255, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(param().m_lvup_point[c.level], c.points) << "level " << c.level;
    }
    const int* lv = param().m_lvup_point;
    // The sum covers the boundaries not checked one by one. Levels 2 to 6 give 5 x 2, 7 to 22 give
    // 16 x 3, then 26 x 4, 32 x 5, 50 x 6, 45 x 7, 61 x 8 and 19 x 9, together 1596.
    EXPECT_EQ(std::accumulate(lv + 2, lv + LEVEL_NUM, 0), 1596);
}

// The first index picks HP, MP, SP or Weight, the second the skill line or the stat. Values are
// twice the table's: DEF adds 60 HP in g_tw_lvup_manual and stands here as 120, so users of these
// arrays must halve the result.
TEST(Constructor, DoubledGrowth)
{
    EXPECT_EQ(param().m_lvup_auto_x2[0][9], 34);    // HP, 剣系
    EXPECT_EQ(param().m_lvup_auto_x2[1][7], 14);    // MP, 黒魔法
    EXPECT_EQ(param().m_lvup_auto_x2[2][12], 58);   // SP, 鞭系
    EXPECT_EQ(param().m_lvup_auto_x2[3][25], 30);   // Weight, 反撃系
    EXPECT_EQ(param().m_lvup_manual_x2[0][3], 120); // HP per DEF
    EXPECT_EQ(param().m_lvup_manual_x2[1][2], 40);  // MP per INT
    EXPECT_EQ(param().m_lvup_manual_x2[2][5], 60);  // SP per DEX
    EXPECT_EQ(param().m_lvup_manual_x2[3][0], 8);   // Weight per STAB
}

// The expected bytes are spelled out as escapes, so they do not depend on how this source is
// encoded. The other tests compare literals with table text and would still agree if both were
// built in another encoding.
TEST(Encoding, NamesAreShiftJis)
{
    struct Bytes {
        const char* name;
        const char* sjis;
    };
    const Bytes cases[] = {
        {g_tw_lvup_auto[1].name, "\x89\xce\x89\x8a\x8c\x6e"},                            // 火炎系
        {param().idx2str_chara(4, true), "\x83\x88\x83\x56\x83\x85\x83\x41"},            // ヨシュア
        {param().idx2str_chara(4, false), "\x83\x57\x83\x87\x83\x56\x83\x85\x83\x41"},   // ジョシュア
        {param().idx2str_chara(10, false), "\x83\x69\x83\x84\x83\x67\x83\x8c\x83\x43"},  // ナヤトレイ
        {param().idx2str_chara(8, false), "\x83\x65\x83\x42\x83\x60\x83\x47\x83\x8b"},   // ティチエル
        {g_tw_lvup_auto[24].name, "\x8b\x43\x8d\x45\x8c\x6e"},                           // 気孔系
        {g_tw_style[19].name, "\x8b\x43\x8c\xf7\x8c\x5e"},                               // 気功型
    };
    for (const Bytes& c : cases) {
        EXPECT_EQ(std::string(c.name), std::string(c.sjis));
    }
    EXPECT_EQ(std::string(param().idx2str_style(35, false)),
              "\x83\x4e\x83\x8d\x83\x47\x2f\x97\x8b\x8f\x70\x8c\x5e");  // クロエ/雷術型
}

}  // namespace
