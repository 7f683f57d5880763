#include "settings_record.h"
#include "settings/GAscore.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Tweak = void (*)(CGAparam&);

struct RefusalCase {
    const char* what;
    Tweak tweak;
    const char* message;
};

// The skill lines ルシアン can use: 火炎系 疾風系 電撃系 共通系 剣系 刀系.
constexpr uint32_t LUCIAN_LINES = (1u << 1) | (1u << 3) | (1u << 5) | (1u << 8) | (1u << 9) | (1u << 10);
constexpr int SCALE = 1 << 24;

void set_counts(CGAparam& p, int elite, int twice, int unif, int swap)
{
    p.m_ga_unit_elite = elite;
    p.m_ga_unit_twice = twice;
    p.m_ga_unit_unif = unif;
    p.m_ga_unit_swap = swap;
}

const RefusalCase refusals[] = {
    {"character below range", [](CGAparam& p) { p.m_chara = -1; }, "キャラクタータイプ(-1)が不正です"},
    {"character above range", [](CGAparam& p) { p.m_chara = 12; p.m_style = 36; }, "キャラクタータイプ(12)が不正です"},
    {"style of another character", [](CGAparam& p) { p.m_chara = 3; p.m_style = 8; }, "キャラクタースタイル(8)が不正です"},
    {"style above the character's three", [](CGAparam& p) { p.m_chara = 3; p.m_style = 12; }, "キャラクタースタイル(12)が不正です"},
    {"level 1", [](CGAparam& p) { p.m_level = 1; }, "キャラクターレベル(1)は2から255の範囲でなければなりません"},
    {"level 256", [](CGAparam& p) { p.m_level = 256; }, "キャラクターレベル(256)は2から255の範囲でなければなりません"},
    {"STAB target before a later bad stat",
     [](CGAparam& p) { p.m_stat_min[0] = 256; p.m_stat_wei[5] = -1; },
     "STAB目標値(256)は0から255の範囲でなければなりません"},
    {"HACK maximum", [](CGAparam& p) { p.m_stat_max[1] = -1; }, "HACK最大値(-1)は0から255の範囲でなければなりません"},
    {"INT weight before the DEF target",
     [](CGAparam& p) { p.m_stat_wei[2] = -3; p.m_stat_min[3] = 300; },
     "INT重要度(-3)は0以上でなければなりません"},
    {"DEX weight", [](CGAparam& p) { p.m_stat_wei[5] = -1; }, "DEX重要度(-1)は0以上でなければなりません"},
    {"largest int weight", [](CGAparam& p) { p.m_stat_wei[6] = INT_MAX; }, "AGI重要度(2147483647)は0以上でなければなりません"},
    {"initial level at the target level",
     [](CGAparam& p) { p.m_init_use = true; p.m_init_level = 100; },
     "初期状態キャラクターレベル(100)は1から99の範囲でなければなりません"},
    {"initial level 0", [](CGAparam& p) { p.m_init_use = true; }, "初期状態キャラクターレベル(0)は1から99の範囲でなければなりません"},
    {"initial points",
     [](CGAparam& p) { p.m_init_use = true; p.m_init_level = 10; p.m_init_point = -1; },
     "初期状態ステータスポイント(-1)は0以上でなければなりません"},
    {"initial MR",
     [](CGAparam& p) { p.m_init_use = true; p.m_init_level = 10; p.m_init_stat[4] = 256; },
     "MR初期値(256)は0から255の範囲でなければなりません"},
    {"random rate", [](CGAparam& p) { p.m_opt_random_rate = 101; }, "ランダム上昇率(101)は0から100の範囲でなければなりません"},
    {"trials 0", [](CGAparam& p) { p.m_ga_try_time = 0; }, "GA試行回数(0)は1以上でなければなりません"},
    {"generation 1", [](CGAparam& p) { p.m_ga_generation = 1; }, "GA世代数(1)は2以上でなければなりません"},
    {"elite 2", [](CGAparam& p) { p.m_ga_unit_elite = 2; }, "エリート選択個体数(2)は0から1の範囲でなければなりません"},
    {"two-point count", [](CGAparam& p) { p.m_ga_unit_twice = -1; }, "二点交叉個体数(-1)は0以上でなければなりません"},
    {"uniform count largest int", [](CGAparam& p) { p.m_ga_unit_unif = INT_MAX; }, "一様交叉個体数(2147483647)は0以上でなければなりません"},
    {"relocation count", [](CGAparam& p) { p.m_ga_unit_swap = -5; }, "配置転換個体数(-5)は0以上でなければなりません"},
    {"ranking strength", [](CGAparam& p) { p.m_ga_rank_param = 101; }, "ランキング選択強度(101)は0から100の範囲でなければなりません"},
    {"empty population", [](CGAparam& p) { set_counts(p, 0, 0, 0, 0); }, "GA試行回数(1)は個体数の和以下でなければなりません"},
    {"more trials than builds",
     [](CGAparam& p) { set_counts(p, 0, 2, 0, 0); p.m_ga_try_time = 3; },
     "GA試行回数(3)は個体数の和以下でなければなりません"},
    // Refusals of settings the search could never run with.
    {"every skill line ignored", [](CGAparam& p) { p.m_ignored_xien = LUCIAN_LINES; }, "選択可能な系統数(0)は1以上でなければなりません"},
    {"every stat ignored", [](CGAparam& p) { p.m_ignored_stat = 0x7f; }, "選択可能なステータス数(0)は1以上でなければなりません"},
    {"mutation rate 100", [](CGAparam& p) { p.m_ga_mutate_rate = 100.0; }, "突然変異率(100)は0以上100未満でなければなりません"},
    {"negative mutation rate", [](CGAparam& p) { p.m_ga_mutate_rate = -0.5; }, "突然変異率(-0.5)は0以上100未満でなければなりません"},
    {"mutation rate NaN", [](CGAparam& p) { p.m_ga_mutate_rate = std::nan(""); }, "突然変異率(nan)は0以上100未満でなければなりません"},
    {"population beyond int",
     [](CGAparam& p) { set_counts(p, 1, INT_MAX - 1, INT_MAX - 1, INT_MAX - 1); p.m_ga_try_time = INT_MAX - 1; },
     "個体数の和(6442450939)は2147483647以下でなければなりません"},
    {"ranking table too large", [](CGAparam& p) { set_counts(p, 1, 46340, 0, 0); p.m_ga_rank_param = 0; },
     "ランキング選択表の要素数(2147488281)は2147483647以下でなければなりません"},
    {"linear ranking one build past the limit",
     [](CGAparam& p) { set_counts(p, 0, 65536, 0, 0); p.m_ga_rank_param = 100; },
     "ランキング選択表の要素数(2147516416)は2147483647以下でなければなりません"},
    // The largest linear table that fits passes the size check (and is then
    // refused for its one planned level, so nothing is allocated).
    {"linear ranking at the limit",
     [](CGAparam& p) { set_counts(p, 0, 65535, 0, 0); p.m_ga_rank_param = 100; p.m_level = 2; },
     "二点交叉を使う場合の計画レベル数(1)は3以上でなければなりません"},
    {"two-point crossover over two levels", [](CGAparam& p) { p.m_level = 3; },
     "二点交叉を使う場合の計画レベル数(2)は3以上でなければなりません"},
    {"two-point crossover after an initial state",
     [](CGAparam& p) { p.m_init_use = true; p.m_level = 50; p.m_init_level = 48; },
     "二点交叉を使う場合の計画レベル数(2)は3以上でなければなりません"},
    {"relocation over one level", [](CGAparam& p) { p.m_level = 2; p.m_ga_unit_twice = 0; },
     "配置転換を使う場合の計画レベル数(1)は2以上でなければなりません"},
    {"fewer plans than builds over one level",
     [](CGAparam& p) { p.m_level = 2; set_counts(p, 1, 0, 300, 0); },
     "個体数の和(301)は異なる育成計画の数(42)以下でなければなりません"},
    {"a single possible plan",
     [](CGAparam& p) { p.m_ignored_xien = LUCIAN_LINES & ~(1u << 9); p.m_ignored_stat = 0x7f & ~1u; },
     "個体数の和(301)は異なる育成計画の数(1)以下でなければなりません"},
    // The thread count is checked after everything else.
    {"negative thread count", [](CGAparam& p) { p.m_ga_threads = -1; }, "スレッド数(-1)は0から256の範囲でなければなりません"},
    {"too many threads", [](CGAparam& p) { p.m_ga_threads = 257; }, "スレッド数(257)は0から256の範囲でなければなりません"},
    {"too many threads after a bad weight",
     [](CGAparam& p) { p.m_ga_threads = 1000; p.m_stat_wei[0] = 90000; },
     "STAB重要度(90000)は0から84168の範囲でなければなりません"},
};

