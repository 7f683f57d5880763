// Whatever players write into settings files and logs, the program runs or
// stops with a message.  These cases come from fuzzing and from the limits of
// the readers: absurd numbers, oversized lines, logs and band lists, paths
// that are no files.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/adjustable_record.h"
#include "support/program.h"
#include "support/program_under_test.h"
#include "unit/GAevaluator.h"

namespace fs = std::filesystem;

namespace {

const std::string BANNER = "Varnel for TalesWeaver\nVersion 1.17\n";
const std::string DASHES70(70, '-');
constexpr int STATUS_REFUSED = 2;  // the settings were refused
const std::string TINY_SEARCH = "ga_generation 2\nga_unit_twice 3\nga_unit_unif 3\nga_unit_swap 3\n";

using Result = varnel_test::ProgramResult;

class HandWritten : public ::testing::Test {
protected:
    varnel_test::ScratchDirectory scratch{"varnel-reliability"};
    const fs::path& dir = scratch.path();

    void write(const std::string& name, const std::string& text) { varnel_test::write_file(dir / name, text); }

    // Runs the program in the test's directory on the settings file VarnelC.cfg.
    Result run_settings(const std::string& settings)
    {
        write("VarnelC.cfg", settings);
        return varnel_test::run_command("cd '" + dir.string() + "' && '" + varnel_test::program_under_test() + "'");
    }

    static std::string refused(const std::string& before, const std::string& message)
    {
        return BANNER + before + DASHES70 + "\n" + message + "\n";
    }
};

std::string digits(size_t count)
{
    return std::string(count, '9');
}

} // namespace

TEST_F(HandWritten, AbsurdNumbersEndWithAMessage)
{
    const struct {
        std::string settings;
        std::string message;
    } cases[] = {
        {"level " + digits(5000) + "\n", "キャラクターレベル(2147483647)は2から255の範囲でなければなりません"},
        {"level -" + digits(30) + "\n", "キャラクターレベル(-2147483648)は2から255の範囲でなければなりません"},
        {"stat_wei_hp 1e400\n", "HP重要度(inf)は有限の値でなければなりません"},
        {"opt_penalty_xien nan\n", "系統変更ペナルティ(nan)は有限の値でなければなりません"},
        {"stat_wei_mp 1e300\n", "MP重要度(1e+300)は-2251.42から2251.42の範囲でなければなりません"},
        {"stat_wei_X " + digits(12) + "\n", "DEX重要度(2147483647)は0以上でなければなりません"},
        {"stat_wei_X 999999999\n", "DEX重要度(999999999)は0から84168の範囲でなければなりません"},
        {"init_use 1\ninit_level 50\ninit_point " + digits(40) + "\n",
         "初期状態ステータスポイント(2147483647)は0以上でなければなりません"},
        {"init_use 1\ninit_level 50\ninit_point 2147483646\n",
         "初期状態ステータスポイント(2147483646)は214698094以下でなければなりません"},
        {"ga_mutate_rate 1e999\n", "突然変異率(inf)は0以上100未満でなければなりません"},
    };
    for (const auto& c : cases) {
        const Result r = run_settings(c.settings);
        EXPECT_EQ(r.out, refused("", c.message)) << c.settings.substr(0, 60);
        EXPECT_EQ(r.status, STATUS_REFUSED);
    }
}

// The first import that gives no plan refuses the run, before any other
// setting is looked at.
TEST_F(HandWritten, LogPathsThatAreNoFilesWarnAndRefuseTheRun)
{
    fs::create_directories(dir / "logs.d");
    const Result r = run_settings("import_oresim logs.d\nimport_varnel none.log\nlevel 300\n");
    EXPECT_EQ(r.out, refused("warning : ログファイルが開けません : logs.d\n"
                             "warning : ログファイルが開けません : none.log\n",
                             "育成計画のログ(import_oresim)を開けません : logs.d"));
    EXPECT_EQ(r.status, STATUS_REFUSED);
}

