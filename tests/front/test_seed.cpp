// Seeds of the search: a clock-seeded run tells its seed, and that seed
// given back with opt_random_seed repeats the run byte for byte; runs
// started together get different clock seeds; a fixed run is seed 0.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/program.h"
#include "support/program_under_test.h"

namespace fs = std::filesystem;
using varnel_test::ProcessOptions;
using varnel_test::ProcessResult;

namespace {

// A refused run's standard output is compared as a whole with this text, a rule and the message,
// so a change of the banner or its version has to be made here too.
const std::string BANNER = "Varnel for TalesWeaver\nVersion 1.17\n";
const std::string SEARCH = "chara 3\nstyle 10\nlevel 40\nstat_min_X 30\nga_generation 60\n"
                           "ga_unit_twice 10\nga_unit_unif 10\nga_unit_swap 10\n";

std::string mask_times(const std::string& out)
{
    // Replaces the fixed words together with the two numbers, so a change elsewhere in the line
    // still makes two outputs differ; text without a match comes back unchanged.
    static const std::regex times("total time [0-9.]+\\[s\\] avg time [0-9.]+\\[ns\\]");
    return std::regex_replace(out, times, "total time #[s] avg time #[ns]");
}

class Seed : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so scratch has to stay above dir,
    // which is bound to its path.
    varnel_test::ScratchDirectory scratch{"varnel-seed"};
    const fs::path& dir = scratch.path();

    void SetUp() override { varnel_test::write_file(dir / "run.cfg", SEARCH); }

    ProcessResult run(const std::vector<std::string>& pairs)
    {
        ProcessOptions options;
        options.directory = dir.string();
        options.args = {"-c", "run.cfg"};
        // The child works in the scratch directory, so run.cfg and plan.json resolve there; a
        // test's pairs follow the settings file on the command line.
        options.args.insert(options.args.end(), pairs.begin(), pairs.end());
        return varnel_test::run_process(varnel_test::program_under_test(), options);
    }
};

// The one "seed = N" line of a clock-seeded run; empty when there is none.
std::string told_seed(const std::string& err)
{
    std::smatch m;
    // Group 1 takes the start of the line and group 2 the digits, so a seed named in the middle of
    // a line does not match.
    static const std::regex seed_line("(^|\n)seed = ([0-9]+)\n");
    return std::regex_search(err, m, seed_line) ? m[2].str() : "";
}

} // namespace

TEST_F(Seed, ToldSeedRepeatsTheRunByteForByte)
{
    const ProcessResult clocked = run({"opt_output_fix", "0", "export_json", "plan.json"});
    ASSERT_EQ(clocked.status, 0);
    const std::string seed = told_seed(clocked.err);
    // The test has to stop here without a seed, because stoull throws on an empty string.
    ASSERT_NE(seed, "") << clocked.err;
    EXPECT_EQ(varnel_test::without_plan_advice(clocked.err), "seed = " + seed + "\n");
    const nlohmann::json document = nlohmann::json::parse(varnel_test::read_file(dir / "plan.json"));
    EXPECT_EQ(document["search"]["seed"].get<uint64_t>(), std::stoull(seed));
    EXPECT_EQ(document["settings"]["search"]["random_seed"].get<uint64_t>(), std::stoull(seed));

    // The key applies whatever opt_output_fix says, and a seed given is
    // not told.
    for (const char* fix : {"0", "1"}) {
        const ProcessResult again = run({"opt_output_fix", fix, "opt_random_seed", seed});
        EXPECT_EQ(again.status, 0) << fix;
        EXPECT_EQ(mask_times(again.out), mask_times(clocked.out)) << fix;
        EXPECT_EQ(varnel_test::without_plan_advice(again.err), "") << fix;
    }
}

TEST_F(Seed, FixedRunsAreSeedZeroAndTellNoSeed)
{
    const ProcessResult fixed = run({});
    EXPECT_EQ(varnel_test::without_plan_advice(fixed.err), "");
    const ProcessResult zero = run({"opt_output_fix", "0", "opt_random_seed", "0"});
    EXPECT_EQ(mask_times(zero.out), mask_times(fixed.out));
    EXPECT_EQ(varnel_test::without_plan_advice(zero.err), "");
    // 2^32 - 1 is the largest seed accepted; a result unlike that of seed 0 shows that the value
    // reaches the search.
    const ProcessResult largest = run({"opt_random_seed", "4294967295"});
    EXPECT_EQ(largest.status, 0);
    EXPECT_NE(mask_times(largest.out), mask_times(fixed.out));
}

// A script that starts several runs at once: the same second, different
// seeds.
TEST_F(Seed, ClockSeedsOfRunsStartedTogetherDiffer)
{
    constexpr int RUNS = 8;
    // Each run goes to the background with an error file of its own, err1 to err8. A plain wait
    // holds the shell until they have ended and returns 0 whatever they returned, so it is the
    // seed found in each file that shows a run got that far.
    std::string script = "cd '" + dir.string() + "' && for i in $(seq " + std::to_string(RUNS) + "); do '" +
                         varnel_test::program_under_test() +
                         "' -c run.cfg opt_output_fix 0 ga_generation 2 > /dev/null 2> err$i & done; wait";
    ASSERT_EQ(varnel_test::run_command(script).status, 0);
    std::set<std::string> seeds;
    for (int i = 1; i <= RUNS; i++) {
        const std::string seed = told_seed(varnel_test::read_file(dir / ("err" + std::to_string(i))));
        EXPECT_NE(seed, "") << i;
        seeds.insert(seed);
    }
    EXPECT_EQ(seeds.size(), size_t(RUNS));
}

TEST_F(Seed, SeedsOutsideThirtyTwoBitsAreRefused)
{
    // The first two values lie just outside the range on either side. The third does not fit 64
    // bits either, and the message shows it as 2^63 - 1, the largest signed value, instead of the
    // digits given.
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {{"-1", "-1"}, {"4294967296", "4294967296"}, {"99999999999999999999", "9223372036854775807"}};
    for (const auto& c : cases) {
        const ProcessResult r = run({"opt_random_seed", c.value});
        EXPECT_EQ(r.status, 2) << c.value;
        EXPECT_EQ(r.out, BANNER + std::string(70, '-') + "\n乱数の種(" + c.shown +
                             ")は0から4294967295の範囲でなければなりません\n")
            << c.value;
        EXPECT_EQ(told_seed(r.err), "") << c.value;
    }
}