const struct {
    const char* what;
    Tweak tweak;
} acceptances[] = {
    {"defaults", [](CGAparam&) {}},
    {"level 2 with uniform crossover only", [](CGAparam& p) { p.m_level = 2; set_counts(p, 0, 0, 42, 0); }},
    {"level 3 with relocation", [](CGAparam& p) { p.m_level = 3; p.m_ga_unit_twice = 0; }},
    {"level 4 with two-point crossover", [](CGAparam& p) { p.m_level = 4; }},
    {"level 255", [](CGAparam& p) { p.m_level = 255; }},
    {"initial level unused without the initial state", [](CGAparam& p) { p.m_init_level = 100; }},
    {"initial state one below the target", [](CGAparam& p) {
         p.m_init_use = true;
         p.m_init_level = 99;
         set_counts(p, 1, 0, 41, 0);
     }},
    {"largest accepted counts", [](CGAparam& p) {
         p.m_ga_generation = INT_MAX - 1;
         p.m_ga_try_time = 301;
     }},
    // The score holds these; see ScoreWeights for the limits.
    {"largest stat weight over the whole stat range", [](CGAparam& p) { p.m_stat_wei[0] = 84168; }},
    {"large weights a player may choose", [](CGAparam& p) {
         p.m_level = 255;
         for (int& w : p.m_stat_wei)
             w = 1000;
         p.m_stat_wei_hp = 50;
         p.m_stat_wei_mp = -50;
         p.m_opt_penalty_xien = 1000;
         p.m_opt_penalty_stat = -1000;
     }},
    {"one build", [](CGAparam& p) { set_counts(p, 1, 0, 0, 0); }},
    {"mutation rate just below 100", [](CGAparam& p) { p.m_ga_mutate_rate = 99.999; }},
    {"a target above its maximum", [](CGAparam& p) { p.m_stat_min[2] = 200; p.m_stat_max[2] = 100; }},
    {"one thread", [](CGAparam& p) { p.m_ga_threads = 1; }},
    {"the most threads", [](CGAparam& p) { p.m_ga_threads = 256; }},
};

} // namespace

