#include "shared_record.h"

namespace {

// Every setting moved away from its default, so initialize() has to write
// each one of them back.
void scramble_settings(CGAparam& p)
{
    p.m_level = 7;
    p.m_chara = 5;
    p.m_style = 16;
    for (int s = 0; s < STAT_NUM; s++) {
        p.m_stat_min[s] = 9;
        p.m_stat_max[s] = 9;
        p.m_stat_wei[s] = 9;
        p.m_init_stat[s] = 9;
    }
    p.m_opt_random_rate = 9;
    p.m_ga_unit_elite = 0;
    p.m_init_level = 9;
    p.m_stat_wei_hp = 9.0;
    p.m_stat_wei_mp = 9.0;
    p.m_init_point = 9;
    p.m_ignored_xien = 0x100;
    p.m_ignored_stat = 0x2;
    p.m_opt_penalty_xien = 9.0;
    p.m_ga_try_time = 9;
    p.m_ga_generation = 9;
    p.m_init_use = true;
    p.m_opt_output_fix = false;
    p.m_opt_penalty_stat = 9.0;
    p.m_ga_unit_twice = 9;
    p.m_ga_unit_unif = 9;
    p.m_ga_unit_swap = 9;
    p.m_ga_rank_param = 9;
    p.m_ga_mutate_rate = 9.0;
    p.m_elapsed_ms = 9;
}

} // namespace

TEST_F(SettingsRecord, InitializeRestoresEveryDefaultAndKeepsTheCostTable)
{
    int* const table = p.m_need_point;
    ASSERT_NE(table, nullptr);
    scramble_settings(p);
    p.initialize();
    EXPECT_EQ(p.m_need_point, table);

    EXPECT_EQ(p.m_level, 100);
    EXPECT_EQ(p.m_chara, 0);
    EXPECT_EQ(p.m_style, 0);
    for (int s = 0; s < STAT_NUM; s++) {
        EXPECT_EQ(p.m_stat_min[s], 0) << s;
        EXPECT_EQ(p.m_stat_max[s], 255) << s;
        EXPECT_EQ(p.m_stat_wei[s], 1) << s;
        EXPECT_EQ(p.m_init_stat[s], 0) << s;
    }
    EXPECT_EQ(p.m_opt_random_rate, 50);
    EXPECT_EQ(p.m_ga_unit_elite, 1);
    EXPECT_EQ(p.m_init_level, 0);
    EXPECT_EQ(p.m_stat_wei_hp, 0.01);
    EXPECT_EQ(p.m_stat_wei_mp, 0.01);
    EXPECT_EQ(p.m_init_point, 0);
    EXPECT_EQ(p.m_ignored_xien, 0u);
    EXPECT_EQ(p.m_ignored_stat, 0u);
    EXPECT_EQ(p.m_opt_penalty_xien, 0.5);
    EXPECT_EQ(p.m_ga_try_time, 1);
    EXPECT_EQ(p.m_ga_generation, 10000);
    EXPECT_FALSE(p.m_init_use);
    EXPECT_TRUE(p.m_opt_output_fix);
    EXPECT_EQ(p.m_opt_penalty_stat, 0.1);
    EXPECT_EQ(p.m_ga_unit_twice, 100);
    EXPECT_EQ(p.m_ga_unit_unif, 100);
    EXPECT_EQ(p.m_ga_unit_swap, 100);
    EXPECT_EQ(p.m_ga_rank_param, 50);
    EXPECT_EQ(p.m_ga_mutate_rate, 0.1);
    EXPECT_EQ(p.m_elapsed_ms, 0);
}

TEST(SettingsRecordLifetime, ConstructionOwnsNothing)
{
    CGAparam fresh;
    EXPECT_EQ(fresh.m_need_point, nullptr);
    EXPECT_EQ(fresh.m_rank_table, nullptr);
}

TEST_F(SettingsRecord, NeedPointDeleteTwiceLeavesNoTableAndNewRebuildsIt)
{
    p.need_point_delete();
    EXPECT_EQ(p.m_need_point, nullptr);
    p.need_point_delete();
    EXPECT_EQ(p.m_need_point, nullptr);
    p.need_point_new();
    ASSERT_NE(p.m_need_point, nullptr);
    int* const table = p.m_need_point;
    p.need_point_new();
    EXPECT_EQ(p.m_need_point, table);
    EXPECT_EQ(p.m_need_point[100 * NEED_POINT_COLUMNS + 10000], 4);
}

TEST_F(SettingsRecord, CostTableSpotChecks)
{
    const struct {
        int level;
        int hundredths;
        int cost;
    } cases[] = {
        {2, 2499, 0},     // 24.99 points still uses column 24
        {2, 2500, 1},     // exactly 25 points
        {100, 10000, 4},
        {255, 65535, 12}, // everything past 255 points uses column 255
        {255, 25500, 12},
        {124, 0, 0},
        {125, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.m_need_point[c.level * NEED_POINT_COLUMNS + c.hundredths], c.cost)
            << "level " << c.level << " at " << c.hundredths;
}

TEST_F(SettingsRecord, CostTableMatchesTheBaseTableEverywhere)
{
    int mismatches = 0;
    for (int level = 2; level < LEVEL_NUM; level++) {
        const int* row = p.m_need_point + level * NEED_POINT_COLUMNS;
        for (int v = 0; v < NEED_POINT_COLUMNS; v++) {
            const int column = v / 100 < 255 ? v / 100 : 255;
            if (row[v] != p.m_need_point_base[level][column] && mismatches++ < 5)
                ADD_FAILURE() << "level " << level << " value " << v;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SettingsRecord, InitializeStatMinmaxScalesToHundredths)
{
    const int min[STAT_NUM] = {10, 0, 0, 0, 0, 0, 0};
    const int max[STAT_NUM] = {255, 255, 255, 255, 255, 255, 200};
    p.initialize_stat_minmax(min, max);
    EXPECT_EQ(p.m_stat_min_scaled[0], 1000);
    for (int s = 1; s < STAT_NUM; s++)
        EXPECT_EQ(p.m_stat_min_scaled[s], 0) << s;
    for (int s = 0; s < STAT_NUM - 1; s++)
        EXPECT_EQ(p.m_stat_max_scaled[s], 25500) << s;
    EXPECT_EQ(p.m_stat_max_scaled[6], 20000);
}