// An oresim log beyond every limit of the reader: more than 64 KiB, lines
// and words over 1023 bytes, more than 256 band lines, numbers of any
// length.  What fits is imported and the run reports a plan.
TEST_F(HandWritten, OversizedLogStillRuns)
{
    std::string log = "Bonus        : " + digits(40) + "%\nXien         : 火炎系 STAB/HACK\n";
    log += std::string(3000, 'w') + " " + std::string(2000, 'v') + "\n";
    for (int k = 0; k < 400; k++)
        log += "LV " + std::to_string(2 + k % 120) + " : " + (k % 2 ? "HACK" : "STAB") + " 極振り\n";
    log += "LV " + digits(50) + " - " + digits(50) + " : INT 極振り\n";
    log += "LV:120 STAB 40 HACK " + digits(20) + " INT 1 DEF 2 MR 3 DEX 4 AGI 5\n";
    while (log.size() < 70000)
        log += std::string(1500, '-') + "\n";
    log += "Bonus        : 77%\n";  // past the first 64 KiB: never read
    write("big.oresim.log", log);
    const Result r = run_settings("import_oresim big.oresim.log\nopt_random_rate 50\nstat_min_H 120\n" + TINY_SEARCH);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("ルシアン/物理複合\nLv     = 120\nRandom = 50%\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("score = "), std::string::npos);
}

// Found by fuzzing: an initial state with start points far beyond a game's
// makes one level buy millions of raises, and the HP range of the report
// (the sum of the minimum and the maximum) leaves the int range; the sums
// are 64-bit, and the limits bring them back.
TEST(ReportRanges, StartPointsFarBeyondTheGameKeepTheRangesInTheirLimits)
{
    AdjustableRecord param;
    param.m_style = 1;  // ルシアン/斬り型: a DEF raise costs the least
    param.m_level = 2;
    param.m_init_use = true;
    param.m_init_level = 1;
    param.m_init_point = 214000000;
    param.m_ga_unit_twice = param.m_ga_unit_swap = 0;
    param.m_ga_unit_unif = 10;
    for (int& weight : param.m_stat_wei)
        weight = 0;
    param.m_stat_wei_hp = param.m_stat_wei_mp = param.m_opt_penalty_xien = param.m_opt_penalty_stat = 0;
    char message[MESSAGE_SIZE] = "";
    ASSERT_TRUE(param.validate(message)) << message;
    CGAunit unit;
    unit.m_genom[2] = make_element(0, 3);
    const CGAevaluator evaluator(param);
    const auto plan = std::make_unique<EvaluatedPlan>();
    evaluator.evaluate_plan(unit, *plan);
    const int limits[QUANTITY_NUM] = {20000, 5000, 9999, 9999};
    for (int q = 0; q < QUANTITY_NUM; q++) {
        const HmswRange& r = plan->ranges[q];
        for (int field : {r.min, r.max, r.prob_min, r.prob_max, r.mean}) {
            EXPECT_GE(field, 0) << "quantity " << q;
            EXPECT_LE(field, limits[q]) << "quantity " << q;
        }
    }
}

// Found by fuzzing the search: at level 255 an evaluation from a trace of
// the same genome (as the polish makes them) restarts after the last level,
// at 256, where no per-level table has an entry.  The result is right, but
// the restart reads past a table of the evaluator's; a sanitizer build
// reports it until the evaluation stops before reading it.
TEST(WholeRangeRestart, TracedGenomeAtLevel255)
{
    AdjustableRecord param;
    param.m_level = 255;
    char message[MESSAGE_SIZE] = "";
    ASSERT_TRUE(param.validate(message)) << message;
    CGAunit recorded;
    for (int level = param.m_genom_first; level <= param.m_genom_last; level++)
        recorded.m_genom[level] = make_element(level % 3 == 0 ? 9 : 10, level % 7);
    const CGAevaluator evaluator(param);
    const auto trace = std::make_unique<EvalTrace>();
    const int full = evaluator.eval(recorded, *trace);
    CGAunit again = recorded;
    again.m_evaluated = false;
    EXPECT_EQ(evaluator.eval_from(again, *trace), full);
    EXPECT_EQ(again.m_point, recorded.m_point);
}