using SettingsValidation = SettingsRecord;

TEST_F(SettingsValidation, RefusesWithTheFirstFailedCheck)
{
    for (const auto& r : refusals) {
        p = CGAparam();
        r.tweak(p);
        EXPECT_FALSE(validate()) << r.what;
        EXPECT_EQ(message(), std::string(r.message)) << r.what;
    }
}

// Messages whose Shift_JIS bytes hold a 0x5C (the trail byte of 能 and 表),
// spelled out so the encoding itself is checked.
TEST_F(SettingsValidation, MessagesHaveTheirShiftJisBytes)
{
    p.m_ignored_xien = LUCIAN_LINES;
    EXPECT_FALSE(validate());
    EXPECT_STREQ(message().c_str(), "\x91\x49\x91\xf0\x89\xc2\x94\x5c\x82\xc8\x8c\x6e\x93\x9d\x90\x94\x28\x30\x29\x82\xcd"
                          "1\x88\xc8\x8f\xe3\x82\xc5\x82\xc8\x82\xaf\x82\xea\x82\xce\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
    p = CGAparam();
    set_counts(p, 1, 46340, 0, 0);
    p.m_ga_rank_param = 0;
    EXPECT_FALSE(validate());
    EXPECT_STREQ(message().c_str(), "\x83\x89\x83\x93\x83\x4c\x83\x93\x83\x4f\x91\x49\x91\xf0\x95\x5c\x82\xcc\x97\x76\x91\x66\x90\x94"
                          "(2147488281)\x82\xcd" "2147483647"
                          "\x88\xc8\x89\xba\x82\xc5\x82\xc8\x82\xaf\x82\xea\x82\xce\x82\xc8\x82\xe8\x82\xdc\x82\xb9\x82\xf1");
}

TEST_F(SettingsValidation, AcceptsUsableSettings)
{
    for (const auto& a : acceptances) {
        p = CGAparam();
        a.tweak(p);
        EXPECT_TRUE(validate()) << a.what << ": " << message();
    }
}

TEST_F(SettingsValidation, StyleStartStateWithoutInitialState)
{
    ASSERT_TRUE(validate()) << message();
    const int start[STAT_NUM] = {400, 300, 100, 200, 100, 200, 200};
    const int cost[STAT_NUM] = {1, 1, 3, 2, 3, 2, 2};
    for (int s = 0; s < STAT_NUM; s++) {
        EXPECT_EQ(valid().m_start_stat[s], start[s]) << s;
        EXPECT_EQ(valid().m_stat_cost[s], cost[s]) << s;
        EXPECT_EQ(valid().m_stat_min_scaled[s], 0) << s;
        EXPECT_EQ(valid().m_stat_max_scaled[s], 25500) << s;
    }
    EXPECT_EQ(valid().m_style_xien, 10);  // 刀系
    EXPECT_EQ(valid().m_genom_first, 2);
    EXPECT_EQ(valid().m_genom_last, 100);
    EXPECT_EQ(valid().m_start_point, 0);
    EXPECT_EQ(valid().m_ga_unit_total, 301);
}

// Targets and maxima are compared with the stats in hundredths.
TEST_F(SettingsValidation, StatLimitsAreScaledToHundredths)
{
    p.m_stat_min[0] = 10;
    p.m_stat_max[6] = 200;
    ASSERT_TRUE(validate()) << message();
    EXPECT_EQ(valid().m_stat_min_scaled[0], 1000);
    for (int s = 1; s < STAT_NUM; s++)
        EXPECT_EQ(valid().m_stat_min_scaled[s], 0) << s;
    for (int s = 0; s < STAT_NUM - 1; s++)
        EXPECT_EQ(valid().m_stat_max_scaled[s], 25500) << s;
    EXPECT_EQ(valid().m_stat_max_scaled[6], 20000);
}

TEST_F(SettingsValidation, InitialStateKeepsTheStyleCosts)
{
    p.m_chara = 6;
    p.m_style = 19;  // イサック/気功型, own line 気孔系
    p.m_level = 120;
    p.m_stat_min[3] = 80;
    p.m_init_use = true;
    p.m_init_level = 50;
    p.m_init_point = 7;
    const int init[STAT_NUM] = {10, 20, 30, 40, 50, 60, 255};
    std::copy(init, init + STAT_NUM, p.m_init_stat);
    ASSERT_TRUE(validate()) << message();
    const int cost[STAT_NUM] = {2, 1, 2, 2, 3, 2, 2};
    for (int s = 0; s < STAT_NUM; s++) {
        EXPECT_EQ(valid().m_start_stat[s], init[s] * 100) << s;
        EXPECT_EQ(valid().m_stat_cost[s], cost[s]) << s;
    }
    EXPECT_EQ(valid().m_stat_min_scaled[3], 8000);
    EXPECT_EQ(valid().m_style_xien, 24);
    EXPECT_EQ(valid().m_genom_first, 51);
    EXPECT_EQ(valid().m_genom_last, 120);
    EXPECT_EQ(valid().m_start_point, 7);
}

TEST_F(SettingsValidation, SkillLevelsAndMasks)
{
    p.m_ignored_stat = (1u << 1) | (1u << 5) | (1u << 9);
    p.m_ignored_xien = 1u << 30;  // beyond the skill lines: no effect
    ASSERT_TRUE(validate()) << message();
    EXPECT_EQ(valid().m_xien_mask, LUCIAN_LINES);
    EXPECT_EQ(valid().m_stat_mask, 0x7fu & ~((1u << 1) | (1u << 5)));
    const int fire[SKILL_COLUMNS] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int k = 0; k < SKILL_COLUMNS; k++) {
        EXPECT_EQ(valid().m_skill_level[1][k], fire[k]) << k;
        EXPECT_EQ(valid().m_skill_level[2][k], 0) << k;  // 氷結系: not ルシアン's
    }

    p = CGAparam();
    p.m_ignored_xien = 1u << 8;  // 共通系
    ASSERT_TRUE(validate()) << message();
    EXPECT_EQ(valid().m_xien_mask, LUCIAN_LINES & ~(1u << 8));
    EXPECT_EQ(valid().m_stat_mask, 0x7fu);
}

