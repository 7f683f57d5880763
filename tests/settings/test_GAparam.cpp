#include "settings_record.h"

#include <cstring>
#include <new>

// Built over bytes that hold no default, so that every setting the
// constructor left out shows.
TEST(SettingsDefaults, ConstructionGivesEveryDefault)
{
    alignas(CGAparam) unsigned char storage[sizeof(CGAparam)];
    std::memset(storage, 0x5a, sizeof storage);
    const CGAparam& p = *new (storage) CGAparam;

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
    EXPECT_FALSE(p.m_opt_random_seed_given);
    EXPECT_EQ(p.m_opt_random_seed, 0);
    EXPECT_EQ(p.m_opt_penalty_stat, 0.1);
    EXPECT_EQ(p.m_ga_unit_twice, 100);
    EXPECT_EQ(p.m_ga_unit_unif, 100);
    EXPECT_EQ(p.m_ga_unit_swap, 100);
    EXPECT_EQ(p.m_ga_rank_param, 50);
    EXPECT_EQ(p.m_ga_mutate_rate, 0.1);
    EXPECT_EQ(p.m_ga_time_limit, 0.0);
    EXPECT_EQ(p.m_ga_threads, 0);
    p.~CGAparam();
}

// A validated record is a value of its own: validation copies the
// settings, so changing them afterwards changes nothing validated.
TEST_F(SettingsRecord, ValidationCopiesTheSettings)
{
    p.m_level = 40;
    ASSERT_TRUE(validate()) << message();
    p.m_level = 80;
    EXPECT_EQ(valid().m_level, 40);
    EXPECT_EQ(valid().m_genom_last, 40);
}
