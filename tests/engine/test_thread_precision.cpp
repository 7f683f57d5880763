// Every thread computes alike: the score, the derived penalties and the
// mutation table are sums and products in long double, which a thread the
// Windows x64 ABI starts at 53 bits rounds as doubles.  Settings whose
// results tell the two apart (weights and penalties like 0.3, whose
// products land next to whole numbers) are validated and searched on a
// thread started at 53 bits and entered as the program enters each of its
// threads, at every thread count, and give exactly what the main thread
// gives; and worker threads started from a thread at 53 bits (which is
// how this system's threads then start, where they take their creator's
// precision) compute at 64 bits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine_fixture.h"
#include "platform/Precision.h"
#include "platform/Thread.h"
#include "random/SFMT.h"
#include "support/precision_control.h"

using namespace varnel_test;

namespace {

void precise_settings(CGAparam& param, int threads)
{
    param.m_level = 60;
    param.m_stat_wei_hp = 0.3;
    param.m_stat_wei_mp = 0.7;
    param.m_opt_penalty_xien = 0.3;
    param.m_opt_penalty_stat = 0.7;
    param.m_ga_mutate_rate = 0.3;
    param.m_stat_min[0] = 80;
    param.m_ga_generation = 40;
    param.m_ga_unit_twice = 30;
    param.m_ga_unit_unif = 30;
    param.m_ga_unit_swap = 30;
    param.m_ga_threads = threads;
}

// What validation derives and a search shows of itself.
struct Outcome {
    int penalty_xien = 0;
    int penalty_stat = 0;
    std::vector<int> mutate_table;
    std::string lines;
    std::vector<uint32_t> genome;
    int score = 0;
};

Outcome validate_and_search(int threads)
{
    CGAparam settings;
    precise_settings(settings, threads);
    const Validation<ValidParam> valid = validate_param(settings);
    EXPECT_TRUE(valid) << valid.refusal().message;
    if (!valid)
        return Outcome();
    const std::unique_ptr<ValidParam> param = std::make_unique<ValidParam>(*valid);
    const CGAevaluator evaluator(*param);
    RecordingMonitor monitor;
    CGAcore core(evaluator, monitor);
    CGAunit input, result;
    core.genetic_entrypoint(input, result, false);
    Outcome o;
    o.penalty_xien = param->m_penalty_xien;
    o.penalty_stat = param->m_penalty_stat;
    // Entry m for m mutated levels of the planned ones.
    o.mutate_table.assign(param->m_mutate_table, param->m_mutate_table + param->m_genom_last - param->m_genom_first + 2);
    o.lines = monitor.lines;
    o.genome.assign(result.m_genom, result.m_genom + LEVEL_NUM);
    o.score = result.m_score;
    return o;
}

// Whether a thread started now starts with its creator's precision.
bool threads_take_their_creators_precision()
{
    set_precision_control(FIFTY_THREE_BITS);
    bool extended = true;
    std::thread([&] { extended = third_is_extended(); }).join();
    set_precision_control(SIXTY_FOUR_BITS);
    return !extended;
}

} // namespace

TEST(ThreadPrecision, ThreadStartedAtFiftyThreeBitsValidatesAndSearchesAsTheMainThread)
{
    if (!HAS_X87)
        GTEST_SKIP() << "no x87 here";
    use_extended_precision();
    const Outcome main_thread = validate_and_search(1);
    // The settings are ones that tell the precisions apart.
    bool rounded_differently = false;
    std::thread([&] {
        set_precision_control(FIFTY_THREE_BITS);
        rounded_differently = validate_and_search(1).penalty_xien != main_thread.penalty_xien;
    }).join();
    ASSERT_TRUE(rounded_differently) << "at 53 bits these settings derive the same penalty: the test shows nothing";
    for (const int threads : {1, 2, 3, 8}) {
        Outcome on_thread;
        std::thread([&] {
            set_precision_control(FIFTY_THREE_BITS);  // as Windows starts a thread
            Thread::enter([&] { on_thread = validate_and_search(threads); });
        }).join();
        const std::string at = std::to_string(threads) + " threads";
        EXPECT_EQ(on_thread.penalty_xien, main_thread.penalty_xien) << at;
        EXPECT_EQ(on_thread.penalty_stat, main_thread.penalty_stat) << at;
        EXPECT_EQ(on_thread.mutate_table, main_thread.mutate_table) << at;
        EXPECT_EQ(on_thread.lines, main_thread.lines) << at;
        EXPECT_EQ(on_thread.genome, main_thread.genome) << at;
        EXPECT_EQ(on_thread.score, main_thread.score) << at;
    }
}

namespace {

// Per task, whether its thread computed at 64 bits, and which thread ran it.
struct PrecisionProbe {
    std::vector<int> extended;
    std::vector<int> thread;

    static void probe(void* context, int index, int thread)
    {
        PrecisionProbe& p = *static_cast<PrecisionProbe*>(context);
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
        while (std::chrono::steady_clock::now() < until) {
        }
        p.extended[size_t(index)] = third_is_extended();
        p.thread[size_t(index)] = thread;
    }
};

} // namespace

// Worker threads started while their creator is at 53 bits start there on
// a system whose threads take their creator's precision, as every thread
// starts on Windows; each computes at 64 once it runs.
TEST(ThreadPrecision, WorkersStartedFromAThreadAtFiftyThreeBitsComputeAtSixtyFour)
{
    if (!HAS_X87 || !threads_take_their_creators_precision())
        GTEST_SKIP() << "this system starts every thread at 64 bits whatever its creator's precision";
    for (const int threads : {2, 3, 8}) {
        Workers workers;
        set_precision_control(FIFTY_THREE_BITS);
        workers.start(threads);
        set_precision_control(SIXTY_FOUR_BITS);
        PrecisionProbe probe{std::vector<int>(2000), std::vector<int>(2000)};
        workers.begin(&PrecisionProbe::probe, &probe);
        workers.finish(2000);
        int on_workers = 0;
        for (size_t k = 0; k < probe.extended.size(); k++) {
            on_workers += probe.thread[k] > 0;
            EXPECT_TRUE(probe.extended[k]) << threads << " threads: task " << k << " on thread " << probe.thread[k];
        }
        EXPECT_GT(on_workers, 0) << "no task ran on a worker: the test shows nothing";
    }
}