TEST_F(SettingsValidation, PenaltiesAreTruncatedInExtendedPrecision)
{
    const struct {
        double setting;
        int penalty;
    } cases[] = {
        {0.5, 50}, {0.1, 10}, {0.29, 28}, {0.0, 0}, {-0.29, -28}, {12.345, 1234},
        // products just below a whole number that a double product rounds up to it
        {0.03, 2}, {0.3, 29}, {-0.3, -29},
        // beyond the int range the conversion saturates instead of being undefined
        {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0},
    };
    for (const auto& c : cases) {
        p = CGAparam();
        p.m_opt_penalty_xien = c.setting;
        p.m_opt_penalty_stat = c.setting;
        EXPECT_EQ(truncate_to_int(static_cast<long double>(c.setting) * PENALTY_SCALE), c.penalty) << c.setting;
        // The last three are refused: the score could not hold them.
        const bool usable = std::fabs(c.setting) < 1e6;
        ASSERT_EQ(validate(), usable) << c.setting << " " << message();
        if (!usable)
            continue;
        EXPECT_EQ(valid().m_penalty_xien, c.penalty) << c.setting;
        EXPECT_EQ(valid().m_penalty_stat, c.penalty) << c.setting;
    }
}

namespace {

// The ends of the ranks' runs of draws for rank weights in rank order.
std::vector<int> running_sums(const std::vector<int>& weights)
{
    std::vector<int> ends;
    int end = 0;
    for (int weight : weights)
        ends.push_back(end += weight);
    return ends;
}

} // namespace

