/*
 * Checks that initialize() puts a used settings record back to its defaults and that a newly built
 * record holds no ranking table. The fixture gives each test its own record, already initialized
 * once.
 */
#include "settings_record.h"

namespace {

// Every setting moved away from its default, so initialize() has to write
// each one of them back.
void scramble_settings(CGAparam& p)
{
    // Values only have to differ from the defaults, not be valid, since validate() is never called
    // here. That is why the elite count gets 0 and the output flag false. A new setting needs a
    // line here and an expectation below.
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
    p.m_ga_time_limit = 9.0;
    p.m_ga_threads = 9;
}

} // namespace

TEST_F(SettingsRecord, InitializeRestoresEveryDefault)
{
    // SetUp() has already set the defaults, so without this step a setting that initialize()
    // forgot would still pass.
    scramble_settings(p);
    p.initialize();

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
    // Exact comparison of doubles works because the default is stored, not computed.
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
    EXPECT_EQ(p.m_ga_time_limit, 0.0);
    EXPECT_EQ(p.m_ga_threads, 0);
}

TEST(SettingsRecordLifetime, ConstructionOwnsNothing)
{
    // Built without the fixture and without initialize(), so the null pointer has to come from
    // construction itself.
    const auto fresh = std::make_unique<CGAparam>();
    EXPECT_EQ(fresh->m_rank_table, nullptr);
}