TEST_F(SettingsValidation, RankingTableLinearForFourBuilds)
{
    set_counts(p, 0, 4, 0, 0);
    p.m_ga_rank_param = 100;
    ASSERT_TRUE(validate()) << message();
    EXPECT_EQ(valid().m_rank_size, 10);
    EXPECT_EQ(valid().m_rank_table, (std::vector<int>{4, 7, 9, 10}));
}

TEST_F(SettingsValidation, RankingTableDefaultWeightsAndRebuild)
{
    ASSERT_TRUE(validate()) << message();
    std::vector<int> weights;
    for (int i = 0; i < 301; i++)
        weights.push_back(301 - i / 2);  // 301, 301, 300, 300, ..., 151
    EXPECT_EQ(weights.back(), 151);
    EXPECT_EQ(valid().m_rank_table, running_sums(weights));
    EXPECT_EQ(valid().m_rank_size, 68101);

    // A second validation replaces the table with one of the new size.
    p.m_ga_rank_param = 0;
    set_counts(p, 1, 2, 2, 2);
    ASSERT_TRUE(validate()) << message();
    EXPECT_EQ(valid().m_rank_size, 49);
    EXPECT_EQ(valid().m_rank_table, running_sums(std::vector<int>(7, 7)));
}

// Rank r takes max(1, T - floor(r R / 100)) draws; the table holds where
// each rank's draws end, the last end being the number of draws.
TEST_F(SettingsValidation, RankingTableEndsEachRanksRunOfDraws)
{
    const int counts[][4] = {{1, 0, 0, 0}, {0, 2, 1, 1}, {1, 100, 100, 100}, {0, 400, 400, 399}, {1, 37, 0, 5}};
    for (const auto& c : counts) {
        for (int strength : {0, 1, 50, 99, 100}) {
            set_counts(p, c[0], c[1], c[2], c[3]);
            p.m_ga_rank_param = strength;
            ASSERT_TRUE(validate()) << message();
            const int total = valid().m_ga_unit_total;
            std::vector<int> weights;
            for (int rank = 0; rank < total; rank++)
                weights.push_back(std::max(1, total - rank * strength / 100));
            const std::vector<int> ends = running_sums(weights);
            EXPECT_EQ(valid().m_rank_table, ends) << "total " << total << " strength " << strength;
            EXPECT_EQ(valid().m_rank_size, ends.back()) << "total " << total << " strength " << strength;
        }
    }
}

TEST(RankTableEntries, MatchesTheSumOverAllRanks)
{
    const int totals[] = {1, 2, 4, 99, 100, 101, 199, 200, 250, 301, 1000, 12345};
    const int strengths[] = {0, 1, 33, 50, 99, 100};
    for (int t : totals)
        for (int r : strengths) {
            int64_t sum = 0;
            for (int i = 0; i < t; i++)
                sum += std::max<int64_t>(1, t - static_cast<int64_t>(i) * r / 100);
            EXPECT_EQ(rank_table_entries(t, r), sum) << "T " << t << " R " << r;
        }
    EXPECT_EQ(rank_table_entries(INT_MAX, 0), static_cast<int64_t>(INT_MAX) * INT_MAX);
}

// Entry m is the chance of at most m mutations on a scale of 2^24, plus one.
// The expected entries were computed independently with exact rational
// arithmetic, rounded step by step to 64-bit significands (and to 53 bits
// where the base becomes a double and where the double power is taken), as
// the table is built.  With the defaults (99 planned levels, 0.1 percent) the
// first entry is floor(0.999^99 * 2^24) + 1 = floor(15195088.3756...) + 1:
// 0.1 as a double over 100 in extended precision, rounded to the double
// 0.999, raised to the 99th power in double.  Six or more mutations have a
// chance below 2^-24, so from the sixth entry on the table sits at 2^24; the
// rounding of the extended-precision sums keeps it exactly there (a double
// recurrence would give 2^24 + 1 from entry 9, keeping the base of 1.0
// percent in extended precision 2^24 + 1 from entry 18, and taking the
// recurrence's factors in another order 2^24 at 50 percent from entry 196).
TEST_F(SettingsValidation, MutationTableMatchesExactRounding)
{
    const struct {
        double rate;
        int level;
        int from;                // entries from, from + 1, ... are `values`
        std::vector<int> values;
        int full_from;           // entries full_from .. over_from - 1 are 2^24
        int over_from;           // entries over_from .. level - 1 are 2^24 + 1
    } cases[] = {
        {0.1, 100, 0, {15195089, 16700908, 16774767, 16777158, 16777215}, 5, 100},
        {1.0, 100, 0, {6203034, 12406068, 15476257, 16478979, 16722063, 16768715, 16776098,
                       16777088, 16777204, 16777215}, 10, 100},
        {50.0, 255, 125, {7136508, 7969057, 8808160, 9640709, 10453895}, 169, 196},
    };
    for (const auto& c : cases) {
        p = CGAparam();
        p.m_ga_mutate_rate = c.rate;
        p.m_level = c.level;
        ASSERT_TRUE(validate()) << message();
        const int* at = valid().m_mutate_table + c.from;
        EXPECT_EQ(std::vector<int>(at, at + c.values.size()), c.values) << c.rate;
        for (int m = c.full_from; m < c.level; m++)
            EXPECT_EQ(valid().m_mutate_table[m], m < c.over_from ? SCALE : SCALE + 1) << c.rate << " entry " << m;
    }
}

TEST_F(SettingsValidation, MutationTableWithoutMutations)
{
    p.m_ga_mutate_rate = 0.0;
    p.m_level = 255;
    ASSERT_TRUE(validate()) << message();
    for (int m = 0; m <= 254; m++)
        ASSERT_EQ(valid().m_mutate_table[m], SCALE + 1) << m;
}

// At 99.9 percent over 254 levels the double power 0.001^254 underflows to
// zero; the table must still be the binomial one and end above every 24-bit
// draw.  Entry 253 is the chance of not mutating every level:
// 1 - 0.999^254 = 0.22440677..., floor of that times 2^24, plus one.
TEST_F(SettingsValidation, MutationTableNearCertainMutation)
{
    p.m_ga_mutate_rate = 99.9;
    p.m_level = 255;
    ASSERT_TRUE(validate()) << message();
    EXPECT_NEAR(valid().m_mutate_table[253], 3764921, 2);
    EXPECT_GE(valid().m_mutate_table[254], SCALE);
    EXPECT_LE(valid().m_mutate_table[254], SCALE + 1);
    for (int m = 1; m <= 254; m++)
        ASSERT_LE(valid().m_mutate_table[m - 1], valid().m_mutate_table[m]) << m;
}

namespace {

// Weights the 32-bit score could not hold for every plan.  The limits follow
// from the largest size of each score term at the defaults (level 100, 99
// planned levels that bring 442 points): 7 x 25500 for the stat weights,
// 57594 and 19066 as the doubled HP and MP gain, 98 switches of each kind.
const RefusalCase weight_refusals[] = {
    {"HP weight NaN", [](CGAparam& p) { p.m_stat_wei_hp = std::nan(""); }, "HP重要度(nan)は有限の値でなければなりません"},
    {"MP weight infinite", [](CGAparam& p) { p.m_stat_wei_mp = INFINITY; }, "MP重要度(inf)は有限の値でなければなりません"},
    {"skill-line penalty minus infinity", [](CGAparam& p) { p.m_opt_penalty_xien = -INFINITY; },
     "系統変更ペナルティ(-inf)は有限の値でなければなりません"},
    {"stat penalty NaN after a huge stat weight",
     [](CGAparam& p) { p.m_stat_wei[0] = INT_MAX - 1; p.m_opt_penalty_stat = std::nan(""); },
     "ステータス変更ペナルティ(nan)は有限の値でなければなりません"},
    {"largest int stat weight below the int limit", [](CGAparam& p) { p.m_stat_wei[0] = INT_MAX - 1; },
     "STAB重要度(2147483646)は0から84168の範囲でなければなりません"},
    {"one above the largest stat weight", [](CGAparam& p) { p.m_stat_wei[0] = 84169; },
     "STAB重要度(84169)は0から84168の範囲でなければなりません"},
    {"a narrower stat range allows more", [](CGAparam& p) { p.m_stat_min[6] = 200; p.m_stat_wei[6] = 1000000; },
     "AGI重要度(1000000)は0から390198の範囲でなければなりません"},
    // The HP term does not fit on its own either, so DEF's range leaves it out.
    {"the first oversized weight in order", [](CGAparam& p) { p.m_stat_wei[3] = 200000; p.m_stat_wei_hp = 1e300; },
     "DEF重要度(200000)は0から84169の範囲でなければなりません"},
    {"HP weight", [](CGAparam& p) { p.m_stat_wei_hp = 1e9; }, "HP重要度(1e+09)は-745.319から745.319の範囲でなければなりません"},
    {"two weights that fit only alone",
     [](CGAparam& p) { p.m_stat_wei[0] = 60000; p.m_stat_wei[1] = 60000; },
     "STAB重要度(60000)は0から24169の範囲でなければなりません"},
    {"penalty",
     [](CGAparam& p) { p.m_opt_penalty_xien = -1e300; },
     "系統変更ペナルティ(-1e+300)は-219007から219007の範囲でなければなりません"},
    {"start points the unspent-point term cannot hold",
     [](CGAparam& p) { p.m_init_use = true; p.m_init_level = 1; p.m_init_point = 1000000000; },
     "初期状態ステータスポイント(1000000000)は214648922以下でなければなりません"},
    {"an earlier check still comes first",
     [](CGAparam& p) { p.m_stat_wei_hp = std::nan(""); p.m_ga_mutate_rate = 100; },
     "突然変異率(100)は0以上100未満でなければなりません"},
};

} // namespace

TEST_F(SettingsValidation, RefusesWeightsTheScoreCannotHold)
{
    for (const auto& r : weight_refusals) {
        p = CGAparam();
        r.tweak(p);
        EXPECT_FALSE(validate()) << r.what;
        EXPECT_EQ(message(), std::string(r.message)) << r.what;
    }
}

// Each limit in a message is one the settings pass with.
TEST_F(SettingsValidation, WeightsAtTheirLimitsPass)
{
    const Tweak at_limits[] = {
        [](CGAparam& p) { p.m_stat_wei[0] = 84168; },
        [](CGAparam& p) { p.m_stat_min[6] = 200; p.m_stat_wei[6] = 390198; },
        [](CGAparam& p) { p.m_stat_wei_hp = -745.319; },
        [](CGAparam& p) { p.m_opt_penalty_xien = 219007; },
        // The unweighted terms alone then fill the int range: every weight 0.
        [](CGAparam& p) {
            p.m_init_use = true;
            p.m_init_level = 1;
            p.m_init_point = 214648922;
            std::fill(std::begin(p.m_stat_wei), std::end(p.m_stat_wei), 0);
            p.m_stat_wei_hp = p.m_stat_wei_mp = p.m_opt_penalty_xien = p.m_opt_penalty_stat = 0;
        },
    };
    for (Tweak tweak : at_limits) {
        p = CGAparam();
        tweak(p);
        EXPECT_TRUE(validate()) << message();
    }
}
